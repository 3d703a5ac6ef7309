// Perft: the number of leaf positions of the legal move tree to a fixed
// depth, the standard check of a move generator against published counts.
#pragma once

#include <cstdint>

#include "board/board.h"

constexpr int MAX_PERFT_DEPTH = 12;

// Leaves of the legal move tree below the board's position at the given
// depth (1 at depth 0). The board is left as it was. Moves are played in the
// search's mode, trusting the check marks of the generator, so perft also
// exercises the path the search takes.
uint64_t Perft(ChessBoard& board, int depth);

// Perft below each legal root move, in generation order: the "divide"
// report. Fills moves and counts (room for MOVE_LIST_CAPACITY each) and
// returns the number of root moves.
int PerftDivide(ChessBoard& board, int depth, Move* moves, uint64_t* counts);
