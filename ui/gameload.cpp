/*
 * Writes a board's stored plies to a file and rebuilds a game by replaying such a file. Each
 * record is checked against the position its predecessors left, so one bad record ends the replay.
 * Keeping a damaged file is a separate step for the caller: it copies raw bytes, without parsing
 * them, and so preserves records that a later save of the shortened game would lose.
 */
#include "ui/gameload.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "board/gamefile.h"
#include "board/safefile.h"

namespace {

// Earlier copies are never overwritten; past this many names a copy fails.
constexpr int MAX_DAMAGED_COPIES = 1000;

void WarnStopped(const char* path, int recordNumber, const char* what) {
    fprintf(stderr,
            "*** Warning:  Record %d of game file '%s' is %s; the game is loaded up to the "
            "record before it.\n",
            recordNumber, path, what);
}

// Why a record cannot be replayed on the board as it stands, or null.
const char* RecordFault(ChessBoard& board, Move record) {
    if (record.IsEditRecord()) {
        // Source 0 skips the square test. The piece code is the low four bits of dest, where 0 to
        // 12 pass and 13, 14 and 15 are refused.
        if (record.source != 0 && !IsPlayingSquare(record.source))
            return "an edit of a square off the board";
        if ((record.dest & 0x0F) > 12) return "an edit with an invalid piece code";
        return nullptr;
    }
    MoveList legal;
    board.GenMoves(legal, nullptr);
    if (!legal.ContainsMove(record)) return "not a legal move";
    return nullptr;
}

}  // namespace

int StoredPlies(const ChessBoard& board) {
    int stored = board.GetPlyCount() < MAX_GAME_PLIES ? board.GetPlyCount() : MAX_GAME_PLIES;
    return stored < 0 ? 0 : stored;
}

bool SaveGame(const ChessBoard& board, const char* path) {
    return WriteGameFileRecords(path, board.gameHistory, StoredPlies(board));
}

bool LoadGame(ChessBoard& board, const char* path, bool* whole) {
    if (whole) *whole = true;
    GameFileReader reader(path);
    if (!reader.IsOpen()) return false;
    // The reset waits until the file is known to be open, so a failed open costs the caller
    // nothing.
    board.Reset();
    Move record;
    while (reader.Next(record)) {
        int number = reader.RecordsRead();
        // Records count from 1, so a file of exactly MAX_GAME_PLIES records still loads whole.
        if (number > MAX_GAME_PLIES) {
            fprintf(stderr,
                    "*** Warning:  Game file '%s' holds more than %d records; the rest is "
                    "ignored.\n",
                    path, MAX_GAME_PLIES);
            if (whole) *whole = false;
            break;
        }
        if (const char* fault = RecordFault(board, record)) {
            WarnStopped(path, number, fault);
            if (whole) *whole = false;
            break;
        }
        if (record.IsEditRecord()) {
            board.ReplayEditRecord(record);
        } else {
            UnmoveInfo info;
            board.MakeMoveForSide(record, info, true, true);
        }
    }
    // An early stop also ends here with true; whole is what tells the two apart.
    return true;
}

bool KeepDamagedGameFile(const char* path, char* keptName, size_t size) {
    // A device or a fifo has no bytes of its own to keep, and reading one
    // may wait for a writer or never end.
    struct stat info;
    if (stat(path, &info) != 0) return false;
    if (!S_ISREG(info.st_mode)) {
        errno = ENOTSUP;
        return false;
    }
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    std::vector<unsigned char> bytes;
    for (int c; (c = fgetc(file)) != EOF;) bytes.push_back((unsigned char)c);
    // fgetc gives EOF for a read error too; without this test a partial copy would pass as
    // complete.
    bool readWhole = !ferror(file);
    fclose(file);
    if (!readWhole) return false;
    for (int n = 0; n < MAX_DAMAGED_COPIES; ++n) {
        int length = n == 0 ? snprintf(keptName, size, "%s.damaged", path)
                            : snprintf(keptName, size, "%s.damaged.%d", path, n);
        // snprintf returns the length the full name needs, so a result of size or more means the
        // name was cut short.
        if (length < 0 || size_t(length) >= size) {
            errno = ENAMETOOLONG;
            return false;
        }
        if (CreateNewFile(keptName, bytes.data(), bytes.size())) return true;
        // Only a taken name leads to the next number; another failure would just repeat.
        if (errno != EEXIST) return false;
    }
    return false;
}

bool KeepDamagedGame(const char* path, FILE* err) {
    char kept[4096];
    if (KeepDamagedGameFile(path, kept, sizeof kept)) {
        fprintf(err,
                "*** Warning:  Game file '%s' did not load whole; its original bytes are kept "
                "in '%s'.\n",
                path, kept);
        return true;
    }
    // errno still comes from the failed copy, so no other call may come between.
    fprintf(err,
            "*** Warning:  Game file '%s' did not load whole and no copy of it can be made (%s).\n",
            path, strerror(errno));
    return false;
}
