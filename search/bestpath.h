// A line found by the search.
#pragma once

#include "board/board.h"

constexpr int MAX_PATH_MOVES = 58;
// Lines are recorded below this ply.
constexpr int LINE_PLY_LIMIT = 49;

// Moves 0..depth are the line, move i being the one played at ply i; an
// empty line that would start at ply p has depth p - 1.
struct BestPath {
    int32_t depth = 0;
    Move m[MAX_PATH_MOVES];
};
