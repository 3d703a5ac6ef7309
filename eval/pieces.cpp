#include "eval/pieces.h"

template <bool White>
bool KingZoneHit(const ChessBoard& board, int target) {
    using namespace piecedetail;
    // The zone the piece terms read; a border square is never in it, though
    // it shares the bit of a1.
    if (!IsPlayingSquare(target)) return false;
    const int k = White ? board.blackKingOffset : board.whiteKingOffset;
    return (ZONE.squares[White][k] & SquareBit(target)) &&
           ZoneSquareCounts<White>(board.board, target);
}

template bool KingZoneHit<true>(const ChessBoard&, int);
template bool KingZoneHit<false>(const ChessBoard&, int);
