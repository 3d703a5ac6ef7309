// The two entry points: mate, stalemate and draws first, then material and
// the king square, the lazy cut, the positional terms, the side-to-move unit
// and the pull toward zero by ply.
#include "eval/evaluate.h"

#include <gtest/gtest.h>

#include "eval/material.h"
#include "evalfixture.h"

using namespace classic;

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
    // Material level, the king on e1 under the home table, a positional
    // evaluation of 0 by symmetry, and the side-to-move unit.
    const int e1 = TableAt(KING_HOME_TABLE, "e1");
    auto board = BoardFromFen(START);
    EXPECT_EQ(PositionalEval(*board), 0);
    EXPECT_EQ(KingSquareTerm<true>(*board), e1);
    EXPECT_EQ(EvaluateSideToMove(*board), e1 + 0 + SIDE_TO_MOVE);
    // With Black to move: the black king on e8 reads the same entry for Black.
    EXPECT_EQ(Eval("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0),
              -e1 - SIDE_TO_MOVE);
}

TEST(Evaluate, KingSquareTablesByTheOpponentsMaterial) {
    auto home = [](const char* square) { return TableAt(KING_HOME_TABLE, square); };
    auto white = [](const char* square) { return TableAt(WHITE_KING_CENTER_TABLE, square); };
    auto black = [](const char* square) { return TableAt(BLACK_KING_CENTER_TABLE, square); };
    const struct {
        const char* fen;
        int white;  // White's king-square term
        int black;  // Black's, from Black's point of view
    } cases[] = {
        // Both sides with queen and knight: the home table, which Black reads
        // mirrored (its king on g8 reads White's g1, on g3 White's g6).
        {"3qk1n1/8/8/8/8/8/8/1N1QK3 w - - 0 1", home("e1"), home("e1")},
        {"3q2k1/1n6/8/8/8/8/8/1N1QK3 w - - 0 1", home("e1"), home("g1")},
        {"3q4/1n6/8/8/8/6k1/8/1N1QK3 w - - 0 1", home("e1"), home("g6")},
        // No attacking material: the two centre tables, which differ and are
        // each read as printed.
        {"8/8/8/8/8/8/8/4K2k w - - 0 1", white("e1"), black("h1")},
        {"8/8/8/3K4/8/8/8/7k w - - 0 1", white("d5"), black("h1")},
        {"8/8/8/8/3k4/8/8/K7 w - - 0 1", white("a1"), black("d4")},
        {"8/8/8/8/8/3k4/8/K7 w - - 0 1", white("a1"), black("d3")},
        {"8/8/3K4/8/8/8/8/7k w - - 0 1", white("d6"), black("h1")},
    };
    // The two centre tables are not mirror images of each other.
    EXPECT_NE(white("d5"), black("d4"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        auto board = BoardFromFen(c.fen);
        EXPECT_EQ(KingSquareTerm<true>(*board), c.white);
        EXPECT_EQ(KingSquareTerm<false>(*board), c.black);
    }
}

TEST(Evaluate, LazyCutAtTheMarginAroundTheWindow) {
    // Material balance -333 (White: two pawns, two knights, rook and queen;
    // Black: three pawns, knight, two rooks and queen), and Black has
    // attacking material: the rough score is that and the king's home entry.
    const char* fen = "r2qk2r/ppp5/5n2/8/8/8/PP6/1K1Q1RNN w - - 0 1";
    auto board = BoardFromFen(fen);
    const int rough = MaterialBalance(board->whiteMaterial, board->blackMaterial) +
                      TableAt(KING_HOME_TABLE, "b1");
    ASSERT_EQ(MaterialBalance(board->whiteMaterial, board->blackMaterial), -333);
    const int full = Eval(fen, 0);
    ASSERT_NE(full, rough);

    // One unit more than the margin below alpha: the rough score comes back
    // unchanged, at any ply (no pull toward zero either); exactly the margin
    // below it: the full evaluation.
    const int cut = rough + LAZY_EVAL_MARGIN + 1;
    EXPECT_EQ(Eval(fen, 0, Score(cut), Score(cut + 200)), rough);
    EXPECT_EQ(Eval(fen, 6, Score(cut), Score(cut + 200)), rough);
    EXPECT_EQ(Eval(fen, 0, Score(cut - 1), Score(cut + 200)), full);

    // The mirrored position, Black to move, cuts above beta the same way.
    const int flippedCut = -rough - LAZY_EVAL_MARGIN - 1;
    EXPECT_EQ(Eval(FlipFen(fen), 0, Score(flippedCut - 200), Score(flippedCut)), -rough);
    EXPECT_EQ(Eval(FlipFen(fen), 0, Score(flippedCut - 200), Score(flippedCut + 1)), -full);
    EXPECT_EQ(Eval(FlipFen(fen), 0), -full);

    // A window at the ends of the 16-bit range never cuts by wrapping.
    EXPECT_EQ(Eval(fen, 0, -32768, 32767), full);
}

TEST(Evaluate, PullTowardZeroByPly) {
    // At ply 0 the score is s itself; every ply moves it one unit toward
    // zero, and it may cross zero.
    // s, the score at ply 0, is its parts: material, the king square of the
    // side to move, the positional terms and the side-to-move unit. The
    // positions are near level, so that the pull crosses zero.
    const struct {
        const char* what;
        const char* fen;
    } cases[] = {
        {"White to move, initial position", START},
        {"Black to move, initial position",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"},
        {"bishop and knight against rook", "7k/8/7B/4r3/7p/8/5NK1/8 w - - 8 91"},
        {"a pawn each", "8/8/4K3/3P4/8/p7/5k2/8 b - - 5 97"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto board = BoardFromFen(c.fen);
        const bool white = board->WhiteToMove();
        const int s = MaterialBalance(board->whiteMaterial, board->blackMaterial) +
                      (white ? KingSquareTerm<true>(*board) : -KingSquareTerm<false>(*board)) +
                      PositionalEval(*board) + (white ? SIDE_TO_MOVE : -SIDE_TO_MOVE);
        ASSERT_EQ(Eval(c.fen, 0), s);
        for (int ply : {1, 2, 5, 15, 20}) {
            const int pulled = s > 0 ? s - ply : s < 0 ? s + ply : 0;
            EXPECT_EQ(Eval(c.fen, ply), pulled) << "ply " << ply;
        }
    }
}

TEST(Evaluate, CheckCostsTheSideToMove) {
    // The rook on e6 checks the White king; the terms of the sum are
    // computed apart.
    auto checked = BoardFromFen("4k3/8/4r3/8/8/8/3P1P2/4K3 w - - 0 1");
    ASSERT_TRUE(checked->WhiteInCheck());
    const Score rough = Score(MaterialBalance(checked->whiteMaterial, checked->blackMaterial) +
                              KingSquareTerm<true>(*checked));
    EXPECT_EQ(EvaluateSideToMove(*checked),
              rough + PositionalEval(*checked) + IN_CHECK + SIDE_TO_MOVE);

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
