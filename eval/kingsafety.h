// The safety of one side's king, apart from its square table: how well an
// unmoved king can still castle; once it has moved and the opponent can
// attack, its corner and pawn shelter; once the opponent cannot, the
// opposition of the kings.
#pragma once

#include "board/board.h"

// For the king of the side White (true) or Black (false); positive is good
// for that side.
template <bool White>
Score EvalKingSafety(const ChessBoard& board);

extern template Score EvalKingSafety<true>(const ChessBoard&);
extern template Score EvalKingSafety<false>(const ChessBoard&);
