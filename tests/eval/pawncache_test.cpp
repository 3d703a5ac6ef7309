// PositionalEval keeps the pawns' structure terms per pawn structure and
// reuses them. These tests hold it to the plain definition, written here
// square by square with the terms themselves, over the positions of random
// games, each evaluated when its structure is new and again when it is kept,
// with other structures met in between.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "eval/evalreport.h"
#include "eval/evaluate.h"
#include "eval/kingsafety.h"
#include "eval/material.h"
#include "tests/board/board_testutil.h"
#include "tests/eval/evalfixture.h"

namespace {

Score Wrap(int x) { return Score(x); }

// The positional evaluation as defined: king safety, then every piece of
// the board walk from a1 to h8, then the pawn advantage and the bishop pair.
Score PlainPositionalEval(const ChessBoard& board) {
    Score s = Wrap(EvalKingSafety<true>(board) - EvalKingSafety<false>(board));
    for (int o = OFFSET_A1; o <= OFFSET_H8; ++o) {
        Score term = 0;
        if (!PieceTermAt(board, o, term)) continue;
        s = Wrap(board.board[o] & WHITE_MASK ? s + term : s - term);
    }
    s = Wrap(s + PawnAdvantage(board));
    if (board.pieceCount[WB_INDEX] == 2) s = Wrap(s + classic::BISHOP_PAIR);
    if (board.pieceCount[BB_INDEX] == 2) s = Wrap(s - classic::BISHOP_PAIR);
    return s;
}

}  // namespace

TEST(PawnStructureCache, PositionalEvalEqualsThePlainSumInRandomGames) {
    std::mt19937 rng(31);
    const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        // Passed pawns, sixth-rank pawns near the king, pawns beside each other.
        "6k1/1P3pp1/5PKp/3pP3/2P5/8/5p2/8 w - - 0 1",
        "r5k1/5p1p/5PpQ/8/1p6/1P6/2P5/6K1 w - - 0 1",
    };
    int evaluated = 0;
    for (const char* start : starts) {
        for (int game = 0; game < 4; ++game) {
            auto board = BoardFromFen(start);
            std::vector<ChessBoard> seen;
            for (int ply = 0; ply < 100; ++ply) {
                seen.push_back(*board);
                if (!boardtest::PlayRandomMove(*board, rng)) break;
            }
            // Each position twice, the second time long after its structure
            // was first met, other structures in between.
            for (int pass = 0; pass < 2; ++pass) {
                for (const ChessBoard& b : seen) {
                    ASSERT_EQ(PositionalEval(b), PlainPositionalEval(b)) << FenOf(b);
                    ++evaluated;
                }
            }
        }
    }
    EXPECT_GT(evaluated, 1000);
}

// The same structure with different pieces around it: the terms that depend
// on the pieces (a bishop ahead, a fork, the passed pawn's way and the king
// near a sixth-rank pawn) are not taken from the kept structure.
TEST(PawnStructureCache, PieceTermsAreNotKeptWithTheStructure) {
    // One White pawn on e6 in every position.
    const char* fens[] = {
        "6k1/8/4P3/8/8/8/8/4K3 w - - 0 1",      // king two files over: the pattern's +5
        "6k1/3n1n2/4P3/8/8/8/8/4K3 w - - 0 1",  // a fork of two knights
        "6k1/3B4/4P3/8/8/8/8/4K3 w - - 0 1",    // an own bishop ahead
        "4r1k1/8/4P3/8/8/8/8/4K3 w - - 0 1",    // a rook in the passed pawn's way
        "5k2/8/4P3/8/8/8/8/Q3K3 w - - 0 1",     // the king on f8 with a queen behind
        "k7/8/4P3/8/8/8/8/4K3 w - - 0 1",       // none of these
    };
    for (int round = 0; round < 2; ++round)
        for (const char* fen : fens) {
            auto board = BoardFromFen(fen);
            EXPECT_EQ(PositionalEval(*board), PlainPositionalEval(*board)) << fen;
        }
}
