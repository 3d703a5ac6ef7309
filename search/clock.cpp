/*
 * Subtracts a start point, taken during static initialisation, from the steady clock, dropping any
 * fraction of a hundredth.
 */
#include "search/clock.h"

#include <chrono>

namespace {
const std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();
}

int ElapsedHundredths() {
    auto elapsed = std::chrono::steady_clock::now() - programStart;
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 10);
}
