// Position editing: refused requests change nothing, accepted ones leave a
// consistent board marked as edited, with castling and check bits updated.
#include <gtest/gtest.h>

#include "board_testutil.h"

using namespace boardtest;

TEST(Edit, RefusedRequestsChangeNothing) {
    struct Case {
        PieceWord piece;
        int offset;
        const char* why;
    };
    const Case cases[] = {
        {W_PAWN, OFFSET_E8, "white pawn on rank 8"},
        {B_PAWN, OFFSET_A1, "black pawn on rank 1"},
        {W_PAWN, OFFSET_H1, "white pawn on rank 1"},
        {W_QUEEN, OFFSET_E1, "overwriting the white king"},
        {EMPTY_SQUARE, OFFSET_E8, "removing the black king"},
        {B_KING, OFFSET_E1, "a king onto the other king"},
        {W_QUEEN, 25, "border column"},
        {W_QUEEN, 34, "border column right of h1"},
        {W_QUEEN, 118, "beyond h8"},
        {W_QUEEN, -5, "negative offset"},
        {W_QUEEN, 1000, "far outside"},
        {OFF_BOARD, OffsetOf(4, 3), "a border word on a playing square"},
        {0x00170001, OffsetOf(4, 3), "a word that is no piece"},
    };
    ChessBoard b;
    Play(b, "e2e4");
    const ChessBoard before = b;
    for (const Case& c : cases) {
        b.SetSquare(c.piece, c.offset);
        ExpectSameState(b, before, c.why);
    }
    for (int xy : {-1, 8, 100}) {
        b.SetSquareAt(W_QUEEN, xy, 3);
        b.SetSquareAt(W_QUEEN, 3, xy);
    }
    ExpectSameState(b, before, "SetSquareAt outside the board");
}

TEST(Edit, MovingTheKingEndsItsCastlingForGood) {
    ChessBoard b;
    b.SetSquare(EMPTY_SQUARE, OffsetOf(4, 1));  // clear e2 so the king can be put back
    b.SetSquare(W_KING, OffsetOf(4, 3));
    EXPECT_EQ(b.board[OFFSET_E1], EMPTY_SQUARE);
    EXPECT_EQ(b.whiteKingOffset, OffsetOf(4, 3));
    EXPECT_TRUE(b.flags & FLAG_WHITE_KING_MOVED);
    b.SetSquare(W_KING, OFFSET_E1);
    EXPECT_EQ(b.whiteKingOffset, OFFSET_E1);
    EXPECT_TRUE(b.flags & FLAG_WHITE_KING_MOVED);
    b.SetSquare(EMPTY_SQUARE, OFFSET_F1);
    b.SetSquare(EMPTY_SQUARE, OFFSET_G1);
    EXPECT_EQ(MoveSet(b).count("e1g1"), 0u);
    EXPECT_TRUE(b.IsConsistent());
}

TEST(Edit, ReplacingACornerRookSetsItsBit) {
    struct Case {
        int corner;
        PieceWord piece;
        uint16_t bit;  // 0: no bit may rise
    };
    const Case cases[] = {
        {OFFSET_H1, EMPTY_SQUARE, FLAG_WHITE_H_ROOK_MOVED},
        {OFFSET_A1, W_QUEEN, FLAG_WHITE_A_ROOK_MOVED},
        {OFFSET_H8, B_KNIGHT, FLAG_BLACK_H_ROOK_MOVED},
        {OFFSET_A8, W_ROOK, FLAG_BLACK_A_ROOK_MOVED},
        {OFFSET_A1, W_ROOK, 0},  // the same rook again
        {OFFSET_B1, EMPTY_SQUARE, 0},
    };
    for (const Case& c : cases) {
        ChessBoard b;
        b.SetSquare(c.piece, c.corner);
        EXPECT_EQ(b.flags, c.bit) << c.corner;
        EXPECT_TRUE(b.editedFlag) << c.corner;
        EXPECT_TRUE(b.IsConsistent()) << c.corner;
    }
    // Putting a rook back on the corner never clears the bit.
    ChessBoard b;
    b.SetSquare(EMPTY_SQUARE, OFFSET_H1);
    b.SetSquare(W_ROOK, OFFSET_H1);
    EXPECT_TRUE(b.flags & FLAG_WHITE_H_ROOK_MOVED);
}

TEST(Edit, RecountAfterAnEdit) {
    ChessBoard b;
    Play(b, "e2e4 e7e5 g1f3 b8c6");
    ASSERT_EQ(b.lastIrreversiblePly, 1);
    const ChessBoard before = b;
    b.SetSquare(EMPTY_SQUARE, OFFSET_H1);
    EXPECT_EQ(b.whiteMaterial, 383);
    EXPECT_EQ(b.pieceCount[WR_INDEX], 1);
    EXPECT_EQ(b.lastIrreversiblePly, 4);  // the 100-ply count starts at the edit
    EXPECT_EQ(b.hashCode, b.ComputeHash());
    EXPECT_TRUE(b.editedFlag);
    EXPECT_TRUE(b.OffBookPosition());
    // An edit never touches the side to move, the history or the counters.
    EXPECT_EQ(b.whiteToMove, before.whiteToMove);
    EXPECT_EQ(b.plyCount, before.plyCount);
    EXPECT_TRUE(b.lastMove.SameMove(before.lastMove));
    EXPECT_EQ(std::memcmp(b.repetitionTable, before.repetitionTable, sizeof b.repetitionTable), 0);
    b.SetSquare(B_QUEEN, OffsetOf(3, 3));  // a second black queen, on d4
    EXPECT_EQ(b.blackMaterial, 433 + 90);
    EXPECT_EQ(b.pieceCount[BQ_INDEX], 2);
    b.SetSquare(W_BISHOP, OffsetOf(3, 3));
    EXPECT_EQ(b.blackMaterial, 433);
    EXPECT_EQ(b.whiteMaterial, 383 + 33);
    EXPECT_TRUE(b.IsConsistent());
}

TEST(Edit, CheckBitsFollowTheEdit) {
    ChessBoard b;
    b.ClearAllButKings();
    b.SetSquare(B_ROOK, OFFSET_D1);  // next to the white king
    EXPECT_TRUE(b.WhiteInCheck());
    EXPECT_FALSE(b.BlackInCheck());
    EXPECT_TRUE(b.SideToMoveInCheck());
    b.SetSquare(W_ROOK, OFFSET_D8);
    EXPECT_TRUE(b.BlackInCheck());
    b.SetSquare(EMPTY_SQUARE, OFFSET_D1);
    EXPECT_FALSE(b.WhiteInCheck());
    EXPECT_TRUE(b.BlackInCheck());
    // Only the side that is not to move is in check.
    EXPECT_FALSE(b.SideToMoveInCheck());
}

TEST(Edit, ClearAllButKings) {
    ChessBoard b;
    Play(b, "e2e4");
    b.ClearAllButKings();
    int pieces = 0;
    for (int o = OFFSET_A1; o <= OFFSET_H8; ++o) pieces += (b.board[o] & PIECE_MASK) != 0;
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(b.board[OFFSET_E1], W_KING);
    EXPECT_EQ(b.board[OFFSET_E8], B_KING);
    EXPECT_EQ(b.whiteMaterial, 35);
    EXPECT_EQ(b.blackMaterial, 35);
    EXPECT_EQ(b.flags, FLAG_WHITE_H_ROOK_MOVED | FLAG_WHITE_A_ROOK_MOVED | FLAG_BLACK_H_ROOK_MOVED |
                           FLAG_BLACK_A_ROOK_MOVED);
    EXPECT_TRUE(b.editedFlag);
    EXPECT_TRUE(b.IsConsistent());
    uint32_t kingsAlone = PieceHashFactor[WK_INDEX] * SquareHashFactor[OFFSET_E1] +
                          PieceHashFactor[BK_INDEX] * SquareHashFactor[OFFSET_E8];
    EXPECT_EQ(b.hashCode, kingsAlone);
    for (int o = 0; o < 144; ++o)
        if (!IsPlayingSquare(o)) {
            EXPECT_EQ(b.board[o], OFF_BOARD) << o;
        }

    // Even an empty board counts as edited.
    ChessBoard c;
    c.ClearAllButKings();
    c.editedFlag = false;
    c.ClearAllButKings();
    EXPECT_TRUE(c.editedFlag);
}

TEST(Edit, EditRecords) {
    ChessBoard a, b;
    EXPECT_TRUE(a.ApplyEditRecord(MakeMove(0, EDIT_RECORD)));
    b.ClearAllButKings();
    ExpectSameState(a, b, "source 0 clears like ClearAllButKings");

    ChessBoard c;
    EXPECT_TRUE(c.ApplyEditRecord(MakeMove(52, 0xF2)));  // a white knight on c3
    EXPECT_EQ(c.board[52], W_KNIGHT);
    EXPECT_EQ(c.pieceCount[WN_INDEX], 3);

    // Records that are no edit, or carry no piece code, are refused whole.
    ChessBoard d;
    const ChessBoard before = d;
    for (uint8_t dest :
         {uint8_t(0xFD), uint8_t(0xFE), uint8_t(0xFF), uint8_t(0xE0), uint8_t(52), uint8_t(0x00)})
        EXPECT_FALSE(d.ApplyEditRecord(MakeMove(64, dest))) << int(dest);
    ExpectSameState(d, before, "refused records");
    for (int o = 0; o < 144; ++o)
        if (IsPlayingSquare(o)) {
            EXPECT_NE(d.board[o], OFF_BOARD) << o;
        }

    // An accepted record whose square cannot take the piece changes nothing.
    EXPECT_TRUE(d.ApplyEditRecord(MakeMove(OFFSET_E8, 0xF1)));  // a white pawn on e8
    EXPECT_TRUE(d.ApplyEditRecord(MakeMove(200, 0xF5)));        // beyond the board
    ExpectSameState(d, before, "records for impossible squares");
}

TEST(Edit, ReplayedEditRecordsAreAppliedAndRecorded) {
    ChessBoard b, expected;
    Play(b, "e2e4");
    Play(expected, "e2e4");
    const Move knight = MakeMove(52, 0xF2);  // a white knight on c3
    ASSERT_TRUE(b.ReplayEditRecord(knight));
    expected.SetSquare(W_KNIGHT, 52);
    expected.RecordMove(knight);
    ExpectSameState(b, expected, "a white knight on c3");
    EXPECT_EQ(std::memcmp(&b.gameHistory[1], &knight, sizeof(Move)), 0);

    // Refused records leave the board and its history as they were.
    for (Move refused : {MakeMove(52, 0xFD), MakeMove(52, OffsetOf(2, 3)), Move()}) {
        EXPECT_FALSE(b.ReplayEditRecord(refused)) << int(refused.dest);
        ExpectSameState(b, expected, "a refused record");
    }
}
