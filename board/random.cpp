#include "board/random.h"

#include <atomic>
#include <ctime>

namespace {

// Searchers on several threads (the trainer's) draw from the one sequence;
// each draw takes the next state whole.
std::atomic<uint32_t> randomSeed{0};
std::atomic<bool> seedNotTaken{true};

}  // namespace

int ChessRandom(int n) {
    bool firstDraw = true;
    if (seedNotTaken.load(std::memory_order_relaxed) &&
        seedNotTaken.compare_exchange_strong(firstDraw, false)) {
        // Runs started in different seconds play differently.
        randomSeed.store(uint32_t(std::time(nullptr)));
    }
    // No choice to make: the answer is 0 and the state is left alone.
    if (n <= 0) return 0;
    // Multiplier 22695477, increment 1; unsigned arithmetic wraps modulo 2^32.
    uint32_t state = randomSeed.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = state * 22695477u + 1u;
    } while (!randomSeed.compare_exchange_weak(state, next, std::memory_order_relaxed));
    // Bits 16-30 of the state: the low bits of such a generator cycle quickly.
    return int((next >> 16) & 0x7FFF) % n;
}

void SetChessRandomSeed(uint32_t seed) {
    seedNotTaken.store(false);
    randomSeed.store(seed);
}
