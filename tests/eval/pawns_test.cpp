// The pawn term, for White and (in the flipped positions) for Black.
#include <gtest/gtest.h>

#include "termtable.h"

using namespace classic;

namespace {

int At(const char* square) { return TableAt(PAWN_TABLE, square); }

// A passed pawn with no pawn beside it, behind it or able to come up: it is
// isolated, unprotected and alone.
constexpr int LONE_PASSER = ISOLATED_PAWN + PASSED_UNPROTECTED + PASSED_ALONE;

// The passed bonus of an unprotected pawn on its sixth and seventh ranks
// (0-based 5 and 6) with nothing ahead: halved, less its own square.
constexpr int LONE_ON_SIXTH = PASSED_RANK[5] / 2 + PASSED_OCCUPIED;
constexpr int LONE_ON_SEVENTH = PASSED_RANK[6] / 2 + PASSED_OCCUPIED;

}  // namespace

TEST(EvalPawn, DoubledIsolatedAndPassedPawns) {
    const TermCase cases[] = {
        // e2 behind e3: doubled and isolated; not passed.
        {"doubled rear pawn", "k7/8/8/8/8/4P3/4P3/K7 w - - 0 1", "e2",
         At("e2") + DOUBLED_PAWN + ISOLATED_PAWN},
        // e3: passed, isolated and unprotected; rank 3 earns no base bonus
        // and loses the pawn's own square.
        {"front pawn, passed", "k7/8/8/8/8/4P3/4P3/K7 w - - 0 1", "e3",
         At("e3") + LONE_PASSER + PASSED_OCCUPIED},
        {"front pawn, Black pawn on d5 watches e5", "k7/8/8/3p4/8/4P3/4P3/K7 w - - 0 1", "e3",
         At("e3") + ISOLATED_PAWN},
        {"front pawn, Black pawn on f7 watches e7", "k7/5p2/8/8/8/4P3/4P3/K7 w - - 0 1", "e3",
         At("e3") + ISOLATED_PAWN},
        {"a Black pawn behind does not stop it", "k7/8/8/8/8/4P3/3pP3/K7 w - - 0 1", "e3",
         At("e3") + LONE_PASSER + PASSED_OCCUPIED},
        // A knight ahead does not stop the scan; it costs one more occupied
        // square in the passed-pawn count.
        {"knight ahead of a passed pawn", "k7/8/8/4N3/4P3/8/8/K7 w - - 0 1", "e4",
         At("e4") + LONE_PASSER + 2 * PASSED_OCCUPIED},
        {"same pawn without the knight", "k7/8/8/8/4P3/8/8/K7 w - - 0 1", "e4",
         At("e4") + LONE_PASSER + PASSED_OCCUPIED},
        // The king on a8 stands in the pawn's way: one occupied square for it
        // and one for the pawn.
        {"rook pawn", "k7/8/8/8/8/8/P7/K7 w - - 0 1", "a2",
         At("a2") + ROOK_PAWN + LONE_PASSER + 2 * PASSED_OCCUPIED},
    };
    ExpectPieceTerms(cases);
}

TEST(EvalPawn, ProtectionAndThePassedPawnBonus) {
    const TermCase cases[] = {
        // d7 protected by c6: the full base, less its own square.
        {"protected passed pawn on the seventh", "k7/3P4/2P5/8/8/8/8/K7 w - - 0 1", "d7",
         At("d7") + PASSED_PROTECTED_ONCE + PASSED_RANK[6] + PASSED_OCCUPIED},
        {"same with d8 occupied", "k2r4/3P4/2P5/8/8/8/8/K7 w - - 0 1", "d7",
         At("d7") + PASSED_PROTECTED_ONCE + PASSED_RANK[6] + 2 * PASSED_OCCUPIED},
        // Unprotected: isolated, alone, the base halved.
        {"unprotected passed pawn on the seventh", "k7/3P4/8/8/8/8/8/K7 w - - 0 1", "d7",
         At("d7") + LONE_PASSER + LONE_ON_SEVENTH},
        // c5 can come up to c6 (with c6 empty): it counts as protected.
        {"a pawn can come to protect it", "k7/3P4/8/2P5/8/8/8/K7 w - - 0 1", "d7",
         At("d7") + PASSED_UNPROTECTED + PASSED_RANK[6] + PASSED_OCCUPIED},
        {"a pawn beside it protects it", "k7/2PP4/8/8/8/8/8/K7 w - - 0 1", "d7",
         At("d7") + PASSED_UNPROTECTED + PASSED_RANK[6] + PASSED_OCCUPIED},
        // Both diagonals behind, not passed; the d5 pawn blocks it.
        {"protected twice, blocked", "k7/8/8/3p4/3P4/2P1P3/8/K7 w - - 0 1", "d4",
         At("d4") + PROTECTED_TWICE},
        {"protected once, blocked", "k7/8/8/3p4/3P4/2P5/8/K7 w - - 0 1", "d4",
         At("d4") + PROTECTED_ONCE},
        // Protected twice and passed; rank 4 has no base bonus.
        {"protected twice, passed", "k7/8/8/8/3P4/2P1P3/8/K7 w - - 0 1", "d4",
         At("d4") + PASSED_PROTECTED_TWICE + PASSED_OCCUPIED},
    };
    ExpectPieceTerms(cases);
}

TEST(EvalPawn, BishopsAndForksAhead) {
    const TermCase cases[] = {
        // Pieces beside the file do not stop a passed pawn.
        {"fork of a knight and a bishop", "k7/8/8/2n1b3/3P4/2P1P3/8/K7 w - - 0 1", "d4",
         At("d4") + PASSED_PROTECTED_TWICE + PAWN_FORK + PASSED_OCCUPIED},
        {"own bishop ahead", "k7/8/8/2B5/3P4/8/8/K7 w - - 0 1", "d4",
         At("d4") + LONE_PASSER + BISHOP_AHEAD + PASSED_OCCUPIED},
        {"no fork with a pawn on one side", "k7/8/8/2n1p3/3P4/8/8/K7 w - - 0 1", "d4",
         At("d4") + ISOLATED_PAWN},
    };
    ExpectPieceTerms(cases);
}

TEST(EvalPawn, SixthRankPattern) {
    constexpr int PASSER = LONE_PASSER + LONE_ON_SIXTH;
    const TermCase cases[] = {
        // Passed e6, the king on f8 with the queen on g6: the whole pattern.
        {"queen beside, king two ahead to the right", "5k2/8/4P1Q1/8/8/8/8/K7 w - - 0 1", "e6",
         At("e6") + PASSER + SIXTH_KING_TOWARD_H + SIXTH_HEAVY + SIXTH_OPEN + SIXTH_QUEEN},
        {"same with a Black pawn on h7", "5k2/7p/4P1Q1/8/8/8/8/K7 w - - 0 1", "e6",
         At("e6") + PASSER + SIXTH_KING_TOWARD_H + SIXTH_HEAVY},
        {"same with a Black pawn on f7", "5k2/5p2/4P1Q1/8/8/8/8/K7 w - - 0 1", "e6",
         At("e6") + ISOLATED_PAWN + SIXTH_RANK_UNPASSED + SIXTH_KING_TOWARD_H},
        // g6, rook on a1, king h8: the h-file edge.
        {"king in the corner ahead", "7k/8/6P1/8/8/8/8/R5K1 w - - 0 1", "g6",
         At("g6") + PASSER + SIXTH_KING_TOWARD_H + SIXTH_HEAVY + SIXTH_EDGE},
        {"same without a rook or queen", "7k/8/6P1/8/8/8/8/6K1 w - - 0 1", "g6",
         At("g6") + PASSER + SIXTH_KING_TOWARD_H},
        // b6 with the king on a8: the branch toward the a-file, at its edge.
        {"king ahead to the left at the edge", "k7/8/1P6/8/8/8/8/6KR w - - 0 1", "b6",
         At("b6") + PASSER + SIXTH_HEAVY + SIXTH_EDGE},
        {"same without a rook or queen", "k7/8/1P6/8/8/8/8/6K1 w - - 0 1", "b6", At("b6") + PASSER},
        // d6 with the king on c8 and a queen on b6.
        {"queen on the left, king ahead to the left", "2k5/8/1Q1P4/8/8/8/8/K7 w - - 0 1", "d6",
         At("d6") + PASSER + SIXTH_HEAVY + SIXTH_OPEN + SIXTH_QUEEN},
        {"king two files to the right", "6k1/8/4P3/8/8/8/8/K7 w - - 0 1", "e6",
         At("e6") + PASSER + SIXTH_KING_TWO_FILES},
        {"king two files to the left", "2k5/8/4P3/8/8/8/8/K7 w - - 0 1", "e6",
         At("e6") + PASSER + SIXTH_KING_TWO_FILES},
        {"not passed on the sixth", "4k3/4p3/4P3/8/8/8/8/K7 w - - 0 1", "e6",
         At("e6") + ISOLATED_PAWN + SIXTH_RANK_UNPASSED},
    };
    ExpectPieceTerms(cases);
}
