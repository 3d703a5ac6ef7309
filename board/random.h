// The program's one source of random numbers: a small linear congruential
// generator, seeded from the calendar clock the first time it is asked.
#pragma once

#include <cstdint>

// A number in 0 .. n - 1. For n <= 0 there is no choice to make: it answers 0
// without drawing.
int ChessRandom(int n);

// Fixes the generator's state, so that a run (a test, a reproducible match)
// draws a known sequence. After this the clock is never consulted.
void SetChessRandomSeed(uint32_t seed);
