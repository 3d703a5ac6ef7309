// The one place where a finished game reaches the learning tree: the end of
// a game in the game loop and the console's "quit", "resign" and "iwin".
#pragma once

#include "board/board.h"

// winner: 0 draw or no result (nothing is learned), 1 White won, 2 Black won.
// The tree file is opened for the update and closed again.
void LearnGameResult(ChessBoard& board, int winner);
