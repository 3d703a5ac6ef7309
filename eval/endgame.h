// The mating evaluator for a bare king against a rook or a queen: it drives
// the bare king to the edge and the corners and brings the stronger king,
// rooks and queens close to it, on top of the material balance and a large
// fixed bonus.
#pragma once

#include "board/board.h"
#include "eval/evalcounter.h"

// Same signature as the ordinary evaluators; alpha and beta are not used.
// Raises the counter's evaluatedCount on every call.
Score EndgameEval(EvalCounter& player, ChessBoard& board, int ply, Score alpha, Score beta);

// The choice made at the root of each search: true when one side has nothing
// but its king and the other has at least one rook or queen. Then EndgameEval
// evaluates both sides' positions for the whole search; a bare king against
// minor pieces and pawns is evaluated normally.
bool UseEndgameEval(const ChessBoard& board);

// The bonus for the bare king's square: 100 in the corners, 0 in the centre.
int CornerBonus(int square);
