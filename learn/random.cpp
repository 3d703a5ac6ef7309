#include "learn/random.h"

#include <cstdio>
#include <ctime>

namespace {

uint32_t randomSeed = 0;
bool seedNotTaken = true;

}  // namespace

int ChessRandom(int n) {
    if (seedNotTaken) {
        // Runs started in different seconds play differently.
        seedNotTaken = false;
        randomSeed = uint32_t(std::time(nullptr));
    }
    if (n <= 0) {
        std::printf("Non-positive argument to ChessRandom()!");
        return 0;
    }
    // Multiplier 22695477, increment 1; unsigned arithmetic wraps modulo 2^32.
    randomSeed = randomSeed * 22695477u + 1u;
    // Bits 16-30 of the state: the low bits of such a generator cycle quickly.
    return int((randomSeed >> 16) & 0x7FFF) % n;
}

void SetChessRandomSeed(uint32_t seed) {
    seedNotTaken = false;
    randomSeed = seed;
}
