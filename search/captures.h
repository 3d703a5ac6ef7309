// Capture generation for the quiescence search: every legal capture,
// promotion (to each of the four pieces, with or without capture) and en
// passant capture of the side to move; never castling or quiet moves.
#pragma once

#include "board/board.h"

class ComputerChessPlayer;

// Fills list (discarding what it held) and returns the number of moves.
// With a player the moves are scored by its move ordering and sorted; without
// one their scores are 0 and they keep the generation order. Every kept move
// that gives check carries MOVE_CHECK_BIT.
int GenWhiteCaptures(ChessBoard& board, MoveList& list, ComputerChessPlayer* player);
int GenBlackCaptures(ChessBoard& board, MoveList& list, ComputerChessPlayer* player);
