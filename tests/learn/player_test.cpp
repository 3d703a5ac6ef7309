// The computer player and the tree: experience moves before a timed search,
// and the search's result stored afterwards.

#include <gtest/gtest.h>

#include "computer/computer.h"
#include "search/transtable.h"
#include "tests/learn/fakes.h"
#include "tests/learn/treefixture.h"

namespace {

class PlayerTree : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        player.SetUseOpeningBook(false);  // the library would answer first
        // Same unit as a record's search time, hundredths of a second, so the stored times 500 and
        // 9 below fall on either side of this limit.
        player.SetTimeLimit(10);
    }
    Move Play(ChessBoard& board) {
        Move move;
        int thinkTime = 0;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(player.GetMove(board, move, thinkTime));
        return move;
    }

    TranspositionTable table;
    QuietUI ui;
    // Declared last because members are built in order, and the player's constructor takes both
    // the interface and the table.
    ComputerChessPlayer player{ui, table};
};

TEST_F(PlayerTree, PlaysAStoredMoveOfALongerSearchWithoutSearching) {
    WriteRecords({Branch("d2d4", 500, 0, -1, -1, -33)});
    ChessBoard board;
    const Move move = Play(board);
    EXPECT_TRUE(move.SameMove(Mv("d2d4")));
    EXPECT_EQ(move.score, -33);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"experience (   -33)"});
    // A count of zero shows that the move came from the record and no position was evaluated.
    EXPECT_EQ(player.GetSearcher().evaluatedCount, 0u);
    const auto r = Records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].useCount, 2);
}

TEST_F(PlayerTree, StoresWhatATimedSearchChose) {
    // The stored search was shorter than the player's own: it searches.
    WriteRecords({Branch("d2d4", 9, 0, -1, -1, -33)});
    ChessBoard board;
    const Move move = Play(board);
    for (const std::string& m : ui.messages) EXPECT_EQ(m.find("experience"), std::string::npos);
    EXPECT_GT(player.GetSearcher().evaluatedCount, 0u);
    const auto r = Records();
    const LearnBranch* stored = nullptr;
    // The search may settle on d2d4 or on another move, so the record is found by the move played,
    // not by its index.
    for (const LearnBranch& b : r)
        if (BranchMatches(b, move)) stored = &b;
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->move.score, move.score);
    EXPECT_EQ(stored->searchTime, 10);
    EXPECT_EQ(stored->nodesEvaluated, int32_t(player.GetSearcher().evaluatedCount));
}

TEST_F(PlayerTree, UntimedOrTreelessPlayersLeaveTheTreeAlone) {
    // Searched far longer than the limit of 10, so this record would be played if either player
    // consulted the tree.
    WriteRecords({Branch("d2d4", 5000, 0, -1, -1, -33)});
    const Bytes before = TreeBytes();
    {
        // Never given a time limit; the depth of 1 ends its search instead.
        ComputerChessPlayer fixedDepth(ui, table);
        fixedDepth.SetUseOpeningBook(false);
        fixedDepth.SetMaxDepth(1);
        ChessBoard board;
        Move move;
        int thinkTime = 0;
        ASSERT_TRUE(fixedDepth.GetMove(board, move, thinkTime));
        EXPECT_GT(fixedDepth.GetSearcher().evaluatedCount, 0u);  // it searched
    }
    player.SetUseLearnTree(false);
    ChessBoard board;
    Play(board);
    EXPECT_GT(player.GetSearcher().evaluatedCount, 0u);
    // Comparing bytes also catches a changed use count, not just an added record.
    EXPECT_EQ(TreeBytes(), before);
    for (const std::string& m : ui.messages) EXPECT_EQ(m.find("experience"), std::string::npos);
}

TEST_F(PlayerTree, AnEditedPositionIsSearchedAndNotStored) {
    ChessBoard board;
    // Removing the pawn without a move gives a position that the game's move list cannot account
    // for.
    board.SetSquare(EMPTY_SQUARE, Square("a2"));
    Play(board);
    EXPECT_GT(player.GetSearcher().evaluatedCount, 0u);
    EXPECT_FALSE(TreeExists());
}

}  // namespace
