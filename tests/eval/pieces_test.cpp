// Knight, bishop, rook and queen terms and the king-zone test, for White and
// (in the flipped positions) for Black.
#include "eval/pieces.h"

#include <gtest/gtest.h>

#include "termtable.h"

using namespace classic;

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
    const int D5 = TableAt(KNIGHT_TABLE, "d5"), E4 = TableAt(KNIGHT_TABLE, "e4");
    const TermCase cases[] = {
        // d5, the king on c7 two away; the king and the queen on knight
        // targets; b6 lies in the king's zone.
        {"fork of king and queen", "8/2k1q3/8/3N4/8/8/8/K7 b - - 0 1", "d5",
         D5 + KNIGHT_NEAR_KING + KNIGHT_QUEEN_FORK + KNIGHT_ZONE},
        {"fork of king and rook", "8/2k1r3/8/3N4/8/8/8/K7 b - - 0 1", "d5",
         D5 + KNIGHT_NEAR_KING + KNIGHT_FORK + KNIGHT_ZONE},
        {"fork of two rooks", "7k/4r3/8/3N4/8/2r5/8/K7 w - - 0 1", "d5", D5 + KNIGHT_FORK},
        {"fork of two queens", "7k/4q3/8/3N4/8/2q5/8/7K w - - 0 1", "d5", D5 + KNIGHT_QUEEN_FORK},
        {"a rook and a minor piece are no fork", "7k/4r3/8/3N4/8/2b5/8/K7 w - - 0 1", "d5", D5},
        // e4, king e7 three away: f6 hits, d6 is a pawn defended from c7 and
        // does not.
        {"defended pawn next to the king", "8/2p1k3/3p4/8/4N3/8/8/K7 w - - 0 1", "e4",
         E4 + KNIGHT_NEAR_KING + KNIGHT_ZONE},
        {"undefended pawn next to the king", "8/4k3/3p4/8/4N3/8/8/K7 w - - 0 1", "e4",
         E4 + KNIGHT_NEAR_KING + 2 * KNIGHT_ZONE},
        {"own piece next to the king", "8/2p1k3/3B4/8/4N3/8/8/K7 b - - 0 1", "e4",
         E4 + KNIGHT_NEAR_KING + 2 * KNIGHT_ZONE},
        {"corner knight far away", "7k/8/8/8/8/8/8/N6K w - - 0 1", "a1",
         TableAt(KNIGHT_TABLE, "a1")},
    };
    ExpectPieceTerms(cases);
}

TEST(EvalBishop, BlockedMobilityXraysAndHomeSquare) {
    const int F1 = TableAt(BISHOP_TABLE, "f1"), B2 = TableAt(BISHOP_TABLE, "b2");
    const int D2 = TableAt(BISHOP_TABLE, "d2"), C1 = TableAt(BISHOP_TABLE, "c1");
    const int E3 = TableAt(BISHOP_TABLE, "e3");
    constexpr int M = BISHOP_MOBILITY;
    const TermCase cases[] = {
        // f1 boxed in by e2, g2 and the edge: blocked, no mobility.
        {"blocked on f1", "k7/8/8/8/8/8/4P1P1/K4B2 w - - 0 1", "f1", F1 + BISHOP_BLOCKED},
        {"blocked on f1 with e3 occupied", "k7/8/8/8/8/4n3/4P1P1/K4B2 w - - 0 1", "f1",
         F1 + BISHOP_BLOCKED + BISHOP_HOME_BEHIND_PAWN},
        {"blocked on f1 with d3 occupied", "k7/8/8/8/8/3n4/4P1P1/K4B2 w - - 0 1", "f1",
         F1 + BISHOP_BLOCKED + BISHOP_HOME_HEMMED},
        // b2: mobility a3, c3, d4, e5, c1; through the knight on f6 to the
        // king on h8.
        {"x-ray through a knight to the king", "7k/8/5n2/8/8/8/1B6/K7 w - - 0 1", "b2",
         B2 + 5 * M + BISHOP_XRAY_KING},
        // d2: six safe squares; through the rook on f4 to the queen.
        {"x-ray through a rook to the queen", "k7/8/7q/8/5r2/8/3B4/K7 w - - 0 1", "d2",
         D2 + 6 * M + BISHOP_XRAY_QUEEN},
        {"x-ray through a queen to a rook", "k7/8/7r/8/5q2/8/3B4/K7 w - - 0 1", "d2",
         D2 + 6 * M + BISHOP_XRAY_ROOK},
        {"a bishop is no x-ray screen", "k7/8/7q/8/5b2/8/3B4/K7 w - - 0 1", "d2", D2 + 6 * M},
        // c1 reaches b2, a3 and d2 to h6; the pawn on d4 watches e3.
        {"open diagonals", "k7/8/8/8/8/8/8/K1B5 w - - 0 1", "c1", C1 + 7 * M},
        {"a square watched by a Black pawn", "k7/8/8/8/3p4/8/8/K1B5 w - - 0 1", "c1", C1 + 6 * M},
        // b2: the long diagonal stops on the undefended g7 pawn beside the
        // king; f6, watched by that pawn, is no safe square.
        {"forward ray into the king zone", "7k/6p1/8/8/8/8/1B6/K7 w - - 0 1", "b2",
         B2 + 5 * M + BISHOP_ZONE},
        // e3: ten safe squares, the king two away. The backward ray stops on
        // c1, which is in the king's zone, but earns nothing.
        {"backward rays do not look for the zone", "K7/8/8/8/8/4B3/2k5/2N5 w - - 0 1", "e3",
         E3 + 10 * M + BISHOP_NEAR_KING},
    };
    ExpectPieceTerms(cases);
}

TEST(EvalRook, FilesRanksSupportAndPins) {
    // The forward file's share by the rank (1..8) where its walk ends: half
    // the ranks above the first, rounded down.
    auto walk = [](int rank) { return (rank - 1) / 2; };
    const int TO_7 = walk(7), TO_6 = walk(6), TO_5 = walk(5), TO_3 = walk(3);
    const TermCase cases[] = {
        {"open file up to the seventh", "k7/8/8/8/8/8/7K/4R3 w - - 0 1", "e1", TO_7},
        {"file walk ends on a Black pawn", "k7/8/4p3/8/8/8/7K/4R3 w - - 0 1", "e1",
         TO_6 + ROOK_FILE_NOT_OWN_PAWN},
        {"file walk ends on its own pawn", "k7/8/4P3/8/8/8/7K/4R3 w - - 0 1", "e1", TO_6},
        // An open file to the seventh earns the same for both colours, on
        // every file.
        {"open a-file to the seventh", "7k/8/8/8/8/8/8/R6K w - - 0 1", "a1", TO_7},
        // e7 occupied: rank-7 share and no bonus for the stop; the pawn beside
        // the king is a forward hit.
        {"walk ends on the seventh, next to the king", "4k3/4p3/8/8/8/8/7K/4R3 w - - 0 1", "e1",
         TO_7 + ROOK_FILE_ZONE},
        {"on the seventh rank", "7k/3R4/8/8/8/8/8/K7 w - - 0 1", "d7", ROOK_SEVENTH},
        {"on the seventh, rank ray into the zone", "6k1/3R3p/8/8/8/8/8/K7 w - - 0 1", "d7",
         ROOK_SEVENTH + ROOK_RANK_ZONE},
        {"on the eighth rank", "3R4/8/8/8/8/8/8/K6k w - - 0 1", "d8", ROOK_EIGHTH},
        // On the seventh or eighth rank only the file walk, the forward attack
        // and the support are skipped; the later steps still count. a7: the
        // rank ray stops on its own knight on b7, beside the king on a8; on
        // the seventh; shut in on its rank by the edge and the knight, a8 not
        // its own; the king one away.
        {"on the seventh, shut in and next to the king", "k7/RN6/8/8/8/8/8/7K b - - 0 1", "a7",
         ROOK_RANK_ZONE + ROOK_SEVENTH + ROOK_HEMMED + ROOK_NEAR_KING},
        // d8: the line behind it meets the bishop on d5 and then the king on
        // d3.
        {"on the eighth, pinning down the file", "3R4/8/8/3b4/8/3k4/8/K7 w - - 0 1", "d8",
         ROOK_EIGHTH + ROOK_PIN_KING},
        {"doubled on a file, the front rook", "k7/8/8/8/8/4R3/7K/4R3 w - - 0 1", "e3",
         TO_7 + ROOK_BACKED},
        {"doubled on a file, the rear rook", "k7/8/8/8/8/4R3/7K/4R3 w - - 0 1", "e1",
         TO_3 + ROOK_FILE_NOT_OWN_PAWN},
        {"a rook to its left", "7k/8/8/8/8/8/6K1/R3R3 w - - 0 1", "e1", TO_7 + ROOK_BESIDE},
        {"the rook on the left", "7k/8/8/8/8/8/6K1/R3R3 w - - 0 1", "a1", TO_7},
        {"pin of a knight against the king", "4k3/8/8/4n3/8/8/7K/4R3 w - - 0 1", "e1",
         TO_5 + ROOK_FILE_NOT_OWN_PAWN + ROOK_PIN_KING},
        {"pin of a knight against the queen", "k3q3/8/8/4n3/8/8/7K/4R3 w - - 0 1", "e1",
         TO_5 + ROOK_FILE_NOT_OWN_PAWN + ROOK_PIN_QUEEN},
        {"pin along the rank", "7K/8/8/8/8/8/8/R2b2k1 b - - 0 1", "a1", TO_7 + ROOK_PIN_KING},
        // The rook on a1 of the initial position is shut in on all four
        // sides; with a2 empty only on both sides of its rank, and its file
        // walk ends on the a7 pawn (the seventh's share, nothing for the stop).
        {"shut in on four sides", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "a1",
         ROOK_SHUT_IN},
        {"shut in on its rank", "rnbqkbnr/pppppppp/8/8/8/8/1PPPPPPP/RNBQKBNR w KQkq - 0 1", "a1",
         TO_7 + ROOK_HEMMED},
        {"close to the enemy king", "8/8/8/8/8/2k5/8/R3K3 b - - 0 1", "a1", TO_7 + ROOK_NEAR_KING},
    };
    ExpectPieceTerms(cases);
}

TEST(EvalQueen, TableKingDistanceAndForwardRays) {
    auto at = [](const char* square) { return TableAt(QUEEN_TABLE, square); };
    const TermCase cases[] = {
        {"two squares from the king", "8/8/5k2/8/3Q4/8/8/K7 b - - 0 1", "d4",
         at("d4") + QUEEN_TWO_FROM_KING},
        // d5 next to the king on e6; the rank ray stops on the undefended
        // pawn below the king.
        {"next to the king", "8/8/4k3/3Qp3/8/8/8/K7 b - - 0 1", "d5",
         at("d5") + QUEEN_NEXT_TO_KING + QUEEN_ZONE},
        {"rank ray meets an undefended pawn beside the king", "8/8/6k1/1Q3p2/8/8/8/K7 w - - 0 1",
         "b5", at("b5") + QUEEN_ZONE},
        {"same pawn defended by a pawn", "8/8/4p1k1/1Q3p2/8/8/8/K7 w - - 0 1", "b5", at("b5")},
        {"two squares, rank 1", "8/8/8/8/8/8/1k6/3Q3K w - - 0 1", "d1",
         at("d1") + QUEEN_TWO_FROM_KING},
        // The ray back toward the king stops on c1, in the king's zone.
        {"backward rays are not examined", "K7/8/8/8/8/4Q3/8/1kN5 w - - 0 1", "e3", at("e3")},
        {"corner", "6k1/8/8/8/8/8/8/Q6K w - - 0 1", "a1", at("a1")},
    };
    ExpectPieceTerms(cases);
}
