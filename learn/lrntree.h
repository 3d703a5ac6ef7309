// The learning tree: the program's memory of experience, kept in a binary file
// of 36-byte records. Each record is one move played from one position; the
// position is not stored but identified by the path of moves from the initial
// position. Searches, absorbed game files and finished games write into it;
// the computer player reads it before searching.
//
// Record layout (all integers little-endian, written and read field by field):
//    0  1  move source byte         1  1  move destination byte
//    2  2  move score (signed)      4  4  searchTime (hundredths)
//    8  4  winBalance (White wins minus Black wins through this branch)
//   12  4  child (first reply, -1 none)   16  4  sibling (next move, -1 end)
//   20  4  nodesEvaluated          24  4  useCount
//   28  8  reserved, written as 0 and never interpreted
// Record 0 starts the chain of moves from the initial position.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "board/board.h"

constexpr int LEARN_BRANCH_FILE_SIZE = 36;
// Deepest position the tree records a move for: a move is stored for a
// position after at most this many plies, and game files are absorbed for at
// most MAX_TREE_PLIES + 1 moves.
constexpr int MAX_TREE_PLIES = 30;
// ChooseExperienceMove weighs at most this many moves of one position.
constexpr int MAX_EXPERIENCE_BRANCHES = 128;

struct LearnBranch {
    Move move;
    int32_t searchTime = 0;
    int32_t winBalance = 0;
    int32_t child = -1;
    int32_t sibling = -1;
    int32_t nodesEvaluated = 0;
    int32_t useCount = 0;
    int32_t reserved[2] = {0, 0};
};

// The counters of a record saturate instead of wrapping round, whatever a
// file holds.
inline int32_t AddSaturated(int32_t value, int32_t delta) {
    const int64_t sum = int64_t(value) + delta;
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : int32_t(sum);
}

// The byte form of a record, exactly as it lies in the file.
void EncodeBranch(const LearnBranch& branch, uint8_t bytes[LEARN_BRANCH_FILE_SIZE]);
void DecodeBranch(const uint8_t bytes[LEARN_BRANCH_FILE_SIZE], LearnBranch& branch);

// Same move: source squares agree (the check bit is ignored) and destination
// bytes agree; the score is not compared.
bool BranchMatches(const LearnBranch& branch, Move move);

// The tree file's name, "zarvell.tre" in the current directory unless changed
// (tests point it into a scratch directory).
void SetLearnTreeFileName(const char* name);
const char* LearnTreeFileName();

// Stands in for a full disk in tests: after this many more record writes
// succeed, every write fails (as a full disk's, ENOSPC), and one past the
// end of the file leaves its first PARTIAL_WRITE_BYTES behind; -1 (the
// default) lifts the limit, and with it the failure this process met.
void SetTreeWriteLimit(int writes);
constexpr int PARTIAL_WRITE_BYTES = 12;

// A write of the tree that failed (a full disk, a file that cannot be
// written) is said once on standard error, and from then on this process
// stores nothing more in the tree: its searches and games go on without
// learning, and a run that only learns stops.
bool TreeWritesFailed();

// Sharing the file with other processes. Every operation that uses the file
// holds an advisory lock on it (board/filelock.h), so that no two processes
// ever write into it at once and none reads a record another is writing.
// A computer player's lookup and result and a game's result wait at most
// this long for a lock another process holds and then go without the tree
// for that once, saying so the first time; a whole run (learn, train,
// training mode, a tree held in memory) waits as long as it takes.
constexpr int TREE_LOCK_WAIT_MS = 500;
// Also forgets that this process already said the tree was in use (tests).
void SetTreeLockWait(int milliseconds);

// The whole tree file is checked once (learn/treecheck.h) before the process
// writes into it, and the answer kept while the file stays as the process
// left it. Tests
// that rewrite the file faster than its modification time ticks forget the
// answer (changing the file name does too).
void ForgetTreeLinkCheck();

// Depths 0 .. 31 are counted; training runs over depths 0 .. 30.
constexpr int TRAINER_DEPTHS = MAX_TREE_PLIES + 2;

// Progress of the training run. remainingAtDepth counts the untrained
// positions of each depth: filled before training, lowered when a position is
// searched, raised for the next depth when a search adds a branch. The run
// totals count searches done, searches that added a branch and searches
// whose move was already known.
struct TrainerProgress {
    unsigned long remainingAtDepth[TRAINER_DEPTHS] = {};
    unsigned long finished = 0;
    unsigned long branches = 0;
    unsigned long updates = 0;
};

class LearnTree {
public:
    LearnTree() = default;
    ~LearnTree();  // closes the file
    LearnTree(const LearnTree&) = delete;
    LearnTree& operator=(const LearnTree&) = delete;

    // Record level. OpenTreeFile closes any open handle and reopens the file
    // for reading and writing without creating it.
    bool OpenTreeFile();
    // Closes the file and lets go of its lock.
    void CloseTreeFile();
    bool IsOpen() const { return file != nullptr; }
    bool ReadBranch(int32_t index, LearnBranch& branch);
    bool WriteBranch(int32_t index, const LearnBranch& branch);
    // Index of the appended record, or -1.
    int32_t AppendBranch(const LearnBranch& branch);
    // Makes a freshly appended record reachable: a root move becomes the
    // second member of the root chain, a reply the first of its parent's
    // chain. False when the parent (or record 0) cannot be read or written.
    bool LinkBranch(int32_t parent, int32_t index, LearnBranch& branch);
    // File length in bytes, or -1 when no file is open or it cannot be told.
    long FileLength();

    // Experience. RememberMove answers 0 nothing stored, 1 the move was
    // already there (improved or not), 2 a new branch was added.
    int RememberMove(ChessBoard& board, Move move, int searchTime, uint32_t nodesEvaluated);
    bool ChooseExperienceMove(ChessBoard& board, Move& move, int minSearchTime,
                              const MoveList& legalMoves);
    // The move of record index was played as the tree has it: the record
    // counts one more use. False when the record no longer holds that move
    // or cannot be written.
    bool CountUse(int32_t index, Move move);
    // winner: 0 no result (nothing changes), 1 White won, 2 Black won.
    // False when the result was to be recorded and could not be: no usable
    // file, a damaged one, or a write that failed.
    bool LearnFromGame(ChessBoard& board, int winner);
    // The same for the moves from ply firstPly on: a game played from a
    // set-up position, filed under the path that leads there, teaches its
    // result to its own moves, not to the path's.
    bool LearnFromGameAfter(ChessBoard& board, int winner, int firstPly);
    // Stores the first moves of a game file. False when the file cannot be
    // opened or its moves could not all be taken in.
    bool AbsorbGameFile(const char* path);
    // The same for the moves a board's history holds from the initial
    // position (a game read from PGN); false for an edited or set-up game.
    bool AbsorbGame(const ChessBoard& game);

    // Damage bookkeeping, shared with the trainer. An operation that finds
    // the file damaged says so once on standard error and leaves the tree
    // alone for the rest of that operation.
    bool Damaged() const { return damaged; }
    void ReportDamage();
    // Outermost operations reset the damage state; nested ones keep it.
    void BeginOperation();
    // The end of the outermost operation also cuts off a partial last
    // record found when the file was opened, if nothing was found damaged.
    void EndOperation();

    // A walk over linked records. It refuses links outside the file, reads
    // that fail on records the links point to, and walks that visit more
    // records than the file holds (a loop), all as damage.
    struct Walk {
        int64_t steps = 0;
    };
    // Reads the record a link points to; false on damage (already reported).
    // index must not be -1.
    bool FollowLink(Walk& walk, int32_t index, LearnBranch& branch);
    // Number of whole records in the file (the file must be sound).
    int32_t RecordCount() const { return recordCount; }
    // Opens the file for an operation and checks its length and, once for
    // the file as it is, every link; a partial last record that no link
    // reaches is cut off when the operation ends, unless the operation finds
    // the file damaged (and said so on standard error). With create the
    // file is made when missing. False when there is no usable file (a
    // damaged one is reported).
    // With reading (an operation that only reads, such as a lookup on the
    // engine's clock), a file this process found sound, since grown or
    // changed in place by another process, is not checked whole again: what
    // a lookup follows is checked as it goes (links inside the file, no
    // record met twice, every position replayed). The whole check comes
    // back before this process next writes.
    bool OpenForOperation(bool create, bool reading = false);
    bool OpenForReading() { return OpenForOperation(false, true); }

    // For a process that is the file's only writer while it runs (the tool's
    // learn and train commands): the records are read once into memory and
    // the file is kept open, so that walks read memory instead of the file.
    // Every write still goes to the file first, with the same checks, and
    // then to the copy; a failed write drops the copy, and later operations
    // read the file again. Closing the file ends the hold. False when there
    // is no usable file (a damaged one is reported); with create a missing
    // file is made.
    bool HoldInMemory(bool create);
    bool HeldInMemory() const { return held; }

    // For a process that writes the tree for the whole of its run (learn,
    // train, training mode): the lock is kept from the first operation that
    // finds the file until the file is closed, and taken by waiting as long
    // as another process holds it, which is said once on standard error,
    // naming that process. A tree held in memory is written this way.
    void WriteForWholeRun() { wholeRun = true; }

    // Follows the first plies moves of the board's history from the initial
    // position: found = how many of them are in the tree, path[i] the record
    // of move i, chain the chain of the position after the found moves when
    // all were found (0 the root chain, -1 none). False on damage.
    bool WalkPath(Walk& walk, const ChessBoard& board, int plies, int32_t path[], int& found,
                  int32_t& chain);

    // Hands every whole record of the file to take, in file order, inside
    // an operation the caller has opened (OpenForOperation). False when one
    // cannot be read or take refuses it.
    bool ReadEveryBranch(const std::function<bool(const LearnBranch&)>& take);

    // Whether absorbing game files and training report what they do as
    // they go (training mode and zarvell-tool train switch it on).
    bool verbose = false;
    // The counters of a training run of this tree (learn/trainer.h).
    TrainerProgress training;

private:
    void DropMemoryCopy();
    // The lock for an operation (or the run); false when the file is
    // missing (and not to be made), cannot be opened, or another process
    // holds it past the wait (said once).
    bool LockTree(bool create);
    void UnlockTree();
    void CloseHandle();
    // The whole-file check of the recordCount whole records (treecheck.h):
    // true when it finds no damage of any kind.
    bool CheckWholeFile();
    // CheckWholeFile, answered from the check of this process when the file
    // is the one it checked.
    bool FileChecked();
    // Cuts a partial last record off the file (said so on standard error);
    // nothing when the file is whole, or cannot be cut (the next operation
    // then finds the tail again).
    void CutPartialRecord();

    FILE* file = nullptr;
    int lockFd = -1;  // the open file the lock is held through, -1 none
    bool wholeRun = false;
    int32_t recordCount = 0;
    bool held = false;
    std::vector<LearnBranch> heldRecords;
    bool damaged = false;
    int operationDepth = 0;
    // The file was opened with a partial last record no link reaches.
    bool partialTail = false;
};

// Holds a LearnTree's damage state for the length of one public operation:
// the outermost scope starts it afresh, nested ones share it.
class TreeOperation {
public:
    explicit TreeOperation(LearnTree& operated) : tree(operated) { tree.BeginOperation(); }
    ~TreeOperation() { tree.EndOperation(); }
    TreeOperation(const TreeOperation&) = delete;
    TreeOperation& operator=(const TreeOperation&) = delete;

private:
    LearnTree& tree;
};
