// The move's own vocabulary: what kind of move a destination byte codes and
// where the moving piece lands, for either colour.
#include <gtest/gtest.h>

#include "board_testutil.h"

using namespace boardtest;

namespace {

// A move code carries no colour, so each row reads the same Move twice, as White's and as Black's.
// PROMOTE_AHEAD from b7 lands on b8 for White, OffsetOf(1, 7), and on b6 for Black, OffsetOf(1,
// 5), although no black pawn would promote there.
TEST(MoveKinds, EachCodeNamesItsKindAndLandingSquare) {
    struct Case {
        Move move;
        bool promotion, castle, enPassant, edit;
        int piece;                       // promotion piece, 0 for none
        int whiteLanding, blackLanding;  // -1 for none
    };
    // OffsetOf takes file and rank counted from zero, so (4, 3) is e4.
    const int e4 = OffsetOf(4, 3), b7 = OffsetOf(1, 6), b2 = OffsetOf(1, 1);
    const Case cases[] = {
        {MakeMove(OffsetOf(4, 1), e4), false, false, false, false, 0, e4, e4},
        {MakeMove(OffsetOf(4, 1) | MOVE_CHECK_BIT, OFFSET_H8), false, false, false, false, 0,
         OFFSET_H8, OFFSET_H8},
        {MakeMove(b7, PROMOTE_AHEAD + PROMOTE_QUEEN), true, false, false, false, PROMOTE_QUEEN,
         OffsetOf(1, 7), OffsetOf(1, 5)},
        {MakeMove(b7, PROMOTE_CAPTURE_EAST + PROMOTE_KNIGHT), true, false, false, false,
         PROMOTE_KNIGHT, OffsetOf(2, 7), OffsetOf(2, 5)},
        {MakeMove(b2, PROMOTE_CAPTURE_WEST + PROMOTE_ROOK), true, false, false, false, PROMOTE_ROOK,
         OffsetOf(0, 2), OffsetOf(0, 0)},
        {MakeMove(OFFSET_E1, CASTLE_KINGSIDE), false, true, false, false, 0, OFFSET_G1, OFFSET_G8},
        {MakeMove(OFFSET_E8, CASTLE_QUEENSIDE), false, true, false, false, 0, OFFSET_C1, OFFSET_C8},
        {MakeMove(e4, EN_PASSANT_EAST), false, false, true, false, 0, OffsetOf(5, 4),
         OffsetOf(5, 2)},
        {MakeMove(e4, EN_PASSANT_WEST), false, false, true, false, 0, OffsetOf(3, 4),
         OffsetOf(3, 2)},
        {MakeMove(e4, EDIT_RECORD + 3), false, false, false, true, 0, -1, -1},
    };
    for (const Case& c : cases) {
        const Move& m = c.move;
        SCOPED_TRACE(int(m.dest));
        // The row with OFFSET_H8 sits on the boundary: h8 is still a plain destination, and the
        // codes start above it.
        EXPECT_EQ(m.IsSpecial(), m.dest > OFFSET_H8);
        EXPECT_EQ(m.IsPromotion(), c.promotion);
        EXPECT_EQ(m.IsCastle(), c.castle);
        EXPECT_EQ(m.IsEnPassant(), c.enPassant);
        EXPECT_EQ(m.IsEditRecord(), c.edit);
        EXPECT_EQ(m.PromotionPiece(), c.piece);
        EXPECT_EQ(m.Landing(true), c.whiteLanding);
        EXPECT_EQ(m.Landing(false), c.blackLanding);
    }
}

// Every generated move lands where making it puts the moving piece.
TEST(MoveKinds, LandingIsWhereTheMadeMovePutsThePiece) {
    // The first two positions offer castling and a promotion, ahead or by capture, to White and
    // then to Black; the third offers d5xc6 en passant.
    for (const char* fen : {"r3k2r/pPppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "r3k2r/pppbbppp/2n2q1P/1P2p3/3pn3/BN2PNP1/P1PPQPp1/R3K2R b KQkq - 0 1",
                            "4k3/8/8/2pP4/8/8/8/4K3 w - c6 0 1"}) {
        ChessBoard b;
        SetFen(b, fen);
        MoveList list;
        b.GenMoves(list, nullptr);
        const bool white = b.WhiteToMove();
        for (int i = 0; i < list.count; ++i) {
            Move m = list.m[i];
            const int landing = m.Landing(white);
            // The mover must be read before the move is made, while it still stands on its source
            // square.
            const PieceWord mover = b.board[m.From()];
            UnmoveInfo info;
            b.MakeMoveForSide(m, info, true, true);
            // A promotion replaces the pawn, so the mover cannot be found again and the landing
            // square need only be occupied. In castling the mover is the king.
            if (m.IsPromotion())
                EXPECT_NE(b.board[landing], EMPTY_SQUARE) << Uci(m, white);
            else
                EXPECT_EQ(b.board[landing], mover) << Uci(m, white);
            // The rest of the list was generated for this position, so each move is taken back
            // before the next is tried.
            b.UnmakeMoveForSide(m, info);
        }
    }
}

}  // namespace
