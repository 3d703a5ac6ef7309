// The material curve, the material balance, attacking material and the pawn
// advantage.
#include "eval/material.h"

#include <gtest/gtest.h>

#include "eval/evaluate.h"
#include "evalfixture.h"

using namespace classic;

TEST(MaterialTable, TellingValuesOfTheCurve) {
    const struct {
        int total;
        int scaled;
    } cases[] = {
        {35, -381},  {63, -1},    {64, 11},    {100, 488},   {333, 3284},
        {423, 4230}, {433, 4330}, {500, 4979}, {1073, 8838},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaterialTable[c.total - MATERIAL_TABLE_MIN], c.scaled) << "total " << c.total;
        EXPECT_EQ(ScaledMaterial(c.total), c.scaled) << "total " << c.total;
    }
}

TEST(MaterialTable, IsNegativeExactlyUpToSixtyThreeAndRisesFromThere) {
    for (int m = MATERIAL_TABLE_MIN; m <= MATERIAL_TABLE_MAX; ++m) {
        EXPECT_EQ(ScaledMaterial(m) < 0, m <= 63) << "total " << m;
        if (m > MATERIAL_TABLE_MIN && m <= 433) {
            EXPECT_GT(ScaledMaterial(m), ScaledMaterial(m - 1)) << "total " << m;
        }
    }
}

TEST(MaterialBalance, IsTheDifferenceOfTheScaledTotals) {
    EXPECT_EQ(MaterialBalance(433, 35), 4711);
    EXPECT_EQ(MaterialBalance(35, 433), -4711);
    EXPECT_EQ(MaterialBalance(433, 433), 0);
    EXPECT_EQ(MaterialBalance(125, 35), 1193);  // king and queen against king
}

TEST(MaterialBalance, TotalsBeyondTheTableReadItsEnds) {
    EXPECT_EQ(ScaledMaterial(1205), 8838);
    EXPECT_EQ(ScaledMaterial(30000), 8838);
    EXPECT_EQ(ScaledMaterial(0), -381);
    EXPECT_EQ(ScaledMaterial(-5), -381);
    EXPECT_EQ(MaterialBalance(1385, 55), 8838 - (-109));

    // Fifteen queens, as only the editor (or a FEN) can set them up. With a
    // window far below, the lazy cut returns the rough score itself: the
    // clamped balance plus the centre-table entry of the king on a1 (Black
    // has no attacking material).
    auto board = BoardFromFen("7k/6pp/8/8/8/8/QQQQQQQQ/KQQQQQQQ w - - 0 1");
    ASSERT_EQ(board->whiteMaterial, 1385);
    EvalCounter counter;
    EXPECT_EQ(EvaluateWhiteToMove(counter, *board, 0, -10000, -10000),
              8838 + 109 + TableAt(WHITE_KING_CENTER_TABLE, "a1"));
}

TEST(HasAttackMaterial, NeedsQueenOrTwoRooksAndAMinorPiece) {
    const struct {
        const char* fen;
        bool white;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/2NQK3 w - - 0 1", true},    // queen and knight
        {"4k3/8/8/8/8/8/8/R1B1K2R w - - 0 1", true},  // two rooks and a bishop
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", false},    // queen alone
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", false},   // two rooks alone
        {"4k3/8/8/8/8/8/8/R1N1K3 w - - 0 1", false},  // one rook and a knight
        {"4k3/8/8/8/8/8/PPPPPPPP/1NB1KBN1 w - - 0 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        auto board = BoardFromFen(c.fen);
        EXPECT_EQ(HasAttackMaterial(*board, true), c.white);
        EXPECT_FALSE(HasAttackMaterial(*board, false));
        auto flipped = BoardFromFen(FlipFen(c.fen));
        EXPECT_EQ(HasAttackMaterial(*flipped, false), c.white);
        EXPECT_FALSE(HasAttackMaterial(*flipped, true));
    }
}

TEST(PawnAdvantage, ScalesTheTableByTheWeakerSidesPieces) {
    constexpr int SCALE = PAWN_ADVANTAGE_SCALE;
    const struct {
        const char* fen;
        int expected;
    } cases[] = {
        // 5 pawns against 3, Black's material 35 + 30 + 50 besides its pawns
        // 85.
        {"4k3/ppp4r/8/8/8/8/PPPPP3/4K3 w - - 0 1", PAWN_ADVANTAGE[3][5] * SCALE / 85},
        // Against a lone king (35) the entry counts in full: 1 pawn against 0.
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", PAWN_ADVANTAGE[0][1] * SCALE / 35},
        // 8 against 0 and a queen.
        {"3qk3/8/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", PAWN_ADVANTAGE[0][8] * SCALE / 125},
        // Equal counts earn nothing.
        {"4k3/pp6/8/8/8/8/PP6/4K3 w - - 0 1", 0},
        // More than eight pawns (editor positions) read the last column.
        {"8/pPPPPPPP/P7/P7/7k/8/8/4K3 w - - 0 1", PAWN_ADVANTAGE[1][8] * SCALE / 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        auto board = BoardFromFen(c.fen);
        EXPECT_EQ(PawnAdvantage(*board), c.expected);
        auto flipped = BoardFromFen(FlipFen(c.fen));
        EXPECT_EQ(PawnAdvantage(*flipped), -c.expected);
    }
}

TEST(BishopPair, CountsOnlyExactlyTwoBishops) {
    const struct {
        const char* fen;
        int expected;
    } cases[] = {
        {"2b1kb2/8/8/8/8/8/8/2B1KB2 w - - 0 1", 0},
        {"4kb2/8/8/8/8/8/8/2B1KB2 w - - 0 1", BISHOP_PAIR},
        {"2b1kb2/8/8/8/8/8/8/4KB2 w - - 0 1", -BISHOP_PAIR},
        {"4k3/8/8/8/8/8/8/1BB1KB2 w - - 0 1", 0},  // three bishops earn nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(BishopPairTerm(*BoardFromFen(c.fen)), c.expected);
    }
}
