#include "eval/pieces.h"

template <bool White>
bool KingZoneHit(const ChessBoard& board, int target) {
    return piecedetail::ZoneHit<White>(board, target);
}

template bool KingZoneHit<true>(const ChessBoard&, int);
template bool KingZoneHit<false>(const ChessBoard&, int);
