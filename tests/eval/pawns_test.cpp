// The pawn term, for White and (in the flipped positions) for Black.
#include <gtest/gtest.h>

#include "termtable.h"

TEST(EvalPawn, DoubledIsolatedAndPassedPawns) {
    const TermCase cases[] = {
        // e2 behind e3: table -1, doubled -14, isolated -12; not passed.
        {"doubled rear pawn", "k7/8/8/8/8/4P3/4P3/K7 w - - 0 1", "e2", -27},
        // e3: table 1, isolated -12, passed and unprotected +18 - 8, rank 3
        // earns no base bonus and loses 8 for the pawn itself.
        {"front pawn, passed", "k7/8/8/8/8/4P3/4P3/K7 w - - 0 1", "e3", -9},
        {"front pawn, Black pawn on d5 watches e5", "k7/8/8/3p4/8/4P3/4P3/K7 w - - 0 1", "e3", -11},
        {"front pawn, Black pawn on f7 watches e7", "k7/5p2/8/8/8/4P3/4P3/K7 w - - 0 1", "e3", -11},
        {"a Black pawn behind does not stop it", "k7/8/8/8/8/4P3/3pP3/K7 w - - 0 1", "e3", -9},
        // A knight ahead does not stop the scan; it costs 8 more in the
        // passed-pawn count.
        {"knight ahead of a passed pawn", "k7/8/8/4N3/4P3/8/8/K7 w - - 0 1", "e4", -11},
        {"same pawn without the knight", "k7/8/8/8/4P3/8/8/K7 w - - 0 1", "e4", -3},
        // The king on a8 stands in the pawn's way: -8 for it and -8 for the pawn.
        {"rook pawn", "k7/8/8/8/8/8/P7/K7 w - - 0 1", "a2", -10 - 12 + 18 - 8 - 16},
    };
    ExpectPieceTerms(cases);
}

TEST(EvalPawn, ProtectionAndThePassedPawnBonus) {
    const TermCase cases[] = {
        // d7 protected by c6: +40; base 150 - 8 for itself.
        {"protected passed pawn on the seventh", "k7/3P4/2P5/8/8/8/8/K7 w - - 0 1", "d7", 182},
        {"same with d8 occupied", "k2r4/3P4/2P5/8/8/8/8/K7 w - - 0 1", "d7", 174},
        // Unprotected: isolated -12, +18 - 8, base halved to 75, - 8.
        {"unprotected passed pawn on the seventh", "k7/3P4/8/8/8/8/8/K7 w - - 0 1", "d7", 65},
        // c5 can come up to c6 (S-25 with S-13 empty): protected, +18 only.
        {"a pawn can come to protect it", "k7/3P4/8/2P5/8/8/8/K7 w - - 0 1", "d7", 160},
        {"a pawn beside it protects it", "k7/2PP4/8/8/8/8/8/K7 w - - 0 1", "d7", 160},
        // Both diagonals behind, not passed: +5; the d5 pawn blocks it.
        {"protected twice, blocked", "k7/8/8/3p4/3P4/2P1P3/8/K7 w - - 0 1", "d4", 7 + 5},
        {"protected once, blocked", "k7/8/8/3p4/3P4/2P5/8/K7 w - - 0 1", "d4", 7 + 3},
        // Protected twice and passed: +45; rank 4 has no base bonus.
        {"protected twice, passed", "k7/8/8/8/3P4/2P1P3/8/K7 w - - 0 1", "d4", 7 + 45 - 8},
    };
    ExpectPieceTerms(cases);
}

TEST(EvalPawn, BishopsAndForksAhead) {
    const TermCase cases[] = {
        // Pieces beside the file do not stop a passed pawn: +45, fork +30.
        {"fork of a knight and a bishop", "k7/8/8/2n1b3/3P4/2P1P3/8/K7 w - - 0 1", "d4",
         7 + 45 + 30 - 8},
        {"own bishop ahead", "k7/8/8/2B5/3P4/8/8/K7 w - - 0 1", "d4", 7 - 12 + 18 - 8 + 2 - 8},
        {"no fork with a pawn on one side", "k7/8/8/2n1p3/3P4/8/8/K7 w - - 0 1", "d4", 7 - 12},
    };
    ExpectPieceTerms(cases);
}

TEST(EvalPawn, SixthRankPattern) {
    const TermCase cases[] = {
        // Passed e6: isolated -12, +18 - 8, base 75 halved to 37, - 8; the
        // king on f8 with the queen on g6: 15 + 5 + 5 + 50.
        {"queen beside, king two ahead to the right", "5k2/8/4P1Q1/8/8/8/8/K7 w - - 0 1", "e6",
         -12 + 18 - 8 + 29 + 75},
        {"same with a Black pawn on h7", "5k2/7p/4P1Q1/8/8/8/8/K7 w - - 0 1", "e6",
         -12 + 18 - 8 + 29 + 20},
        {"same with a Black pawn on f7", "5k2/5p2/4P1Q1/8/8/8/8/K7 w - - 0 1", "e6", -12 + 10 + 15},
        // g6, rook on a1, king h8: 15 + 5 + 3 (h-file edge).
        {"king in the corner ahead", "7k/8/6P1/8/8/8/8/R5K1 w - - 0 1", "g6",
         -12 + 18 - 8 + 29 + 23},
        {"same without a rook or queen", "7k/8/6P1/8/8/8/8/6K1 w - - 0 1", "g6",
         -12 + 18 - 8 + 29 + 15},
        // b6 with the king on a8: the branch toward the a-file, 5 + 3.
        {"king ahead to the left at the edge", "k7/8/1P6/8/8/8/8/6KR w - - 0 1", "b6",
         -12 + 18 - 8 + 29 + 8},
        {"same without a rook or queen", "k7/8/1P6/8/8/8/8/6K1 w - - 0 1", "b6", -12 + 18 - 8 + 29},
        // d6 with the king on c8 and a queen on b6: 5 + 5 + 50.
        {"queen on the left, king ahead to the left", "2k5/8/1Q1P4/8/8/8/8/K7 w - - 0 1", "d6",
         -12 + 18 - 8 + 29 + 60},
        {"king two files to the right", "6k1/8/4P3/8/8/8/8/K7 w - - 0 1", "e6",
         -12 + 18 - 8 + 29 + 5},
        {"king two files to the left", "2k5/8/4P3/8/8/8/8/K7 w - - 0 1", "e6",
         -12 + 18 - 8 + 29 + 5},
        {"not passed on the sixth: +10", "4k3/4p3/4P3/8/8/8/8/K7 w - - 0 1", "e6", -12 + 10},
    };
    ExpectPieceTerms(cases);
}
