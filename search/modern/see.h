// Static exchange evaluation: what a capture wins or loses once every piece
// that bears on its square has joined in, cheapest first, each side free to
// stop when going on would cost it. Pins are not seen.
#pragma once

#include "board/board.h"

namespace modern {

// The value of each kind for the exchange, in the evaluation's units.
constexpr int SEE_VALUE[8] = {100, 310, 330, 500, 900, 20000, 0, 0};

// The material the side to move wins by the move (a quiet move: what it
// loses if the piece can be taken), from its own point of view.
int StaticExchange(const ChessBoard& board, Move move);

// Whether the move loses no material by the exchange (StaticExchange >= 0),
// answered at once when it takes a piece worth at least the one it moves.
bool ExchangeIsSafe(const ChessBoard& board, Move move);

// The piece the move takes (EMPTY_SQUARE for none): en passant takes a pawn.
PieceWord CapturedBy(const ChessBoard& board, Move move);

}  // namespace modern
