// The scores of knights, bishops, rooks and queens: their squares, their
// closeness to the enemy king and the squares beside it that they reach,
// knight forks, pins and skewers, bishop mobility, rooks on files and ranks.
#pragma once

#include "board/board.h"

// Each term is for a piece of the side White (true) or Black (false) standing
// on square, with the enemy king on enemyKing; positive is good for the
// piece's owner.

// Whether a piece of the side reaching the square target bears on the enemy
// king: the king stands beside target or on the three squares ahead of it,
// and target is not an enemy piece defended by an enemy pawn. Border squares
// never hit.
template <bool White>
bool KingZoneHit(const ChessBoard& board, int target);

template <bool White>
Score EvalKnight(const ChessBoard& board, int square, int enemyKing);
template <bool White>
Score EvalBishop(const ChessBoard& board, int square, int enemyKing);
template <bool White>
Score EvalRook(const ChessBoard& board, int square, int enemyKing);
template <bool White>
Score EvalQueen(const ChessBoard& board, int square, int enemyKing);

extern template bool KingZoneHit<true>(const ChessBoard&, int);
extern template bool KingZoneHit<false>(const ChessBoard&, int);
extern template Score EvalKnight<true>(const ChessBoard&, int, int);
extern template Score EvalKnight<false>(const ChessBoard&, int, int);
extern template Score EvalBishop<true>(const ChessBoard&, int, int);
extern template Score EvalBishop<false>(const ChessBoard&, int, int);
extern template Score EvalRook<true>(const ChessBoard&, int, int);
extern template Score EvalRook<false>(const ChessBoard&, int, int);
extern template Score EvalQueen<true>(const ChessBoard&, int, int);
extern template Score EvalQueen<false>(const ChessBoard&, int, int);
