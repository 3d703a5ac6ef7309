/*
 * Checks saving a game, loading it back by replaying its records, and setting a damaged file
 * aside. The fixture gives each test its own temporary folder, and most tests build a file there
 * from records or raw bytes, load it, and compare the board with one that was played directly.
 * What the loader prints is captured and compared word for word, because the warning is part of
 * the expected result. The loader gives two answers that must be kept apart: whether the file
 * could be opened, and whether its records were all replayed.
 */
#include "ui/gameload.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "board/gamefile.h"
#include "board/ucimove.h"
#include "tests/ui/fakeui.h"
#include "tests/ui/tempdir.h"

namespace {

using Records = std::vector<Move>;

// Plays a move given as text such as "e2e4", which must be legal on the board. A fatal assertion
// leaves just this helper, so after a failure the calling test goes on with the move unplayed.
void Play(ChessBoard& board, const char* uci) {
    Move move;
    ASSERT_EQ(ParseUciMove(board, uci, move), UciMoveStatus::OK) << uci;
    UnmoveInfo info;
    board.MakeMoveForSide(move, info, true, true);
}

// Turns a name such as "e4" into a board offset: 'e' gives column 4 and '4' gives row 3, which is
// offset 66. Only the first two characters are read.
int Square(const char* name) { return OffsetOf(name[0] - 'a', name[1] - '1'); }

Move Rec(const char* from, const char* to, int score = 0) {
    return MakeMove(Square(from), Square(to), score);
}

// Writes through the real record writer, so tests that need a torn record or loose bytes use fopen
// instead.
void WriteRecords(const std::string& path, const Records& records) {
    ASSERT_TRUE(WriteGameFileRecords(path.c_str(), records.data(), int(records.size())));
}

// Compares more than the pieces: the flags, hash and ply count must agree too, since a replay can
// reach the right squares with the wrong state behind them.
void ExpectSamePosition(const ChessBoard& a, const ChessBoard& b) {
    // All 144 cells are compared, the border around the 64 squares included, so a stray write
    // outside the playing area is found. The loop stops at the first difference.
    for (int o = 0; o < 144; ++o) ASSERT_EQ(a.board[o], b.board[o]) << "square " << o;
    EXPECT_EQ(a.whiteToMove, b.whiteToMove);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.hashCode, b.hashCode);
    EXPECT_EQ(a.plyCount, b.plyCount);
    EXPECT_EQ(a.editedFlag, b.editedFlag);
}

// Loads a file and returns what LoadGame said on standard error.
std::string LoadCapturingWarnings(ChessBoard& board, const std::string& path, bool* opened,
                                  bool* whole = nullptr) {
    // The capture must be ended by GetCapturedStderr before another can start, so nothing may
    // return between the two calls.
    testing::internal::CaptureStderr();
    *opened = LoadGame(board, path.c_str(), whole);
    return testing::internal::GetCapturedStderr();
}

// The test framework builds a new object for each test, so files left by one test are not seen by
// the next.
class GameLoad : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir.Ok()); }
    TempDir dir;
    std::string File() { return dir.File("game.gam"); }
};

// Mixes six moves, three edits and a last move. The edits are made on the board and then recorded
// by hand, because a change without its record would be lost on saving. The last move is White's,
// as the first after Black's a7a6 must be, so edits do not pass the turn.
TEST_F(GameLoad, SavedGameWithEditsLoadsToTheSamePosition) {
    ChessBoard board;
    for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6"}) Play(board, m);
    board.SetSquareAt(W_QUEEN, 3, 5);  // a white queen on d6
    board.RecordMove(MakeMove(Square("d6"), EDIT_RECORD + 5));
    // The kings stay on e1 and e8, and the cleared first rank is why the black rook put on a1 next
    // gives check.
    board.ClearAllButKings();
    board.RecordMove(MakeMove(0, EDIT_RECORD));
    board.SetSquareAt(B_ROOK, 0, 0);
    board.RecordMove(MakeMove(Square("a1"), EDIT_RECORD + 10));
    Play(board, "e1e2");  // out of the new rook's check
    ASSERT_TRUE(SaveGame(board, File().c_str()));
    Move stored[64];
    int count = 0;
    ASSERT_TRUE(ReadGameFileRecords(File().c_str(), stored, 64, &count));
    // One record is stored per ply, edits included: ten in this game.
    EXPECT_EQ(count, board.GetPlyCount());

    ChessBoard loaded;
    bool opened = false;
    EXPECT_EQ(LoadCapturingWarnings(loaded, File(), &opened), "");
    ASSERT_TRUE(opened);
    ExpectSamePosition(loaded, board);
    EXPECT_TRUE(loaded.editedFlag);
    EXPECT_TRUE(loaded.IsConsistent());
    for (int i = 0; i < board.GetPlyCount(); ++i)
        EXPECT_TRUE(loaded.GetPastMove(i).SameMove(board.GetPastMove(i))) << i;
}

// The board starts with d2-d4 played, so an empty file must really reset it and not just leave it
// alone.
TEST_F(GameLoad, EmptyFileIsTheInitialPositionAndPartialRecordsAreIgnored) {
    ChessBoard board;
    Play(board, "d2d4");
    WriteRecords(File(), {});
    bool opened = false;
    EXPECT_EQ(LoadCapturingWarnings(board, File(), &opened), "");
    EXPECT_TRUE(opened);
    ExpectSamePosition(board, ChessBoard());

    // One record (a2-a4) and two stray bytes: one move.
    FILE* f = fopen(File().c_str(), "wb");
    // 98 and 74 are the squares of a7-a5, a legal reply, so the replay would reach two plies if
    // the missing score bytes were overlooked.
    for (int b : {38, 62, 0, 0, 98, 74}) fputc(b, f);
    fclose(f);
    EXPECT_EQ(LoadCapturingWarnings(board, File(), &opened), "");
    EXPECT_EQ(board.GetPlyCount(), 1);
    EXPECT_EQ(board.board[Square("a4")], W_PAWN);
}

TEST_F(GameLoad, MissingOrUnreadableFileLeavesTheBoardAlone) {
    // A folder opens on some systems but holds no game: it must not replace
    // the game on the board with an empty one.
    std::error_code error;
    std::filesystem::create_directory(dir.File("folder.gam"), error);
    for (const char* name : {"absent.gam", "folder.gam"}) {
        ChessBoard board;
        Play(board, "e2e4");
        // A copy taken before the load is the reference, since the failed load must not touch the
        // board.
        ChessBoard before(board);
        bool opened = true;
        EXPECT_EQ(LoadCapturingWarnings(board, dir.File(name), &opened), "") << name;
        EXPECT_FALSE(opened) << name;
        ExpectSamePosition(board, before);
    }
}

TEST_F(GameLoad, ScoresAndCheckMarksAreKeptInTheHistory) {
    Records records = {Rec("e2", "e4", -300), Rec("f7", "f6", 1234), Rec("d1", "h5", -5)};
    // The check mark shares the source byte with the square, so the loader has to separate them to
    // play the move and still keep the mark in the history. The queen on h5 does give check, as f7
    // has been vacated.
    records[2].source |= MOVE_CHECK_BIT;
    WriteRecords(File(), records);
    ChessBoard board;
    bool opened = false;
    EXPECT_EQ(LoadCapturingWarnings(board, File(), &opened), "");
    ASSERT_EQ(board.GetPlyCount(), 3);
    EXPECT_EQ(board.GetPastMove(0).score, -300);
    EXPECT_EQ(board.GetPastMove(1).score, 1234);
    EXPECT_TRUE(board.GetPastMove(2).GivesCheck());
    EXPECT_TRUE(board.BlackInCheck());
}

// A damaged record stops the replay there, with a warning naming the file
// and the record; the position reached before it is kept.
struct DamageCase {
    const char* what;
    Records records;
    // The number of records before the damaged one. It is also the expected ply count, and the
    // warning names the record after it.
    int goodRecords;
    const char* reason;
};

// The first case has a sound g1-f3 after the blocked e4-e5. It must not be played: replay ends at
// the damage instead of skipping over it.
TEST_F(GameLoad, DamagedRecordStopsTheReplayWithAWarning) {
    const DamageCase cases[] = {
        {"illegal move",
         {Rec("e2", "e4"), Rec("e7", "e5"), Rec("e4", "e5"), Rec("g1", "f3")},
         2,
         "not a legal move"},
        {"move of the wrong side", {Rec("e2", "e4"), Rec("d2", "d4")}, 1, "not a legal move"},
        {"no move at all", {Rec("e2", "e4"), MakeMove(0, 0)}, 1, "not a legal move"},
        {"border square", {MakeMove(20, 62)}, 0, "not a legal move"},
        {"edit off the board",
         {Rec("e2", "e4"), MakeMove(5, EDIT_RECORD + 1)},
         1,
         "an edit of a square off the board"},
        {"edit of a border column",
         {MakeMove(36, EDIT_RECORD + 2)},
         0,
         "an edit of a square off the board"},
        {"edit above the board",
         {MakeMove(200, EDIT_RECORD + 2)},
         0,
         "an edit of a square off the board"},
        {"bad piece code",
         {Rec("e2", "e4"), MakeMove(Square("d4"), 0xFD)},
         1,
         "an edit with an invalid piece code"},
        {"unused special code", {MakeMove(Square("e2"), 0x77)}, 0, "not a legal move"},
        {"castling without the right",
         {Rec("e2", "e4"), Rec("e7", "e5"), MakeMove(Square("e1"), CASTLE_KINGSIDE)},
         2,
         "not a legal move"},
    };
    for (const DamageCase& c : cases) {
        WriteRecords(File(), c.records);
        ChessBoard board;
        bool opened = false;
        bool whole = true;
        std::string warning = LoadCapturingWarnings(board, File(), &opened, &whole);
        EXPECT_TRUE(opened) << c.what;
        EXPECT_FALSE(whole) << c.what;
        // Records are numbered from 1 in the warning, so two good records lead to "Record 3".
        std::string expected = "*** Warning:  Record " + std::to_string(c.goodRecords + 1) +
                               " of game file '" + File() + "' is " + c.reason +
                               "; the game is loaded up to the record before it.\n";
        EXPECT_EQ(warning, expected) << c.what;
        EXPECT_EQ(board.GetPlyCount(), c.goodRecords) << c.what;
        EXPECT_TRUE(board.IsConsistent()) << c.what;

        // The expected position is built by playing the good records directly, without the loader.
        ChessBoard expectedBoard;
        for (int i = 0; i < c.goodRecords; ++i) {
            Move m = c.records[size_t(i)];
            // An edit takes two calls, one to change the board and one to enter it in the history,
            // while MakeMoveForSide does both for a move.
            if (m.dest >= EDIT_RECORD) {
                expectedBoard.ApplyEditRecord(m);
                expectedBoard.RecordMove(m);
            } else {
                UnmoveInfo info;
                expectedBoard.MakeMoveForSide(m, info, true, true);
            }
        }
        ExpectSamePosition(board, expectedBoard);
    }
}

// The seed is fixed, so a failure comes back with the same file number and the same bytes. The
// outcome of a load is left open; what must hold is that the file opens, the board stays
// consistent and no more plies appear than there are whole records.
TEST_F(GameLoad, RandomBytesNeverBreakTheBoard) {
    std::mt19937 random(20240607);
    for (int file = 0; file < 300; ++file) {
        std::vector<uint8_t> bytes(random() % 64);
        for (uint8_t& b : bytes) b = uint8_t(random());
        // Half the files start with a sound opening so replay gets further.
        if (file % 2) bytes.insert(bytes.begin(), {42, 66, 0, 0, 102, 78, 0, 0});
        FILE* f = fopen(File().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // An empty vector may have a null data pointer, so the write is skipped; opening with "wb"
        // has already emptied the file.
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        ChessBoard board;
        bool opened = false;
        LoadCapturingWarnings(board, File(), &opened);
        EXPECT_TRUE(opened);
        ASSERT_TRUE(board.IsConsistent()) << "file " << file;
        EXPECT_LE(board.GetPlyCount(), int(bytes.size() / 4));
    }
}

// The knights return to their squares every four plies, so the same position comes back hundreds
// of times and the replay must not stop for that. The number 1500 in the expected warning is
// MAX_GAME_PLIES written out and has to change with it.
TEST_F(GameLoad, VeryLongFileStopsAtTheHistoryLimit) {
    // Knights out and back, far past the plies a history can hold.
    Records records;
    const char* shuffle[4][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
    for (int i = 0; i < MAX_GAME_PLIES + 100; ++i)
        records.push_back(Rec(shuffle[i % 4][0], shuffle[i % 4][1]));
    WriteRecords(File(), records);
    ChessBoard board;
    bool opened = false;
    bool whole = true;
    std::string warning = LoadCapturingWarnings(board, File(), &opened, &whole);
    EXPECT_FALSE(whole);
    EXPECT_EQ(warning, "*** Warning:  Game file '" + File() +
                           "' holds more than 1500 records; "
                           "the rest is ignored.\n");
    EXPECT_EQ(board.GetPlyCount(), MAX_GAME_PLIES);
    EXPECT_TRUE(board.IsConsistent());
    // The limit is a multiple of four, so the replay stops with the knights at home and White to
    // move.
    EXPECT_TRUE(board.WhiteToMove());
}

// The ply count goes on past the limit while the stored history does not, so the saved file holds
// fewer records than GetPlyCount reports.
TEST_F(GameLoad, LongGameIsSavedAsItsStoredPlies) {
    ChessBoard board;
    const char* shuffle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < MAX_GAME_PLIES + 40; ++i) Play(board, shuffle[i % 4]);
    ASSERT_EQ(board.GetPlyCount(), MAX_GAME_PLIES + 40);
    ASSERT_TRUE(SaveGame(board, File().c_str()));
    // Room for one record more than the limit, so that a file with too many would show in the
    // count.
    Move records[MAX_GAME_PLIES + 1];
    int count = 0;
    ASSERT_TRUE(ReadGameFileRecords(File().c_str(), records, MAX_GAME_PLIES + 1, &count));
    EXPECT_EQ(count, MAX_GAME_PLIES);
    for (int i = 0; i < count; ++i) ASSERT_FALSE(records[i].IsNull()) << i;
}

TEST_F(GameLoad, SaveReportsAFileThatCannotBeWritten) {
    ChessBoard board;
    EXPECT_FALSE(SaveGame(board, dir.File("no/such/folder.gam").c_str()));
}

// Up to three loose bytes at the end are not damage: the load still counts as whole. Here "whole"
// starts false, so the loader has to set it.
TEST_F(GameLoad, SoundFileLoadsWholeEvenWithAPartialTail) {
    for (int strayBytes : {0, 3}) {
        WriteRecords(File(), {Rec("e2", "e4"), Rec("e7", "e5")});
        if (strayBytes) {
            FILE* f = fopen(File().c_str(), "ab");
            ASSERT_NE(f, nullptr);
            fwrite("\x2a\x42\x00", 1, size_t(strayBytes), f);
            fclose(f);
        }
        ChessBoard board;
        bool whole = false;
        EXPECT_TRUE(LoadGame(board, File().c_str(), &whole));
        EXPECT_TRUE(whole) << strayBytes;
        EXPECT_EQ(board.GetPlyCount(), 2);
    }
}

TEST_F(GameLoad, DamagedFileIsKeptUnderANameNotYetTaken) {
    // The length is given because the data contains zero bytes, which would end a plain C string
    // early.
    const std::string original("\x2a\x42\x00\x00\x65\x4d\x00\x00\x01", 9);
    {
        FILE* f = fopen(File().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(original.data(), 1, original.size(), f);
        fclose(f);
    }
    const char* expected[] = {".damaged", ".damaged.1", ".damaged.2"};
    // The same file is kept three times, and each call must find the names taken by the earlier
    // ones and move on to the next number.
    for (const char* suffix : expected) {
        char kept[512];
        ASSERT_TRUE(KeepDamagedGameFile(File().c_str(), kept, sizeof kept)) << suffix;
        EXPECT_EQ(kept, File() + suffix);
        FILE* f = fopen(kept, "rb");
        ASSERT_NE(f, nullptr);
        // Larger than the nine bytes expected, so a copy with extra bytes at its end fails the
        // comparison as well.
        char bytes[16];
        size_t n = fread(bytes, 1, sizeof bytes, f);
        fclose(f);
        EXPECT_EQ(std::string(bytes, n), original) << suffix;
    }
    char kept[512];
    EXPECT_FALSE(KeepDamagedGameFile(dir.File("missing.gam").c_str(), kept, sizeof kept));
    // A name that does not fit the buffer is refused rather than cut short.
    char tooSmall[8];
    EXPECT_FALSE(KeepDamagedGameFile(File().c_str(), tooSmall, sizeof tooSmall));
    // The game and its three copies make four entries, so the two refused calls left nothing
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 4);
}

TEST_F(GameLoad, OnlyARegularFileIsCopied) {
    // A fifo or a device has no bytes of its own to keep, and reading one
    // may wait for a writer or never end: it is refused at once.
    std::string fifo = dir.File("fifo.gam");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        // The call runs in a child process. If it blocks, the alarm signal kills the child, which
        // is not an exit with code 0, and the test fails instead of hanging.
        EXPECT_EXIT(
            {
                alarm(3);  // a copy that waits or reads for ever fails here
                char kept[512];
                bool copied = KeepDamagedGameFile(path.c_str(), kept, sizeof kept);
                _exit(!copied && errno == ENOTSUP ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << path;
    }
    // The fifo is the sole entry: a refusal must not leave an empty copy.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

}  // namespace
