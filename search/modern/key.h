// A 64-bit key of a position for the modern search: the squares of each
// colour and each kind, the castling rights, the side to move and an en
// passant chance, mixed. The board's own 32-bit hash leaves out the side to
// move and is too short to tell apart the millions of positions a big table
// holds, so the modern table and the repetition test use this key instead.
#pragma once

#include <cstdint>

#include "board/board.h"

namespace modern {

// A strong mix of one 64-bit word (every input bit reaches every output bit).
// The bits of the key that tell the side to move.
constexpr uint64_t SIDE_KEY_BITS = 0xB5E3;

inline uint64_t MixWord(uint64_t x) {
    x ^= x >> 31;
    x *= 0x7FB5D329728EA185ull;
    x ^= x >> 27;
    x *= 0x81DADEF4BC2DD44Dull;
    x ^= x >> 33;
    return x;
}

// The file of an en passant capture the side to move could make, plus one;
// 0 when the last move was no pawn's double step.
inline int EnPassantFile(const ChessBoard& board) {
    const Move last = board.lastMove;
    if (last.IsNull() || last.IsSpecial()) return 0;
    const int from = last.From(), to = last.dest;
    if (from - to != 24 && to - from != 24) return 0;
    if (PieceKind(board.board[to]) != KIND_PAWN || board.board[to] == EMPTY_SQUARE) return 0;
    return FileOf(to) + 1;
}

// The key is computed from the side to move's point of view (with Black to
// move the board is read upside down and the colours swapped), and only
// its lowest bits tell which side that is: a position and its colour twin
// differ in those bits alone, so the table, which places an entry by the
// other bits, treats the two alike and the twins are searched alike.
inline uint64_t PositionKey(const ChessBoard& board) {
    const bool white = board.whiteToMove;
    auto view = [white](uint64_t set) { return white ? set : __builtin_bswap64(set); };
    const uint64_t* k = board.kinds;
    uint64_t h = MixWord(view(board.occupied[white ? 0 : 1]) ^ 0x9E3779B97F4A7C15ull);
    h = MixWord(h ^ view(board.occupied[white ? 1 : 0]));
    h = MixWord(h ^ view(k[KIND_PAWN]));
    h = MixWord(h ^ view(k[KIND_KNIGHT]));
    h = MixWord(h ^ view(k[KIND_BISHOP]));
    h = MixWord(h ^ view(k[KIND_ROOK]));
    h = MixWord(h ^ view(k[KIND_QUEEN]));
    // The moved flags of the king and the rooks, own first.
    const uint64_t whiteMoved = board.flags & 0x07, blackMoved = (board.flags >> 4) & 0x07;
    const uint64_t castling = white ? whiteMoved | blackMoved << 3 : blackMoved | whiteMoved << 3;
    const uint64_t extra = castling | (uint64_t(EnPassantFile(board)) << 8);
    return MixWord(h ^ extra) ^ (white ? 0 : SIDE_KEY_BITS);
}

}  // namespace modern
