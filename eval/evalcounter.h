// What an evaluator needs of the searcher that calls it: the count of
// evaluations it raises on every call, and a board of the searcher's own on
// which the draw test may replay the game.
#pragma once

#include <cstdint>
#include <memory>

#include "board/board.h"
#include "board/fatal.h"
#include "eval/positionalcache.h"

struct EvalCounter {
    EvalCounter()
        : replayBoard(MakeOrFatal<ChessBoard>("Out of memory creating a searcher's scratch board")),
          positional(LeasePositionalCache()) {}
    // Scratch for replaying the game (the exact repetition count, the
    // opening library): whatever it held is overwritten by the next use.
    ChessBoard& ReplayBoard() { return *replayBoard; }

    // The searcher's own positional scores, met again as it deepens.
    PositionalCache& Positional() { return *positional; }

    uint32_t evaluatedCount = 0;

private:
    std::unique_ptr<ChessBoard> replayBoard;
    PositionalCacheLease positional;
};

// The leaf evaluators share one signature so that the search can hold any of
// them for White to move and for Black to move: (counter, board, ply from the
// root, alpha, beta) -> score from White's point of view.
using Evaluator = Score (*)(EvalCounter& player, ChessBoard& board, int ply, Score alpha,
                            Score beta);
