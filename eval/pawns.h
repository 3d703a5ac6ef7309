// The score of one pawn: its square, its file, doubled, isolated, passed and
// protected pawns, forks, how far a passed pawn has come, and an attacking
// pattern of a pawn on the sixth rank near the enemy king.
#pragma once

#include "board/board.h"

// For the pawn of the side White (true) or Black (false) standing on square.
// Positive is good for the pawn's owner. Not for the search, which sums the
// pawns' terms with PawnsTerm.
template <bool White>
Score EvalPawn(const ChessBoard& board, int square);

extern template Score EvalPawn<true>(const ChessBoard&, int);
extern template Score EvalPawn<false>(const ChessBoard&, int);

// The sum of EvalPawn over White's pawns minus the sum over Black's, given
// the squares of each side's pawns (bit Square64 of each). The terms that
// depend on the pawns alone are kept per pawn structure and reused when the
// same structure comes back; the rest is computed every time.
Score PawnsTerm(const ChessBoard& board, uint64_t whitePawns, uint64_t blackPawns);
