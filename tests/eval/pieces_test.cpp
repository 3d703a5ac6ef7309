// Knight, bishop, rook and queen terms and the king-zone test, for White and
// (in the flipped positions) for Black.
#include "eval/pieces.h"

#include <gtest/gtest.h>

#include "termtable.h"

TEST(KingZoneHit, SquaresBesideAndAheadOfTheKingUnlessDefendedEnemyPieces) {
    const struct {
        const char* what;
        const char* fen;
        const char* square;
        bool hit;
    } cases[] = {
        {"empty square below-left of the king", "6k1/8/8/8/8/8/8/K7 w - - 0 1", "f7", true},
        {"empty square below the king", "6k1/8/8/8/8/8/8/K7 w - - 0 1", "g7", true},
        {"empty square below-right of the king", "6k1/8/8/8/8/8/8/K7 w - - 0 1", "h7", true},
        {"empty square beside the king", "6k1/8/8/8/8/8/8/K7 w - - 0 1", "f8", true},
        {"empty square on the king's other side", "6k1/8/8/8/8/8/8/K7 w - - 0 1", "h8", true},
        {"two files away", "6k1/8/8/8/8/8/8/K7 w - - 0 1", "e7", false},
        {"the king's own square", "6k1/8/8/8/8/8/8/K7 w - - 0 1", "g8", false},
        {"a square ahead of the king is not in its zone", "8/8/8/8/8/8/6k1/K7 w - - 0 1", "g3",
         false},
        {"Black pawn defended by a pawn", "8/4pk2/5p2/8/8/8/8/K7 w - - 0 1", "f6", false},
        {"Black pawn undefended", "8/5k2/5p2/8/8/8/8/K7 w - - 0 1", "f6", true},
        {"White piece where a Black pawn defends", "8/4pk2/5N2/8/8/8/8/K7 w - - 0 1", "f6", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " | " + c.fen);
        auto board = BoardFromFen(c.fen);
        EXPECT_EQ(KingZoneHit<true>(*board, Sq(c.square)), c.hit) << "White";
        auto flipped = BoardFromFen(FlipFen(c.fen));
        EXPECT_EQ(KingZoneHit<false>(*flipped, MirrorSquare(Sq(c.square))), c.hit) << "Black";
    }
}

TEST(KingZoneHit, BorderSquaresNeverHit) {
    // The border square just right of h7 has the Black king on h8 on its
    // ahead-left diagonal; it is still no hit.
    auto board = BoardFromFen("7k/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(KingZoneHit<true>(*board, Sq("h7") + 1));
    auto flipped = BoardFromFen(FlipFen("7k/8/8/8/8/8/8/K7 w - - 0 1"));
    EXPECT_FALSE(KingZoneHit<false>(*flipped, Sq("h2") + 1));
}

TEST(EvalKnight, ForksTheKingZoneAndTheTable) {
    const TermCase cases[] = {
        // d5 (table 10), the king on c7 two away (+8); the king and the queen
        // on knight targets (+413); b6 lies in the king's zone (+5).
        {"fork of king and queen", "8/2k1q3/8/3N4/8/8/8/K7 b - - 0 1", "d5", 10 + 8 + 413 + 5},
        {"fork of king and rook", "8/2k1r3/8/3N4/8/8/8/K7 b - - 0 1", "d5", 10 + 8 + 133 + 5},
        {"fork of two rooks", "7k/4r3/8/3N4/8/2r5/8/K7 w - - 0 1", "d5", 10 + 133},
        {"fork of two queens", "7k/4q3/8/3N4/8/2q5/8/7K w - - 0 1", "d5", 10 + 413},
        {"a rook and a minor piece are no fork", "7k/4r3/8/3N4/8/2b5/8/K7 w - - 0 1", "d5", 10},
        // e4 (7), king e7 three away (+8): f6 hits, d6 is a pawn defended
        // from c7 and does not.
        {"defended pawn next to the king", "8/2p1k3/3p4/8/4N3/8/8/K7 w - - 0 1", "e4", 7 + 8 + 5},
        {"undefended pawn next to the king", "8/4k3/3p4/8/4N3/8/8/K7 w - - 0 1", "e4", 7 + 8 + 10},
        {"own piece next to the king", "8/2p1k3/3B4/8/4N3/8/8/K7 b - - 0 1", "e4", 7 + 8 + 10},
        {"corner knight far away", "7k/8/8/8/8/8/8/N6K w - - 0 1", "a1", -10},
    };
    ExpectPieceTerms(cases);
}

TEST(EvalBishop, BlockedMobilityXraysAndHomeSquare) {
    const TermCase cases[] = {
        // f1 (-6) boxed in by e2, g2 and the edge: -20, no mobility.
        {"blocked on f1", "k7/8/8/8/8/8/4P1P1/K4B2 w - - 0 1", "f1", -6 - 20},
        {"blocked on f1 with e3 occupied", "k7/8/8/8/8/4n3/4P1P1/K4B2 w - - 0 1", "f1",
         -6 - 20 - 20},
        {"blocked on f1 with d3 occupied", "k7/8/8/8/8/3n4/4P1P1/K4B2 w - - 0 1", "f1",
         -6 - 20 - 7},
        // b2 (5): mobility a3, c3, d4, e5, c1; through the knight on f6 to
        // the king on h8: +12.
        {"x-ray through a knight to the king", "7k/8/5n2/8/8/8/1B6/K7 w - - 0 1", "b2", 5 + 5 + 12},
        // d2 (2): six safe squares; through the rook on f4 to the queen: +8.
        {"x-ray through a rook to the queen", "k7/8/7q/8/5r2/8/3B4/K7 w - - 0 1", "d2", 2 + 6 + 8},
        {"x-ray through a queen to a rook", "k7/8/7r/8/5q2/8/3B4/K7 w - - 0 1", "d2", 2 + 6 + 3},
        {"a bishop is no x-ray screen", "k7/8/7q/8/5b2/8/3B4/K7 w - - 0 1", "d2", 2 + 6},
        // c1 (-6) reaches b2, a3 and d2 to h6; the pawn on d4 watches e3.
        {"open diagonals", "k7/8/8/8/8/8/8/K1B5 w - - 0 1", "c1", -6 + 7},
        {"a square watched by a Black pawn", "k7/8/8/8/3p4/8/8/K1B5 w - - 0 1", "c1", -6 + 6},
        // b2 (5): the long diagonal stops on the undefended g7 pawn beside
        // the king (+6); f6, watched by that pawn, is no safe square.
        {"forward ray into the king zone", "7k/6p1/8/8/8/8/1B6/K7 w - - 0 1", "b2", 5 + 5 + 6},
        // e3 (0): ten safe squares, the king two away (+5). The backward ray
        // stops on c1, which is in the king's zone, but earns nothing.
        {"backward rays do not look for the zone", "K7/8/8/8/8/4B3/2k5/2N5 w - - 0 1", "e3",
         10 + 5},
    };
    ExpectPieceTerms(cases);
}

TEST(EvalRook, FilesRanksSupportAndPins) {
    const TermCase cases[] = {
        {"open file up to the seventh", "k7/8/8/8/8/8/7K/4R3 w - - 0 1", "e1", 3},
        {"file walk ends on a Black pawn", "k7/8/4p3/8/8/8/7K/4R3 w - - 0 1", "e1", 2 + 6},
        {"file walk ends on its own pawn", "k7/8/4P3/8/8/8/7K/4R3 w - - 0 1", "e1", 2},
        // An open file to the seventh earns the same for both colours, on
        // every file.
        {"open a-file to the seventh", "7k/8/8/8/8/8/8/R6K w - - 0 1", "a1", 3},
        // e7 occupied: rank-7 value and no +6; the pawn beside the king is a
        // forward hit (+7).
        {"walk ends on the seventh, next to the king", "4k3/4p3/8/8/8/8/7K/4R3 w - - 0 1", "e1",
         3 + 7},
        {"on the seventh rank", "7k/3R4/8/8/8/8/8/K7 w - - 0 1", "d7", 12},
        {"on the seventh, rank ray into the zone", "6k1/3R3p/8/8/8/8/8/K7 w - - 0 1", "d7", 12 + 7},
        {"on the eighth rank", "3R4/8/8/8/8/8/8/K6k w - - 0 1", "d8", 13},
        // On the seventh or eighth rank only the file walk, the forward attack
        // and the support are skipped; the later steps still count. a7: the
        // rank ray stops on its own knight on b7, beside the king on a8 (+7);
        // +12; shut in on its rank by the edge and the knight, a8 not its own
        // (-5); the king one away (+10).
        {"on the seventh, shut in and next to the king", "k7/RN6/8/8/8/8/8/7K b - - 0 1", "a7",
         7 + 12 - 5 + 10},
        // d8: +13; the line behind it meets the bishop on d5 and then the
        // king on d3 (+13).
        {"on the eighth, pinning down the file", "3R4/8/8/3b4/8/3k4/8/K7 w - - 0 1", "d8", 13 + 13},
        {"doubled on a file, the front rook", "k7/8/8/8/8/4R3/7K/4R3 w - - 0 1", "e3", 3 + 4},
        {"doubled on a file, the rear rook", "k7/8/8/8/8/4R3/7K/4R3 w - - 0 1", "e1", 1 + 6},
        {"a rook to its left", "7k/8/8/8/8/8/6K1/R3R3 w - - 0 1", "e1", 3 + 2},
        {"the rook on the left", "7k/8/8/8/8/8/6K1/R3R3 w - - 0 1", "a1", 3},
        {"pin of a knight against the king", "4k3/8/8/4n3/8/8/7K/4R3 w - - 0 1", "e1", 2 + 6 + 13},
        {"pin of a knight against the queen", "k3q3/8/8/4n3/8/8/7K/4R3 w - - 0 1", "e1", 2 + 6 + 9},
        {"pin along the rank", "7K/8/8/8/8/8/8/R2b2k1 b - - 0 1", "a1", 3 + 13},
        // The rook on a1 of the initial position is shut in on all four
        // sides; with a2 empty only on both sides of its rank, and its file
        // walk ends on the a7 pawn (rank 7: +3, no +6).
        {"shut in on four sides", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "a1",
         -15},
        {"shut in on its rank", "rnbqkbnr/pppppppp/8/8/8/8/1PPPPPPP/RNBQKBNR w KQkq - 0 1", "a1",
         3 - 5},
        {"close to the enemy king", "8/8/8/8/8/2k5/8/R3K3 b - - 0 1", "a1", 3 + 10},
    };
    ExpectPieceTerms(cases);
}

TEST(EvalQueen, TableKingDistanceAndForwardRays) {
    const TermCase cases[] = {
        {"two squares from the king", "8/8/5k2/8/3Q4/8/8/K7 b - - 0 1", "d4", 1 + 13},
        // d5 next to the king on e6; the rank ray stops on the undefended
        // pawn below the king.
        {"next to the king", "8/8/4k3/3Qp3/8/8/8/K7 b - - 0 1", "d5", 1 + 18 + 9},
        {"rank ray meets an undefended pawn beside the king", "8/8/6k1/1Q3p2/8/8/8/K7 w - - 0 1",
         "b5", -1 + 9},
        {"same pawn defended by a pawn", "8/8/4p1k1/1Q3p2/8/8/8/K7 w - - 0 1", "b5", -1},
        {"two squares, rank 1", "8/8/8/8/8/8/1k6/3Q3K w - - 0 1", "d1", -2 + 13},
        // The ray back toward the king stops on c1, in the king's zone.
        {"backward rays are not examined", "K7/8/8/8/8/4Q3/8/1kN5 w - - 0 1", "e3", 0},
        {"corner", "6k1/8/8/8/8/8/8/Q6K w - - 0 1", "a1", -14},
    };
    ExpectPieceTerms(cases);
}
