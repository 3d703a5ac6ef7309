// Score landmarks of the search. Every score is from White's point of view.
#pragma once

#include "board/board.h"

constexpr Score WORST_FOR_WHITE = -32000;  // start of a White node, and its abort value
constexpr Score WORST_FOR_BLACK = 32000;
constexpr Score ROOT_BOUND = 31000;      // the window of the top-level children
constexpr Score MATE_THRESHOLD = 29000;  // beyond this magnitude a score is a mate
constexpr int MATE_SCORE = 30000;        // mated at ply p: -/+(MATE_SCORE - 10 p)

// The score of the side that is mated at the given ply.
constexpr int MatedScore(bool whiteMated, int ply) {
    return whiteMated ? 10 * ply - MATE_SCORE : MATE_SCORE - 10 * ply;
}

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
