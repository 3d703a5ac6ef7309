// Setting up a position by hand. Every edit leaves the board fully
// consistent but marks it as edited, because the position no longer follows
// from the recorded moves. Requests that would break the position are
// ignored; editing is rare, so each edit simply recounts the whole board.
#include "board/side.h"

void ChessBoard::SetSquare(PieceWord piece, BoardOffset o) {
    if (o < OFFSET_A1 || o > OFFSET_H8) return;
    if (board[o] == OFF_BOARD) return;
    // A king can be moved but never removed or overwritten.
    if (board[o] & KING_MASK) return;
    // Only empty squares and the twelve pieces may be placed: a playing
    // square never becomes a border square.
    if (piece != EMPTY_SQUARE && PieceCodeFromWord(piece) == 0) return;
    const int rank = RankOf(o);
    if ((piece & PAWN_MASK) && (rank == 0 || rank == 7)) return;

    if (piece == W_KING || piece == B_KING) {
        uint16_t& kingOffset = piece == W_KING ? whiteKingOffset : blackKingOffset;
        board[kingOffset] = EMPTY_SQUARE;
        kingOffset = uint16_t(o);
        flags |= piece == W_KING ? FLAG_WHITE_KING_MOVED : FLAG_BLACK_KING_MOVED;
    } else {
        if (board[o] == W_ROOK && piece != W_ROOK) {
            if (o == OFFSET_A1) flags |= FLAG_WHITE_A_ROOK_MOVED;
            if (o == OFFSET_H1) flags |= FLAG_WHITE_H_ROOK_MOVED;
        }
        if (board[o] == B_ROOK && piece != B_ROOK) {
            if (o == OFFSET_A8) flags |= FLAG_BLACK_A_ROOK_MOVED;
            if (o == OFFSET_H8) flags |= FLAG_BLACK_H_ROOK_MOVED;
        }
    }
    board[o] = piece;
    editedFlag = true;
    RecountFromSquares();
    // An edited position starts the 100-ply count afresh, as a capture
    // would: the edit is recorded at this ply, and the plies before it led
    // to another position.
    lastIrreversiblePly = plyCount;
}

void ChessBoard::SetSquareAt(PieceWord piece, int x, int y) {
    if (x < 0 || x > 7 || y < 0 || y > 7) return;
    SetSquare(piece, OffsetOf(x, y));
}

void ChessBoard::ClearAllButKings() {
    for (int o = 0; o < 144; ++o)
        if (!(board[o] & (OFF_BOARD | KING_MASK))) SetSquare(EMPTY_SQUARE, o);
}

bool ChessBoard::ApplyEditRecord(Move record) {
    if (!record.IsEditRecord()) return false;
    const int code = record.dest & 0x0F;
    if (code > 12) return false;
    if (record.source != 0)
        SetSquare(PieceWordFromCode(code), record.source);
    else
        ClearAllButKings();
    return true;
}

bool ChessBoard::ReplayEditRecord(Move record) {
    if (!ApplyEditRecord(record)) return false;
    RecordMove(record);
    return true;
}
