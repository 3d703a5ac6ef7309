// What an evaluator needs of the searcher that calls it: the count of
// evaluations it raises on every call.
#pragma once

#include <cstdint>

#include "board/board.h"

struct EvalCounter {
    uint32_t evaluatedCount = 0;
};

// The leaf evaluators share one signature so that the search can hold any of
// them for White to move and for Black to move: (counter, board, ply from the
// root, alpha, beta) -> score from White's point of view.
using Evaluator = Score (*)(EvalCounter& player, ChessBoard& board, int ply, Score alpha,
                            Score beta);
