// Colour symmetry: a position and its colour-flipped mirror evaluate to exact
// negatives, term by term. Positions come from random legal play, so any term
// whose Black twin is not a true mirror of the White one shows up.
#include <gtest/gtest.h>

#include <random>

#include "eval/endgame.h"
#include "eval/evalreport.h"
#include "eval/evaluate.h"
#include "eval/kingsafety.h"
#include "eval/material.h"
#include "evalfixture.h"
#include "tests/board/board_testutil.h"

TEST(FlipFen, MirrorsRanksColoursSideRightsAndEnPassant) {
    EXPECT_EQ(FlipFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"),
              "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1");
    EXPECT_EQ(FlipFen("r3k3/8/8/8/8/8/8/4K2R w Kq - 3 20"), "4k2r/8/8/8/8/8/8/R3K3 b Qk - 3 20");
    EXPECT_EQ(FlipFen("8/8/8/8/8/8/8/8 x - -"), "");
    EXPECT_EQ(FlipFen("8/8/8 w - -"), "");

    const char* fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9";
    EXPECT_EQ(FlipFen(FlipFen(fen)), fen);
    auto board = BoardFromFen(fen);
    auto flipped = BoardFromFen(FlipFen(fen));
    EXPECT_NE(board->whiteToMove, flipped->whiteToMove);
    EXPECT_EQ(board->whiteMaterial, flipped->blackMaterial);
    for (int o = OFFSET_A1; o <= OFFSET_H8; ++o) {
        if (!IsPlayingSquare(o)) continue;
        const int code = PieceCodeFromWord(board->board[o]);
        const int mirrored = code == 0 ? 0 : code <= 6 ? code + 6 : code - 6;
        EXPECT_EQ(PieceCodeFromWord(flipped->board[MirrorSquare(o)]), mirrored) << o;
    }
}

namespace {

// The ranks where the two colours' centre tables are not mirrors: White's
// fifth and sixth, Black's fourth and third.
bool CentreTablesDiffer(const ChessBoard& board) {
    const int whiteRank = RankOf(board.whiteKingOffset);
    const int blackRank = RankOf(board.blackKingOffset);
    return whiteRank == 4 || whiteRank == 5 || blackRank == 3 || blackRank == 2;
}

struct SymmetryStats {
    int positions = 0;
    int fullEvaluations = 0;  // compared with every window
    int lazyCuts = 0;         // positions where a window cut the evaluation short
    int endgames = 0;         // EndgameEval compared
};

void ExpectMirrored(const std::string& fen, SymmetryStats& stats) {
    SCOPED_TRACE(fen);
    auto board = BoardFromFen(fen);
    auto flipped = BoardFromFen(FlipFen(fen));
    ++stats.positions;

    EXPECT_EQ(MaterialBalance(board->whiteMaterial, board->blackMaterial),
              -MaterialBalance(flipped->whiteMaterial, flipped->blackMaterial));
    EXPECT_EQ(EvalKingSafety<true>(*board), EvalKingSafety<false>(*flipped));
    EXPECT_EQ(EvalKingSafety<false>(*board), EvalKingSafety<true>(*flipped));
    EXPECT_EQ(PawnAdvantage(*board), -PawnAdvantage(*flipped));
    for (int o = OFFSET_A1; o <= OFFSET_H8; ++o) {
        Score term = 0, mirror = 0;
        if (!PieceTermAt(*board, o, term)) continue;
        ASSERT_TRUE(PieceTermAt(*flipped, MirrorSquare(o), mirror));
        EXPECT_EQ(term, mirror) << PieceSymbol(board->board[o]) << " on offset " << o;
    }
    EXPECT_EQ(PositionalEval(*board), -PositionalEval(*flipped));

    if (!CentreTablesDiffer(*board)) {
        ++stats.fullEvaluations;
        const Score open = EvaluateSideToMove(*board);
        EXPECT_EQ(open, -EvaluateSideToMove(*flipped));
        EXPECT_EQ(EvaluateSideToMove(*board, 3), -EvaluateSideToMove(*flipped, 3));
        // Windows just inside and outside the lazy margin on either side.
        const int windows[][2] = {{-50, 50},
                                  {open - 240, open - 230},
                                  {open + 230, open + 240},
                                  {open - 500, open - 400},
                                  {open + 400, open + 500}};
        for (const auto& w : windows) {
            if (w[0] < -32000 || w[1] > 32000) continue;
            const Score a = Score(w[0]), b = Score(w[1]);
            const Score here = EvaluateSideToMove(*board, 2, a, b);
            EXPECT_EQ(here, -EvaluateSideToMove(*flipped, 2, Score(-b), Score(-a)))
                << "window " << a << " " << b;
            if (here != EvaluateSideToMove(*board, 2)) ++stats.lazyCuts;
        }
    }

    // At level material the mating evaluator takes White's side, so only
    // unequal balances mirror.
    if (board->whiteMaterial != board->blackMaterial) {
        ++stats.endgames;
        EvalCounter counter;
        EXPECT_EQ(EndgameEval(counter, *board, 1, 0, 0), -EndgameEval(counter, *flipped, 1, 0, 0));
    }
}

}  // namespace

TEST(ColourSymmetry, RandomLegalPlayEvaluatesMirrorPositionsAsNegatives) {
    const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9",
        "r3k2r/pp1q1ppp/2n1b3/3pP3/3P4/2N2N2/PP3PPP/R2QK2R b KQkq - 0 12",
        "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
        "2b1k1n1/2q5/8/8/8/8/5PPP/3QR1K1 b - - 0 1",
        "4k3/8/8/8/8/8/8/3QK3 w - - 0 1",
        "8/3k4/8/8/8/8/2R5/4K3 b - - 0 1",
    };
    std::mt19937 random(20241);
    SymmetryStats stats;
    for (const char* start : starts) {
        for (int game = 0; game < 12; ++game) {
            auto board = BoardFromFen(start);
            for (int ply = 0; ply < 90; ++ply) {
                ExpectMirrored(FenOf(*board), stats);
                if (::testing::Test::HasFailure()) return;  // one position tells enough
                if (board->IsDefiniteDraw(boardtest::Scratch()) ||
                    !boardtest::PlayRandomMove(*board, random))
                    break;
            }
        }
    }
    // The walk must really have reached every comparison.
    EXPECT_GT(stats.positions, 3000);
    EXPECT_GT(stats.fullEvaluations, stats.positions / 2);
    EXPECT_GT(stats.lazyCuts, 1000);
    EXPECT_GT(stats.endgames, 1000);
}
