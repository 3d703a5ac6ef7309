// The one place where a finished game reaches the learning tree: the end of
// a game in the game loop, whether by mate, a draw or a player giving up.
#pragma once

#include "board/board.h"

// winner: 0 draw or no result (nothing is learned), 1 White won, 2 Black won.
// The tree file is opened for the update and closed again.
void LearnGameResult(ChessBoard& board, int winner);
