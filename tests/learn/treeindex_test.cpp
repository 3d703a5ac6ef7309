// Finding experience by the position itself: other move orders, positions
// set up from FEN, the index kept current by the process's own writes and
// read again after another's, and games filed under a set-up position's path.

#include <gtest/gtest.h>

#include "learn/treeindex.h"
#include "tests/learn/treefixture.h"

namespace {

class Index : public TreeTest {
protected:
    static ChessBoard After(const std::string& moves) { return BoardAfter(moves); }
    static ChessBoard Fen(const char* fen, const std::string& moves = "") {
        ChessBoard board;
        EXPECT_TRUE(board.SetupFromFen(fen).ok) << fen;
        EXPECT_TRUE(PlayMoves(board, moves)) << moves;
        return board;
    }
    // Stores a searched move for the position after the moves.
    void Remember(const std::string& moves, const char* move, int hundredths, int score = 0) {
        ChessBoard board = After(moves);
        LearnTree tree;
        ASSERT_NE(tree.RememberMove(board, Mv(move, score), hundredths, 0), 0);
        tree_index::NoteWrite(tree, board);
    }
    // The moves known for the board's position, as "e7e5:150:+1" words.
    static std::string Known(const ChessBoard& board) {
        LearnTree tree;
        PositionExperience e;
        if (!tree_index::Gather(tree, board, e)) return "none";
        std::string text;
        for (int i = 0; i < e.count; ++i) {
            const Move m = e.moves[i].move;
            char word[40];
            std::snprintf(word, sizeof word, "%s%c%c%c%c:%d:%+d", text.empty() ? "" : " ",
                          'a' + FileOf(m.From()), '1' + RankOf(m.From()), 'a' + FileOf(m.dest),
                          '1' + RankOf(m.dest), int(e.moves[i].searchTime),
                          int(e.moves[i].winBalance));
            text += word;
        }
        return text;
    }
};

constexpr const char* AFTER_E4_E5_NF3 =
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2";

TEST_F(Index, APositionIsFoundWhateverLedToIt) {
    Remember("e2e4 e7e5 g1f3", "b8c6", 150, -20);
    struct Case {
        const char* how;
        ChessBoard board;
        const char* known;
    };
    const Case cases[] = {
        {"its own path", After("e2e4 e7e5 g1f3"), "b8c6:150:+0"},
        {"another move order", After("g1f3 e7e5 e2e4"), "b8c6:150:+0"},
        {"a FEN of it", Fen(AFTER_E4_E5_NF3), "b8c6:150:+0"},
        {"a FEN before it and moves",
         Fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "e7e5 g1f3"),
         "b8c6:150:+0"},
        // The same squares with the other side to move, or without the
        // castling rights, are other positions.
        {"the other side to move",
         Fen("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 1 2"), "none"},
        {"no castling", Fen("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b - - 1 2"), "none"},
        {"a position the tree has no reply for", After("e2e4 e7e5"), "g1f3:0:+0"},
        {"a position the tree never reached", After("d2d4"), "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(Known(c.board), c.known) << c.how;
}

TEST_F(Index, TwoPathsToOnePositionAreMerged) {
    Remember("e2e4 e7e5 g1f3", "b8c6", 150);
    Remember("g1f3 e7e5 e2e4", "b8c6", 90);
    Remember("g1f3 e7e5 e2e4", "g8f6", 40);
    // Results of games through each path: White won twice through one, Black once.
    LearnTree tree;
    ChessBoard first = After("e2e4 e7e5 g1f3 b8c6");
    ChessBoard second = After("g1f3 e7e5 e2e4 b8c6");
    ASSERT_TRUE(tree.LearnFromGame(first, 1));
    ASSERT_TRUE(tree.LearnFromGame(first, 1));
    ASSERT_TRUE(tree.LearnFromGame(second, 2));
    // The longest search stands for the move, the results add up.
    EXPECT_EQ(Known(After("e2e4 e7e5 g1f3")), "b8c6:150:+1 g8f6:40:+0");
    LearnTree reader;
    PositionExperience e;
    ASSERT_TRUE(tree_index::Gather(reader, Fen(AFTER_E4_E5_NF3), e));
    EXPECT_EQ(e.paths, 2);
    ASSERT_NE(e.Longest(), nullptr);
    EXPECT_TRUE(e.Longest()->move.SameMove(Mv("b8c6")));
}

TEST_F(Index, AMovePlayedFromTheTreeCountsAUseOfItsLongestSearch) {
    Remember("e2e4 e7e5 g1f3", "b8c6", 150);
    Remember("g1f3 e7e5 e2e4", "b8c6", 90);
    LearnTree tree;
    PositionExperience e;
    ASSERT_TRUE(tree_index::Gather(tree, After("g1f3 e7e5 e2e4"), e));
    const KnownMove* longest = e.Longest();
    ASSERT_NE(longest, nullptr);
    const int32_t record = longest->record;
    ASSERT_GE(record, 0);
    const auto uses = [&] { return Records()[size_t(record)].useCount; };
    EXPECT_EQ(Records()[size_t(record)].searchTime, 150);  // the other path's record
    const int32_t before = uses();
    // Another move, a record past the end and no record change nothing.
    EXPECT_FALSE(tree.CountUse(record, Mv("g8f6")));
    EXPECT_FALSE(tree.CountUse(int32_t(Records().size()), Mv("b8c6")));
    EXPECT_FALSE(tree.CountUse(-1, Mv("b8c6")));
    EXPECT_EQ(uses(), before);
    EXPECT_TRUE(tree.CountUse(record, Mv("b8c6")));
    EXPECT_EQ(uses(), before + 1);
}

TEST_F(Index, OwnWritesKeepItCurrentAndAnotherWriterMakesItReadAgain) {
    Remember("e2e4", "e7e5", 100);
    EXPECT_EQ(Known(After("e2e4")), "e7e5:100:+0");
    const int builds = tree_index::Stats().builds;
    // This process's writes go into the index as they are made.
    Remember("e2e4 e7e5", "g1f3", 100);
    Remember("d2d4 d7d5", "c2c4", 100);
    EXPECT_EQ(Known(After("e2e4 e7e5")), "g1f3:100:+0");
    EXPECT_EQ(Known(Fen("rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 0 2")),
              "c2c4:100:+0");
    EXPECT_EQ(tree_index::Stats().builds, builds);
    // Writes the index did not hear of (another process's): what they
    // appended is taken in at the next use, a new path and a new reply in
    // a known chain alike, without building the index again.
    const int catchUps = tree_index::Stats().catchUps;
    {
        LearnTree other;
        ChessBoard board = After("c2c4 e7e5");
        ASSERT_EQ(other.RememberMove(board, Mv("b1c3"), 70, 0), 2);
        board = After("e2e4");
        ASSERT_EQ(other.RememberMove(board, Mv("c7c5"), 60, 0), 2);
    }
    EXPECT_EQ(Known(After("c2c4 e7e5")), "b1c3:70:+0");
    EXPECT_EQ(Known(Fen("rnbqkbnr/pppp1ppp/8/4p3/2P5/8/PP1PPPPP/RNBQKBNR w KQkq - 0 2")),
              "b1c3:70:+0");
    EXPECT_EQ(Known(After("e2e4")), "c7c5:60:+0 e7e5:100:+0");
    EXPECT_EQ(tree_index::Stats().builds, builds);
    EXPECT_EQ(tree_index::Stats().catchUps, catchUps + 1);
    const TreeIndexStats s = tree_index::Stats();
    EXPECT_EQ(s.records, int32_t(Records().size()));
    EXPECT_GT(s.bytes, 0u);
}

// Another process's file that is not the indexed one grown is indexed
// again from nothing; one that is, is taken in as it grew.
TEST_F(Index, AFileChangedOtherwiseThanByAppendingIsReadAgain) {
    struct Case {
        const char* what;
        std::vector<LearnBranch> records;  // the file after the change
        const char* position;              // moves to the position looked at
        const char* known;
        bool built;  // the index built again
    };
    // Before: 1.e4 with 1...e5 below it, and 1.d4.
    const std::vector<LearnBranch> base = {Branch("e2e4", 100, 0, 1, 2), Branch("e7e5", 100),
                                           Branch("d2d4", 50)};
    const Case cases[] = {
        {"a reply appended to the first chain",
         {Branch("e2e4", 100, 0, 1, 2), Branch("e7e5", 100), Branch("d2d4", 50, 0, -1, 3),
          Branch("c2c4", 30)},
         "",
         "e2e4:100:+0 d2d4:50:+0 c2c4:30:+0",
         false},
        {"a move appended under an old one",
         {Branch("e2e4", 100, 0, 1, 2), Branch("e7e5", 100, 0, 3), Branch("d2d4", 50),
          Branch("g1f3", 40)},
         "e2e4 e7e5",
         "g1f3:40:+0",
         false},
        {"an old record holding another move",
         {Branch("e2e4", 100, 0, 1, 2), Branch("c7c5", 100), Branch("d2d4", 50, 0, 3),
          Branch("d7d5", 20)},
         "e2e4",
         "c7c5:100:+0",
         true},
        {"an old link pointed elsewhere",
         {Branch("e2e4", 100, 0, -1, 2), Branch("e7e5", 100, 0, 3), Branch("d2d4", 50, 0, 1),
          Branch("g1f3", 40)},
         "d2d4",
         "e7e5:100:+0",
         true},
    };
    for (const Case& c : cases) {
        WriteRecords(base);
        ASSERT_EQ(Known(After("e2e4")), "e7e5:100:+0") << c.what;
        const TreeIndexStats before = tree_index::Stats();
        // Written as another process would: the index is not told.
        FILE* f = std::fopen(treePath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const Bytes bytes = Encode(c.records);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
        ForgetTreeLinkCheck();  // the modification time may not have ticked
        EXPECT_EQ(Known(After(c.position)), c.known) << c.what;
        const TreeIndexStats after = tree_index::Stats();
        EXPECT_EQ(after.builds - before.builds, c.built ? 1 : 0) << c.what;
        EXPECT_EQ(after.catchUps - before.catchUps, c.built ? 0 : 1) << c.what;
    }
}

// A lookup on the engine's clock does not check again the whole file that
// another process grew: it reads what it needs, checked as it goes. Before
// this process writes, the whole file is checked again, so damage the other
// left is never written into.
TEST_F(Index, ALookupTrustsAGrownFileAWriteChecksItAgain) {
    WriteRecords({Branch("e2e4", 100, 0, 1, 2), Branch("e7e5", 100), Branch("d2d4", 50)});
    ASSERT_EQ(Known(After("e2e4")), "e7e5:100:+0");
    // The other process leaves a loop below 1.d4: 1...d5 is its own reply.
    const Bytes damaged = Encode({Branch("e2e4", 100, 0, 1, 2), Branch("e7e5", 100),
                                  Branch("d2d4", 50, 0, 3), Branch("d7d5", 20, 0, 3)});
    FILE* f = std::fopen(treePath.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(damaged.data(), 1, damaged.size(), f), damaged.size());
    std::fclose(f);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Known(After("e2e4")), "e7e5:100:+0");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    {
        LearnTree tree;
        ChessBoard board = After("e2e4 e7e5");
        EXPECT_EQ(tree.RememberMove(board, Mv("g1f3"), 100, 0), 0);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("damaged"), std::string::npos);
    EXPECT_EQ(TreeBytes(), damaged);
}

TEST_F(Index, ADamagedOrMissingTreeFindsNothing) {
    EXPECT_EQ(Known(After("e2e4")), "none");  // no file
    WriteTree({});
    EXPECT_EQ(Known(After("e2e4")), "none");  // an empty one
    // A reply chain that links out of the file.
    WriteRecords({Branch("e2e4", 100, 0, 7)});
    testing::internal::CaptureStderr();
    EXPECT_EQ(Known(After("e2e4")), "none");
    testing::internal::GetCapturedStderr();
    // An illegal move in the file is damage too: nothing of it is used.
    WriteRecords({Branch("e2e5", 100, 0, 1), Branch("e7e5", 100)});
    testing::internal::CaptureStderr();
    EXPECT_EQ(Known(ChessBoard()), "none");
    EXPECT_EQ(Known(After("e2e4")), "none");
    testing::internal::GetCapturedStderr();
}

TEST_F(Index, ASetUpGameIsFiledUnderItsPositionsPath) {
    Remember("e2e4 e7e5 g1f3", "b8c6", 150);
    struct Case {
        const char* how;
        ChessBoard game;
        bool placed;
        const char* path;  // the placed board's moves
    };
    ChessBoard edited = After("e2e4");
    edited.editedFlag = true;
    const Case cases[] = {
        {"from the initial position: itself", After("g1f3 e7e5"), true, "g1f3 e7e5"},
        {"from a FEN the tree knows", Fen(AFTER_E4_E5_NF3, "b8c6 f1b5"), true,
         "e2e4 e7e5 g1f3 b8c6 f1b5"},
        {"from a FEN the tree does not know",
         Fen("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1", "d7d5"), false, ""},
        {"an edited game", edited, false, ""},
    };
    for (const Case& c : cases) {
        LearnTree tree;
        ChessBoard placed;
        ASSERT_EQ(tree_index::PlaceInTree(tree, c.game, placed), c.placed) << c.how;
        if (!c.placed) continue;
        EXPECT_FALSE(placed.OffBookPosition()) << c.how;
        ChessBoard expected = After(c.path);
        ASSERT_EQ(placed.GetPlyCount(), expected.GetPlyCount()) << c.how;
        for (int i = 0; i < placed.GetPlyCount(); ++i)
            EXPECT_TRUE(placed.GetPastMove(i).SameMove(expected.GetPastMove(i))) << c.how;
    }
}

TEST_F(Index, AResultLearnedFromAPlyOnLeavesThePathBeforeItAlone) {
    Remember("e2e4 e7e5 g1f3 b8c6", "f1b5", 100);
    ChessBoard game = After("e2e4 e7e5 g1f3 b8c6 f1b5");
    LearnTree tree;
    ASSERT_TRUE(tree.LearnFromGameAfter(game, 2, 3));
    const std::vector<std::string> paths = Paths();
    const auto records = Records();
    // Records in file order: e4, e5, Nf3, Nc6, Bb5.
    ASSERT_EQ(records.size(), 5u);
    const int expected[] = {0, 0, 0, -1, -1};
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].winBalance, expected[i]) << i;
    // From ply 0 it is the whole path, as LearnFromGame.
    ASSERT_TRUE(tree.LearnFromGameAfter(game, 1, 0));
    const int after[] = {1, 1, 1, 0, 0};
    const auto again = Records();
    for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].winBalance, after[i]) << i;
}

}  // namespace
