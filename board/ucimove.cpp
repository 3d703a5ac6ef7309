// Conversion between Move and the UCI long algebraic form.
#include "board/ucimove.h"

#include <cstring>

// Text is never turned straight into a move: the reader parses squares and promotion, then returns
// the matching entry of the legal list, so the generator's own flags survive. Both directions
// compare or print Landing rather than dest, which for castling holds a code, not a square.
void WriteUciMove(Move move, bool white, char out[UCI_MOVE_SIZE]) {
    int s = move.From();
    int d = move.Landing(white);
    if (move.IsNull() || !IsPlayingSquare(s) || d < 0 || !IsPlayingSquare(d)) {
        std::memcpy(out, "0000", 5);
        return;
    }
    int n = 0;
    out[n++] = char('a' + FileOf(s));
    out[n++] = char('1' + RankOf(s));
    out[n++] = char('a' + FileOf(d));
    out[n++] = char('1' + RankOf(d));
    if (move.IsPromotion()) {
        int p = move.PromotionPiece();
        // The leading '?' shifts the letters by one, so the promotion number indexes them
        // directly: 1 gives 'n', 4 gives 'q'.
        out[n++] = (p >= PROMOTE_KNIGHT && p <= PROMOTE_QUEEN) ? "?nbrq"[p] : '?';
    }
    out[n] = 0;
}

namespace {

bool ReadSquare(const char* t, int& offset) {
    if (t[0] < 'a' || t[0] > 'h' || t[1] < '1' || t[1] > '8') return false;
    offset = OffsetOf(t[0] - 'a', t[1] - '1');
    return true;
}

}  // namespace

UciMoveStatus FindUciMove(const MoveList& legal, bool white, const char* text, Move& move) {
    move = Move();
    if (text == nullptr) return UciMoveStatus::MALFORMED;
    size_t length = std::strlen(text);
    int from = 0, to = 0;
    // The length is tested first, so reading the second square at text + 2 stays inside the
    // string.
    if (length < 4 || length > 5 || !ReadSquare(text, from) || !ReadSquare(text + 2, to))
        return UciMoveStatus::MALFORMED;
    int promotion = 0;
    if (length == 5) {
        // Setting bit 0x20 turns 'Q' (0x51) into 'q' (0x71).
        const char* at = std::strchr("nbrq", text[4] | 0x20);  // either case
        if (text[4] == 0 || at == nullptr) return UciMoveStatus::MALFORMED;
        promotion = int(at - "nbrq") + PROMOTE_KNIGHT;
    }
    for (int i = 0; i < legal.count; ++i) {
        Move m = legal.m[i];
        if (m.From() != from || m.Landing(white) != to) continue;
        // Without a letter promotion stays 0, so "e7e8" for a promoting pawn matches nothing and
        // ends as ILLEGAL.
        if (m.PromotionPiece() != promotion) continue;
        move = m;
        return UciMoveStatus::OK;
    }
    return UciMoveStatus::ILLEGAL;
}

UciMoveStatus ParseUciMove(ChessBoard& board, const char* text, Move& move) {
    MoveList legal;
    board.GenMoves(legal, nullptr);
    return FindUciMove(legal, board.WhiteToMove(), text, move);
}
