// Score landmarks shared by the evaluation and the search. Every score is
// from White's point of view.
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
