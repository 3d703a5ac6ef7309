/*
 * Drives the human player with typed lines and checks the move it returns, the time it reports and
 * the exact text shown. GetMove keeps prompting until it has a legal move, a command that changed
 * the position, or the end of input, which makes it return false.
 */
#include "ui/human.h"

#include <gtest/gtest.h>

#include "tests/ui/console.h"

namespace {

TEST(HumanChessPlayer, IllegalMovesJustBringBackThePrompt) {
    // The first three lines fail for different reasons: a pawn cannot go three squares, the king's
    // way is blocked by its own pawn, and d7 holds a Black pawn. Four prompts are therefore
    // expected.
    Console console("e2e5\ne1e2\nd7d5\ne2e4\n");
    HumanChessPlayer human(*console.ui);
    ChessBoard board;
    Move move;
    int thinkTime = -1;
    ASSERT_TRUE(human.GetMove(board, move, thinkTime));
    EXPECT_TRUE(move.SameMove(MakeMove(OffsetOf(4, 1), OffsetOf(4, 3))));
    EXPECT_EQ(move.score, 0);
    EXPECT_GE(thinkTime, 0);
    EXPECT_EQ(console.Out(), "White move> White move> White move> White move> ");
}

TEST(HumanChessPlayer, PromotionAsksForThePiece) {
    Console console("a7a8\nb\n");
    HumanChessPlayer human(*console.ui);
    ChessBoard board;
    ASSERT_TRUE(board.SetupFromFen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1").ok);
    Move move;
    int thinkTime = 0;
    ASSERT_TRUE(human.GetMove(board, move, thinkTime));
    EXPECT_EQ(move.From(), OffsetOf(0, 6));
    // For a promotion the destination byte holds a code for direction and piece, not the square
    // a8.
    EXPECT_EQ(move.dest, PROMOTE_AHEAD + PROMOTE_BISHOP);
    EXPECT_EQ(console.Out(), "White move> Promote pawn to what kind of piece (Q,R,B,N)? ");
}

// The edit is already on the board and in the history when GetMove returns, so the caller must not
// play the returned record again.
TEST(HumanChessPlayer, CommandsThatChangeThePositionComeBackAsPseudoMoves) {
    Console console("edit Qa3\n");
    HumanChessPlayer human(*console.ui);
    ChessBoard board;
    Move move;
    int thinkTime = 0;
    ASSERT_TRUE(human.GetMove(board, move, thinkTime));
    EXPECT_EQ(move.source, OffsetOf(0, 2));
    EXPECT_EQ(move.dest, EDIT_RECORD + 5);
    EXPECT_EQ(board.board[OffsetOf(0, 2)], W_QUEEN);
    EXPECT_TRUE(board.GetPastMove(0).SameMove(move));
}

TEST(HumanChessPlayer, EndOfInputGivesUp) {
    Console console("??\n");
    HumanChessPlayer human(*console.ui);
    ChessBoard board;
    Move move;
    int thinkTime = -1;
    EXPECT_FALSE(human.GetMove(board, move, thinkTime));
    EXPECT_GE(thinkTime, 0);
    EXPECT_EQ(console.Out(), "White move> ??? White move> ");
}

// The rook covers g1 and h2 and is itself unprotected, which leaves the capture. The notice waits
// for Enter, and no thinking time is charged.
TEST(HumanChessPlayer, OnlyMoveIsMadeAfterANoticeWhenAsked) {
    const char* fen = "4k3/8/8/8/8/8/6r1/7K w - - 0 1";  // Kh1xg2 is the only move
    {
        Console console("\n");
        HumanChessPlayer human(*console.ui);
        human.autoSingleMove = true;
        ChessBoard board;
        ASSERT_TRUE(board.SetupFromFen(fen).ok);
        Move move;
        int thinkTime = -1;
        ASSERT_TRUE(human.GetMove(board, move, thinkTime));
        EXPECT_TRUE(move.SameMove(MakeMove(OffsetOf(7, 0), OffsetOf(6, 1))));
        EXPECT_EQ(thinkTime, 0);
        EXPECT_EQ(console.Out(),
                  ">>> You have only one legal move - it will be made for you. [press Enter] ");
    }
    {
        // Without the switch the human types it.
        Console console("h1g2\n");
        HumanChessPlayer human(*console.ui);
        ChessBoard board;
        ASSERT_TRUE(board.SetupFromFen(fen).ok);
        Move move;
        int thinkTime = 0;
        ASSERT_TRUE(human.GetMove(board, move, thinkTime));
        EXPECT_EQ(console.Out(), "White move> ");
    }
}

}  // namespace
