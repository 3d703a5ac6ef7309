#include "board/random.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DrawCase {
    uint32_t state;
    int n;
    int expected;
};

// From state 1 the next state is 22695478, whose bits 16-30 are 346.
// From 0xFFFFFFFF the next state has bit 31 set, which must not reach the
// result: bits 16-30 give 32421, bits 16-31 would give 65189.
TEST(ChessRandom, FirstDrawFromAKnownState) {
    const DrawCase cases[] = {
        {1, 10, 6},
        {1, 100, 46},
        {1, 1000, 346},
        {1, 32768, 346},
        {0xFFFFFFFFu, 30000, 2421},
        {0xFFFFFFFFu, 32768, 32421},
    };
    for (const DrawCase& c : cases) {
        SetChessRandomSeed(c.state);
        EXPECT_EQ(ChessRandom(c.n), c.expected) << "state " << c.state << " n " << c.n;
    }
}

TEST(ChessRandom, SequenceFromStateOne) {
    // Bits 16-30 of the successive states are 346, 130, 10982, 1090, 11656, 7117.
    SetChessRandomSeed(1);
    const int expected[] = {346, 130, 10982, 1090, 11656, 7117};
    for (int value : expected) EXPECT_EQ(ChessRandom(32768), value);
}

TEST(ChessRandom, OneChoiceIsAlwaysZero) {
    SetChessRandomSeed(12345);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(ChessRandom(1), 0) << "draw " << i;
}

TEST(ChessRandom, NonPositiveArgumentAnswersZeroSilentlyAndDoesNotDraw) {
    for (int n : {0, -3}) {
        SetChessRandomSeed(1);
        testing::internal::CaptureStdout();
        int value = ChessRandom(n);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(value, 0) << "n " << n;
        EXPECT_EQ(printed, "") << "n " << n;
        // The state is untouched, so the next draw is still the first one.
        EXPECT_EQ(ChessRandom(10), 6) << "n " << n;
    }
}

TEST(ChessRandom, StaysInRangeAndReachesEveryValue) {
    SetChessRandomSeed(7);
    for (int n : {2, 3, 7, 11}) {
        int hits[11] = {};
        for (int i = 0; i < 3000; ++i) {
            int v = ChessRandom(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
            ++hits[v];
        }
        // Each value is drawn roughly 3000 / n times; a generator that sticks
        // to a few values or cycles quickly falls far outside this band.
        for (int v = 0; v < n; ++v) {
            EXPECT_GT(hits[v], 3000 / n / 2) << "n " << n << " value " << v;
            EXPECT_LT(hits[v], 3000 / n * 2) << "n " << n << " value " << v;
        }
    }
}

}  // namespace
