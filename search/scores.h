// The search's view of the score landmarks: what is worst and better for
// each side. Every score is from White's point of view.
#pragma once

#include "eval/scores.h"

// A mate given by the top-level move itself: the other side mated at ply 1.
// A mate announced after the search is one further off, scoring less.
constexpr int MATE_BY_THE_MOVE = MatedScore(false, 1);

// The score landmarks of one side: White maximises, Black minimises.
template <bool White>
struct SearchSide {
    static constexpr Score WORST = White ? WORST_FOR_WHITE : WORST_FOR_BLACK;
    // a is better than b for this side.
    static constexpr bool Better(int a, int b) { return White ? a > b : a < b; }
    // A score that says this side is being mated.
    static constexpr bool Lost(int s) { return White ? s <= -MATE_THRESHOLD : s >= MATE_THRESHOLD; }
    // After a child's score: true for a cut-off (the score passes the far
    // bound by more than the bias), otherwise the window is narrowed.
    static bool CutOrNarrow(Score score, Score& alpha, Score& beta, Score bias) {
        if constexpr (White) {
            if (score >= beta + bias) return true;
            if (score >= alpha) alpha = score;
        } else {
            if (score <= alpha - bias) return true;
            if (score < beta) beta = score;
        }
        return false;
    }
};
