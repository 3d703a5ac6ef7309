// Complete games between two computer players at small fixed depths: every
// move legal, the board consistent throughout, and a result at the end.
#include <gtest/gtest.h>

#include "tests/board/board_testutil.h"
#include "tests/search/fixture.h"

namespace {

// PlayOut drives one board to an Outcome, asking the player whose turn it is for a move, comparing
// that move with a freshly generated legal list and then making it. The tests build both players
// on one shared table and UI, set their depths before play starts, and judge only the returned
// Game.
enum class Outcome { WHITE_MATES, BLACK_MATES, STALEMATE, DRAW_BY_RULE, UNFINISHED };

struct Game {
    // Stays in place when the ply limit is reached or a player returns an illegal move, so both
    // tests fail in either case.
    Outcome outcome = Outcome::UNFINISHED;
    int plies = 0;
};

// Plays on the caller's board, which is left at the final position. A failed EXPECT does not end
// the game by itself; only an illegal move does.
Game PlayOut(ChessBoard& board, ComputerChessPlayer& white, ComputerChessPlayer& black,
             int maxPlies) {
    Game game;
    for (game.plies = 0; game.plies < maxPlies; ++game.plies) {
        MoveList legal;
        // Tested before the draw rules, so a mating move counts as mate even if a draw could also
        // be claimed in that position.
        if (board.GenMoves(legal, nullptr) == 0) {
            const bool inCheck = board.WhiteToMove() ? board.WhiteInCheck() : board.BlackInCheck();
            // The side to move is the one without moves: White to move and in check means Black
            // has mated.
            game.outcome = !inCheck              ? Outcome::STALEMATE
                           : board.WhiteToMove() ? Outcome::BLACK_MATES
                                                 : Outcome::WHITE_MATES;
            return game;
        }
        if (board.IsDefiniteDraw(boardtest::Scratch())) {
            game.outcome = Outcome::DRAW_BY_RULE;
            return game;
        }
        ComputerChessPlayer& mover = board.WhiteToMove() ? white : black;
        Move move;
        int time = 0;
        EXPECT_TRUE(mover.GetMove(board, move, time));
        EXPECT_TRUE(legal.ContainsMove(move)) << "ply " << game.plies;
        // Stops before an illegal move can reach the board and upset the later plies.
        if (!legal.ContainsMove(move)) return game;
        UnmoveInfo info;
        board.MakeMoveForSide(move, info, true, true);
        EXPECT_TRUE(board.IsConsistent()) << "ply " << game.plies;
    }
    return game;
}

struct GameCase {
    const char* fen;
    int whiteDepth, blackDepth;
};

TEST(Games, ComputerAgainstComputerEndsInAResult) {
    const GameCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1, 1},
        {"r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 4 5", 1, 0},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 2, 2},
    };
    for (const GameCase& c : cases) {
        SCOPED_TRACE(c.fen);
        // A new table for each case keeps results stored in one game from steering the next.
        TranspositionTable table;
        RecordingUI ui;
        auto white = std::make_unique<ComputerChessPlayer>(ui, table);
        auto black = std::make_unique<ComputerChessPlayer>(ui, table);
        for (auto* p : {white.get(), black.get()}) {
            p->SetUseOpeningBook(false);
            // With bias 0 a score equal to the window's bound already cuts off.
            p->SetSearchBias(0);
        }
        white->SetMaxDepth(c.whiteDepth);
        black->SetMaxDepth(c.blackDepth);
        auto board = BoardFromFen(c.fen);
        Game game = PlayOut(*board, *white, *black, MAX_GAME_PLIES - 1);
        EXPECT_NE(game.outcome, Outcome::UNFINISHED) << game.plies << " plies";
    }
}

TEST(Games, QueenAgainstBareKingIsMated) {
    TranspositionTable table;
    RecordingUI ui;
    auto white = std::make_unique<ComputerChessPlayer>(ui, table);
    auto black = std::make_unique<ComputerChessPlayer>(ui, table);
    for (auto* p : {white.get(), black.get()}) {
        p->SetUseOpeningBook(false);
        p->SetSearchBias(0);
        p->SetMaxDepth(2);
    }
    auto board = BoardFromFen("8/8/8/2k5/8/8/8/3QK3 w - - 0 1");
    // 200 plies give each side at most 100 moves; a stalemate or a rule draw fails as well.
    Game game = PlayOut(*board, *white, *black, 200);
    EXPECT_EQ(game.outcome, Outcome::WHITE_MATES) << game.plies << " plies";
}

}  // namespace
