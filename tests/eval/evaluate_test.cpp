// The two entry points: mate, stalemate and draws first, then material and
// the king square, the lazy cut, the positional terms, the side-to-move unit
// and the pull toward zero by ply.
#include "eval/evaluate.h"

#include <gtest/gtest.h>

#include "eval/material.h"
#include "evalfixture.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

Score Eval(const std::string& fen, int ply, Score alpha = -32000, Score beta = 32000) {
    auto board = BoardFromFen(fen);
    return EvaluateSideToMove(*board, ply, alpha, beta);
}

}  // namespace

TEST(Evaluate, MateStalemateAndDraws) {
    const struct {
        const char* what;
        const char* fen;
        int ply;
        int expected;
    } cases[] = {
        {"Black mated at ply 3", "3R2k1/5ppp/8/8/8/8/8/K7 b - - 0 1", 3, 29970},
        {"White mated at ply 4", "k7/8/8/8/8/8/PPP5/1K1r4 w - - 0 1", 4, -29960},
        {"White mated at the root", "k7/8/8/8/8/8/PPP5/1K1r4 w - - 0 1", 0, -30000},
        {"stalemate despite a queen up", "k7/8/1Q6/8/8/8/8/K7 b - - 0 1", 2, 0},
        {"king and knight against king", "k7/8/8/8/8/8/8/KN6 w - - 0 1", 0, 0},
        {"100 plies without capture or pawn move", "k7/8/8/8/8/8/8/KR6 w - - 100 1", 0, 0},
        // Mate is decided before the draw rules.
        {"mate on the hundredth ply", "3R2k1/5ppp/8/8/8/8/8/K7 b - - 100 1", 3, 29970},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " | " + c.fen);
        EXPECT_EQ(Eval(c.fen, c.ply), c.expected);
        // No window changes a decided result.
        EXPECT_EQ(Eval(c.fen, c.ply, 20000, 20001), c.expected);
        EXPECT_EQ(Eval(c.fen, c.ply, -20001, -20000), c.expected);
        // The mirrored position scores the negative.
        EXPECT_EQ(Eval(FlipFen(c.fen), c.ply), -c.expected);
    }
}

TEST(Evaluate, InitialPosition) {
    // Material level, the king on e1 under the home table (-16), a positional
    // evaluation of 0 by symmetry, and the side-to-move unit.
    auto board = BoardFromFen(START);
    EXPECT_EQ(PositionalEval(*board), 0);
    EXPECT_EQ(KingSquareTerm<true>(*board), -16);
    EXPECT_EQ(EvaluateSideToMove(*board), -16 + 0 + 1);
    // With Black to move: the black king on e8 gives -16 for Black.
    EXPECT_EQ(Eval("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0), 16 - 1);
}

TEST(Evaluate, KingSquareTablesByTheOpponentsMaterial) {
    const struct {
        const char* fen;
        int white;  // White's king-square term
        int black;  // Black's, from Black's point of view
    } cases[] = {
        // Both sides with queen and knight: home tables; e1 -16, g8 13.
        {"3qk1n1/8/8/8/8/8/8/1N1QK3 w - - 0 1", -16, -16},
        {"3q2k1/1n6/8/8/8/8/8/1N1QK3 w - - 0 1", -16, 13},
        {"3q4/1n6/8/8/8/6k1/8/1N1QK3 w - - 0 1", -16, -80},  // Black on g3 = White's g6
        // No attacking material: the two centre tables, which differ.
        {"8/8/8/8/8/8/8/4K2k w - - 0 1", -10, -35},
        {"8/8/8/3K4/8/8/8/7k w - - 0 1", 20, -35},  // White's d5
        {"8/8/8/8/3k4/8/8/K7 w - - 0 1", -30, 15},  // Black's d4
        {"8/8/8/8/8/3k4/8/K7 w - - 0 1", -30, 20},  // Black's d3
        {"8/8/3K4/8/8/8/8/7k w - - 0 1", 15, -35},  // White's d6
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        auto board = BoardFromFen(c.fen);
        EXPECT_EQ(KingSquareTerm<true>(*board), c.white);
        EXPECT_EQ(KingSquareTerm<false>(*board), c.black);
    }
}

TEST(Evaluate, LazyCutAtTheMarginAroundTheWindow) {
    // Both positions: material balance -333 (White: two pawns, two knights,
    // rook and queen; Black: three pawns, knight, two rooks and queen), and
    // Black has attacking material. The White king on b1 (12) makes the rough
    // score -321, on c1 (13) -320.
    const char* at321 = "r2qk2r/ppp5/5n2/8/8/8/PP6/1K1Q1RNN w - - 0 1";
    const char* at320 = "r2qk2r/ppp5/5n2/8/8/8/PP6/2KQ1RNN w - - 0 1";

    // Window -100..100: -321 lies more than 220 below alpha and comes back
    // unchanged; -320 does not, and gets the full evaluation.
    EXPECT_EQ(Eval(at321, 0, -100, 100), -321);
    EXPECT_EQ(Eval(at321, 6, -100, 100), -321);  // no pull toward zero either
    EXPECT_NE(Eval(at321, 0), -321);
    EXPECT_EQ(Eval(at320, 0, -100, 100), Eval(at320, 0));
    EXPECT_NE(Eval(at320, 0), -320);

    // The mirrored positions, Black to move, cut above beta: 321 and 320.
    EXPECT_EQ(Eval(FlipFen(at321), 0, -100, 100), 321);
    EXPECT_EQ(Eval(FlipFen(at320), 0, -100, 100), Eval(FlipFen(at320), 0));
    EXPECT_EQ(Eval(FlipFen(at320), 0), -Eval(at320, 0));

    // A window at the ends of the 16-bit range never cuts by wrapping.
    EXPECT_EQ(Eval(at320, 0, -32768, 32767), Eval(at320, 0));
}

TEST(Evaluate, PullTowardZeroByPly) {
    // At ply 0 the score is s itself; every ply moves it one unit toward
    // zero, and it may cross zero.
    const struct {
        const char* what;
        const char* fen;
        int s;
    } cases[] = {
        {"White to move, initial position", START, -15},
        {"Black to move, initial position",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 15},
        // 53 material - 10 (king g2, centre table) - 41 positional + 1.
        {"s = 3", "7k/8/7B/4r3/7p/8/5NK1/8 w - - 8 91", 3},
        // Pawn terms 18 and 17, kings on squares worth 0, -1 for Black to move.
        {"s = 0", "8/8/4K3/3P4/8/p7/5k2/8 b - - 5 97", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Eval(c.fen, 0), c.s);
        for (int ply : {1, 2, 5, 15, 20}) {
            const int pulled = c.s > 0 ? c.s - ply : c.s < 0 ? c.s + ply : 0;
            EXPECT_EQ(Eval(c.fen, ply), pulled) << "ply " << ply;
        }
    }
    EXPECT_EQ(Eval("7k/8/7B/4r3/7p/8/5NK1/8 w - - 8 91", 5), -2);
}

TEST(Evaluate, CheckCostsTheSideToMoveTwo) {
    // The rook on e6 checks the White king; the terms of the sum are
    // computed apart.
    auto checked = BoardFromFen("4k3/8/4r3/8/8/8/3P1P2/4K3 w - - 0 1");
    ASSERT_TRUE(checked->WhiteInCheck());
    const Score rough = Score(MaterialBalance(checked->whiteMaterial, checked->blackMaterial) +
                              KingSquareTerm<true>(*checked));
    EXPECT_EQ(EvaluateSideToMove(*checked), rough + PositionalEval(*checked) - 2 + 1);

    auto flipped = BoardFromFen(FlipFen("4k3/8/4r3/8/8/8/3P1P2/4K3 w - - 0 1"));
    ASSERT_TRUE(flipped->BlackInCheck());
    EXPECT_EQ(EvaluateSideToMove(*flipped), -EvaluateSideToMove(*checked));
}

TEST(Evaluate, EveryCallRaisesTheCounterOnce) {
    const char* fens[] = {
        "3R2k1/5ppp/8/8/8/8/8/K7 b - - 0 1",             // mate
        "k7/8/8/8/8/8/8/KN6 w - - 0 1",                  // draw
        "r2qk2r/ppp5/5n2/8/8/8/PP6/1K1Q1RNN w - - 0 1",  // lazy cut with -100..100
        START,                                           // full evaluation
    };
    EvalCounter counter;
    counter.evaluatedCount = 41;
    for (const char* fen : fens) {
        auto board = BoardFromFen(fen);
        const uint32_t before = counter.evaluatedCount;
        if (board->WhiteToMove())
            EvaluateWhiteToMove(counter, *board, 0, -100, 100);
        else
            EvaluateBlackToMove(counter, *board, 0, -100, 100);
        EXPECT_EQ(counter.evaluatedCount, before + 1) << fen;
    }
}
