// What the computer player asks before it searches: the opening library and
// the learning tree, and what it tells the tree afterwards.
#include <gtest/gtest.h>

#include <algorithm>

#include "learn/lrntree.h"
#include "tests/search/fixture.h"
#include "tests/ui/tempdir.h"

namespace {

Move Choose(PlayerFixture& f, ChessBoard& board) {
    Move move;
    int time = 0;
    f.computer->GetMove(board, move, time);
    return move;
}

// Matches a whole message, so the padding inside an expected text counts.
bool Shown(const RecordingUI& ui, const std::string& text) {
    return std::find(ui.messages.begin(), ui.messages.end(), text) != ui.messages.end();
}

TEST(Consult, OpeningLibraryAnswersWithoutSearch) {
    PlayerFixture f;
    // Only bounds the search should the library fail to answer; the zero visited count below shows
    // that none ran.
    f.searcher->SetMaxDepth(2);
    ChessBoard board;
    Move move = Choose(f, board);
    EXPECT_TRUE(Shown(f.ui, "opening"));
    EXPECT_EQ(move.score, 0);
    EXPECT_EQ(f.searcher->VisitedCount(), 0u);
    const std::string name = UciName(move, true);
    EXPECT_TRUE(name == "e2e4" || name == "d2d4" || name == "c2c4") << name;

    PlayerFixture off;
    off.searcher->SetMaxDepth(1);
    // The learning tree stays on, but a search limited by depth does not consult it, so no message
    // is expected.
    off.computer->SetUseOpeningBook(false);
    Choose(off, board);
    EXPECT_TRUE(off.ui.messages.empty());
    EXPECT_GT(off.searcher->VisitedCount(), 0u);
}

// Points the learning tree's global file name at a temporary directory for each test. The old name
// is read while the fixture is constructed, before SetUp replaces it, so TearDown can put it back.
struct TreeInTempDir : ::testing::Test {
    TempDir dir;
    std::string oldName = LearnTreeFileName();
    void SetUp() override {
        ASSERT_TRUE(dir.Ok());
        SetLearnTreeFileName(dir.File("zarvell.tre").c_str());
    }
    void TearDown() override { SetLearnTreeFileName(oldName.c_str()); }
};

TEST_F(TreeInTempDir, ExperienceMoveOnlyForATimedSearch) {
    // A two-second search once chose a2-a3 here.
    auto board =
        BoardFromFen("r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 4 5");
    ChessBoard game;
    for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "b1c3", "g8f6"})
        PlayMove(game, m);
    // Confirms that the eight moves reach the FEN's position before a move is stored for it.
    ASSERT_EQ(game.hashCode, board->hashCode);
    Move stored = UciMove(game, "a2a3");
    stored.score = 123;
    // The answer 2 means a new branch, so the move was not in the tree before.
    ASSERT_EQ(LearnTree().RememberMove(game, stored, 200, 5000), 2);

    PlayerFixture timed;
    timed.computer->SetUseOpeningBook(false);
    timed.searcher->SetTimeLimit(150);
    Move move = Choose(timed, game);
    EXPECT_EQ(UciName(move, true), "a2a3");
    EXPECT_TRUE(Shown(timed.ui, "experience (   123)"))
        << (timed.ui.messages.empty() ? "" : timed.ui.messages[0]);
    EXPECT_EQ(timed.searcher->VisitedCount(), 0u);

    // The stored move is still there; only the kind of limit differs, and a depth limit makes the
    // player search.
    PlayerFixture untimed;
    untimed.computer->SetUseOpeningBook(false);
    untimed.searcher->SetMaxDepth(1);
    Choose(untimed, game);
    EXPECT_TRUE(untimed.ui.messages.empty());
    EXPECT_GT(untimed.searcher->VisitedCount(), 0u);

    // Here the search is timed again, so the tree being switched off is the one reason the stored
    // move goes unused.
    PlayerFixture noTree;
    noTree.computer->SetUseOpeningBook(false);
    noTree.computer->SetUseLearnTree(false);
    noTree.searcher->SetTimeLimit(10);
    Choose(noTree, game);
    EXPECT_TRUE(noTree.ui.messages.empty());
    EXPECT_GT(noTree.searcher->VisitedCount(), 0u);
}

TEST_F(TreeInTempDir, TimedSearchIsRemembered) {
    ChessBoard game;
    for (const char* m : {"d2d4", "g8f6", "c2c4", "e7e6"}) PlayMove(game, m);
    PlayerFixture timed;
    timed.computer->SetUseOpeningBook(false);
    timed.searcher->SetTimeLimit(10);
    // This call has to come before the RememberMove check, which would itself add the branch. With
    // the library off and nodes visited, the move comes from a search, and GetMove is what stored
    // it.
    Move move = Choose(timed, game);
    EXPECT_GT(timed.searcher->VisitedCount(), 0u);
    // The tree knows the move already: 1, not 2 for a new branch.
    EXPECT_EQ(LearnTree().RememberMove(game, move, 10, 1), 1);
}

}  // namespace
