// Finding experience by the position itself. The tree files a position
// under the path of moves that first led to it, so another move order, a
// game given from a set-up position, or a position the library played
// through would never be found by walking the game's own moves. The index
// maps each position the tree holds (a key of the position) to the records
// whose replies are its moves, and each record to the record before it on
// its path, so that every path to a position can be found and checked.
//
// It is built when a process first reads the tree and kept current by the
// process's own writes; a tree that another process has grown since is read
// again at the next use. One index serves the whole process.
//
// Memory: 8 bytes a record for the path links and 16 a position for the
// keys (the same for the keys added since the last build); building reads
// the file once and keeps 12 bytes a record more while it walks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/board.h"
#include "learn/lrntree.h"

// A move the tree knows for a position, over every path that reaches it.
struct KnownMove {
    Move move;                   // as stored: its score from White's point of view
    int32_t searchTime = 0;      // the longest search of it, in hundredths
    int32_t nodesEvaluated = 0;  // that search's evaluations
    int32_t winBalance = 0;      // White's wins less Black's, over every path
    int32_t useCount = 0;
    int32_t record = -1;  // the record of that longest search
};

struct PositionExperience {
    int count = 0;  // moves known
    int paths = 0;  // the tree's paths that reach the position
    KnownMove moves[MAX_EXPERIENCE_BRANCHES];
    // The move with the longest search, or null.
    const KnownMove* Longest() const;
};

struct TreeIndexStats {
    int32_t records = 0;    // records the index covers
    int64_t positions = 0;  // keys held
    size_t bytes = 0;       // memory held
    double buildSeconds = 0;
    int builds = 0;    // times the index was built in this process
    int catchUps = 0;  // times it took in the records another process appended
};

namespace tree_index {

// What the tree knows of the board's position, whatever path led to it (a
// position set up from FEN included). False when the tree has nothing, or
// cannot be read.
bool Gather(LearnTree& tree, const ChessBoard& board, PositionExperience& out);

// The game as the tree files it: a game from the initial position is
// itself; a game from a set-up position the tree knows is that position's
// path in the tree followed by the game's moves. False for an edited game
// and for a set-up position the tree does not know (placed is then not to
// be used).
bool PlaceInTree(LearnTree& tree, const ChessBoard& board, ChessBoard& placed);

// After this process wrote into the tree along the game's path (placed as
// PlaceInTree gives it): the records it added are taken into the index.
void NoteWrite(LearnTree& tree, const ChessBoard& placed);

// Reads the tree (and checks it, as before a first write) and builds the
// index now, so that the first search does not spend its time on it. False
// when there is no usable tree.
bool Prepare(LearnTree& tree);

TreeIndexStats Stats();
// Forgets the index (tests that make a new tree file under the same name).
void Forget();

}  // namespace tree_index
