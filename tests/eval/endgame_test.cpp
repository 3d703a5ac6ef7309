// The mating evaluator and the rule that selects it.
#include "eval/endgame.h"

#include <gtest/gtest.h>

#include "eval/evaluate.h"
#include "eval/material.h"
#include "evalfixture.h"

using namespace classic;

namespace {

// Uses a fresh counter and a wide window, so that the bounds do not come into play for the scores
// expected below.
Score Endgame(const std::string& fen, int ply = 0) {
    auto board = BoardFromFen(fen);
    EvalCounter counter;
    return EndgameEval(counter, *board, ply, -32000, 32000);
}

}  // namespace

TEST(EndgameEval, DrivesTheBareKingToTheCorner) {
    // The material balance of each position is added to what the case
    // lists: the bonus, the bare king's corner entry, the kings' squared
    // distance and the stronger rooks' and queens' squared distances.
    const int D = HEAVY_DISTANCE_DIVISOR;
    auto corner = [](const char* square) { return TableAt(CORNER_TABLE, square); };
    struct {
        const char* what;
        const char* fen;
        int expected;  // besides the material balance
    } cases[] = {
        // Kings e1-e8 (49), the queen on d1 50 from e8.
        {"king and queen against king", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1",
         MATING_BONUS + corner("e8") - 49 - 50 / D},
        {"king and rook against king", "k7/8/8/8/8/2K5/8/R7 b - - 0 1",
         MATING_BONUS + corner("a8") - 29 - 49 / D},
        {"Black is the stronger side", "7r/8/5k2/8/7K/8/8/8 w - - 0 1",
         -MATING_BONUS - corner("h4") + 8 + 16 / D},
        // Both heavy pieces count.
        {"rook and queen", "4k3/8/8/8/8/8/8/R2QK3 w - - 0 1",
         MATING_BONUS + corner("e8") - 49 - (65 + 50) / D},
        // The knight adds material but nothing to the distances.
        {"a knight plays no part in the distances", "4k3/8/8/8/8/8/8/2NQK3 w - - 0 1",
         MATING_BONUS + corner("e8") - 49 - 50 / D},
        {"nor do pawns", "4k3/8/8/8/8/8/P7/3QK3 w - - 0 1",
         MATING_BONUS + corner("e8") - 49 - 50 / D},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto board = BoardFromFen(c.fen);
        c.expected += MaterialBalance(board->whiteMaterial, board->blackMaterial);
        EXPECT_EQ(Endgame(c.fen), c.expected);
        EXPECT_EQ(Endgame(c.fen, 7), c.expected) << "no pull toward zero by ply";
        EXPECT_EQ(Endgame(FlipFen(c.fen)), -c.expected) << "mirrored";
    }
}

TEST(EndgameEval, DrawsBeforeMateAndStalemate) {
    // A mate on the hundredth ply without progress is a draw here.
    EXPECT_EQ(Endgame("R5k1/8/6K1/8/8/8/8/8 b - - 100 1", 3), 0);
    // The same mated position with the clock at 0 scores as a win for White, so the 0 above comes
    // from the clock alone.
    EXPECT_EQ(Endgame("R5k1/8/6K1/8/8/8/8/8 b - - 0 1", 3), 29970);
    EXPECT_EQ(Endgame(FlipFen("R5k1/8/6K1/8/8/8/8/8 b - - 0 1"), 3), -29970);
    // White is a queen up, yet the score is 0: Black is not in check and the queen covers a7, b7
    // and b8.
    EXPECT_EQ(Endgame("k7/8/1Q6/8/8/8/8/K7 b - - 0 1"), 0);  // stalemate
    EXPECT_EQ(Endgame("k7/8/8/8/8/8/8/K7 w - - 0 1"), 0);    // bare kings
}

// The three positions leave the evaluator by different ways, an ordinary score, a mate and a clock
// draw, and each must count exactly once.
TEST(EndgameEval, RaisesTheCounterOnEveryCall) {
    EvalCounter counter;
    for (const char* fen : {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "R5k1/8/6K1/8/8/8/8/8 b - - 0 1",
                            "R5k1/8/6K1/8/8/8/8/8 b - - 100 1"}) {
        auto board = BoardFromFen(fen);
        const uint32_t before = counter.evaluatedCount;
        EndgameEval(counter, *board, 0, 0, 0);
        EXPECT_EQ(counter.evaluatedCount, before + 1) << fen;
    }
}

// One side must have nothing but its king and the other at least one rook or queen. Further pieces
// of the stronger side do no harm, but a single pawn beside the weaker king rules the evaluator
// out. The side to move does not matter.
TEST(UseEndgameEval, BareKingAgainstRookOrQueen) {
    const struct {
        const char* fen;
        bool use;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", true},     {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", true},
        {"4k3/8/8/8/8/8/PPP5/RN2K3 w - - 0 1", true},  // anything besides the rook
        {"4k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", false},   // minor pieces only
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", false},     // a pawn only
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", false},      // bare kings
        {"4k2n/8/8/8/8/8/8/R3K3 w - - 0 1", false},    // neither king is bare
        {"4k3/7p/8/8/8/8/8/3QK3 w - - 0 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(UseEndgameEval(*BoardFromFen(c.fen)), c.use);
        EXPECT_EQ(UseEndgameEval(*BoardFromFen(FlipFen(c.fen))), c.use) << "mirrored";
    }
}

TEST(CornerBonus, CornersEdgesAndCentre) {
    EXPECT_EQ(CornerBonus(Sq("a1")), 100);
    EXPECT_EQ(CornerBonus(Sq("h8")), 100);
    EXPECT_EQ(CornerBonus(Sq("e8")), 50);
    EXPECT_EQ(CornerBonus(Sq("b7")), 70);
    EXPECT_EQ(CornerBonus(Sq("c6")), 15);
    EXPECT_EQ(CornerBonus(Sq("d4")), 0);
    EXPECT_EQ(CornerBonus(Sq("e5")), 0);
    for (int o = OFFSET_A1; o <= OFFSET_H8; ++o) {
        // The offsets from a1 to h8 also run through border squares, which have no bonus to
        // compare.
        if (!IsPlayingSquare(o)) continue;
        // The mirrored scores expected of EndgameEval rely on this symmetry.
        EXPECT_EQ(CornerBonus(o), CornerBonus(MirrorSquare(o))) << "top to bottom";
        EXPECT_EQ(CornerBonus(o), CornerBonus(OffsetOf(7 - FileOf(o), RankOf(o)))) << "sides";
    }
}
