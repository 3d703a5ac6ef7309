// Attack detection: pawn directions, contact and sliding attacks, blocking,
// the border, and the piece counts that decide which probes are made.
#include <gtest/gtest.h>

#include "board_testutil.h"

using namespace boardtest;

namespace {

// Turns a square's name into a board offset: "a5" gives file 0 and rank 4. The name isn't checked,
// so it must be a lower-case letter a to h followed by a digit 1 to 8.
int Square(const char* name) { return OffsetOf(name[0] - 'a', name[1] - '1'); }

}  // namespace

// Each row is checked twice, against the answer written in the table and against
// ReferenceAttacked, so a mistake in a row shows up as a disagreement between the two.
TEST(Attack, SquaresAttackedAndNot) {
    struct Case {
        const char* fen;
        const char* square;
        // The side whose attack is asked about. It doesn't depend on the side to move, which is
        // White in every row.
        bool byWhite;
        bool attacked;
        const char* why;
    };
    // Neighbouring rows often differ in one detail, to pin down a single rule. With a rook on a1
    // and a black pawn on a4, a4 is attacked but a8 is not: the scan includes the blocker and
    // stops there. The wrap rows use squares that would be adjacent if squares were numbered 0 to
    // 63 without a border: h1 + 1 = 7 + 1 = 8 is a2, and h4 + 9 = 31 + 9 = 40 is a6.
    const Case cases[] = {
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "d5", true, true, "white pawn, west capture"},
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "f5", true, true, "white pawn, east capture"},
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e5", true, false, "a pawn does not attack ahead"},
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "d3", true, false, "nor backwards"},
        {"4k3/8/8/4p3/8/8/8/4K3 w - - 0 1", "d4", false, true, "black pawn toward rank 1"},
        {"4k3/8/8/4p3/8/8/8/4K3 w - - 0 1", "f4", false, true, "black pawn toward rank 1"},
        {"4k3/8/8/4p3/8/8/8/4K3 w - - 0 1", "f6", false, false, "black pawn not backwards"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "d2", true, true, "king contact"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "f1", true, true, "king contact"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e3", true, false, "two squares from the king"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a8", true, true, "rook along an open file"},
        {"4k3/8/8/8/P7/8/8/R3K3 w - - 0 1", "a8", true, false, "own piece between"},
        {"4k3/8/8/8/p7/8/8/R3K3 w - - 0 1", "a8", true, false, "enemy piece between"},
        {"4k3/8/8/8/p7/8/8/R3K3 w - - 0 1", "a4", true, true, "the blocker itself"},
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "a2", true, false, "no wrap past the h-file"},
        {"4k3/8/8/8/7B/8/8/4K3 w - - 0 1", "a6", true, false, "no diagonal wrap"},
        {"4k3/8/8/8/7B/8/8/4K3 w - - 0 1", "e1", true, true, "long diagonal to e1"},
        {"4k3/8/8/8/8/8/3B4/4K3 w - - 0 1", "c3", true, true, "bishop on the next diagonal square"},
        {"4k3/8/8/8/8/8/3R4/4K3 w - - 0 1", "c3", true, false, "a rook there does not"},
        {"4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1", "h6", true, true, "queen, diagonal"},
        {"4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1", "d8", true, true, "queen, file"},
        {"4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1", "e4", true, false, "queen, knight's distance"},
        {"4k3/8/8/8/3n4/8/8/4K3 w - - 0 1", "e2", false, true, "knight"},
        {"4k3/8/8/8/3n4/8/8/4K3 w - - 0 1", "b5", false, true, "knight"},
        {"4k3/8/8/8/3n4/8/8/4K3 w - - 0 1", "d2", false, false, "not a knight's jump"},
        {"n3k3/8/8/8/8/8/8/4K3 w - - 0 1", "b6", false, true, "knight on the corner"},
        {"4k3/8/8/8/8/8/8/q3K3 w - - 0 1", "e1", false, true, "through the empty rank"},
        {"4k3/8/8/8/8/8/8/q2NK3 w - - 0 1", "e1", false, false, "a knight shields the king"},
    };
    for (const Case& c : cases) {
        ChessBoard b;
        SetFen(b, c.fen);
        int o = Square(c.square);
        bool got = c.byWhite ? b.AttackedByWhite(o) : b.AttackedByBlack(o);
        EXPECT_EQ(got, c.attacked) << c.why << ": " << c.fen << " " << c.square;
        EXPECT_EQ(got, ReferenceAttacked(b, FileOf(o), RankOf(o), c.byWhite)) << c.why;
    }
}

// The rook on a1 reaches a5 over empty squares, so the answer must stay the same whether a5 is
// empty, holds a piece of the attacker's own side or holds an enemy queen, which doesn't attack
// its own square.
TEST(Attack, ContentsOfTheSquareDoNotMatter) {
    ChessBoard b;
    SetFen(b, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    const int a5 = Square("a5");
    for (PieceWord w : {EMPTY_SQUARE, W_KNIGHT, B_QUEEN}) {
        b.board[a5] = w;  // no recount needed: only the answer for a5 is asked
        EXPECT_TRUE(b.AttackedByWhite(a5)) << PieceSymbol(w);
        EXPECT_FALSE(b.AttackedByBlack(a5)) << PieceSymbol(w);
    }
}

TEST(Attack, PieceCountsDecideWhichProbesAreMade) {
    // The counts are what the test trusts: a knight the counts do not know
    // of is not seen. This is why every make, unmake and edit keeps them exact.
    ChessBoard b;
    SetFen(b, "4k3/8/8/8/8/5n2/8/4K3 w - - 0 1");
    // An ASSERT, because without this attack to begin with, the EXPECT_FALSE below would pass
    // without showing anything about the count.
    ASSERT_TRUE(b.AttackedByBlack(OFFSET_E1));
    b.pieceCount[BN_INDEX] = 0;
    EXPECT_FALSE(b.AttackedByBlack(OFFSET_E1));
    // Loading a new position also replaces the count falsified above.
    SetFen(b, "4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    ASSERT_TRUE(b.AttackedByBlack(OFFSET_E1));
    b.pieceCount[BR_INDEX] = 0;
    EXPECT_FALSE(b.AttackedByBlack(OFFSET_E1));
    // The rook count is still 0 and the board holds no queen, yet the scan finds the rook on a1:
    // either count enables it.
    b.pieceCount[BQ_INDEX] = 1;  // a queen somewhere turns the straight scans back on
    EXPECT_TRUE(b.AttackedByBlack(OFFSET_E1));
}
