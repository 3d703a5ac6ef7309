// Time management. The player's own limit aborts the iteration in progress
// when it runs out, so the whole soft limit is normally used; the overrun
// that extendedSearch allows (the score has dropped, the iteration is
// finished without a clock) is cut off at the hard limit by the watchdog.
#include "uci/timeman.h"

#include <algorithm>

namespace {

// With no moves-to-go the rest of the game is taken as this many moves.
constexpr int DEFAULT_MOVES_TO_GO = 30;
// More moves to go than this are planned as this many.
constexpr int MAX_MOVES_TO_GO = 40;
constexpr long SHORTEST_OVERRUN_LIMIT_MS = 100;

int Clamp(long value) { return int(std::clamp(value, 0L, 1000L * 3600 * 24 * 30)); }

}  // namespace

TimeBudget BudgetForClock(long remainingMs, long incrementMs, int movesToGo, int overheadMs) {
    TimeBudget budget;
    remainingMs = std::max(remainingMs, 0L);
    incrementMs = std::max(incrementMs, 0L);
    long available = std::max(remainingMs - overheadMs, 0L);
    long moves = movesToGo > 0 ? std::min(movesToGo, MAX_MOVES_TO_GO) : DEFAULT_MOVES_TO_GO;
    long share = available / moves + incrementMs * 3 / 4;
    long soft, hard;
    if (remainingMs < LOW_TIME_MS) {
        // Under a second left: an answer at once, with a little thought only
        // where the increment pays for it, and no overrun.
        soft = std::min(incrementMs / 2, available / 10);
        hard = std::min(2 * soft, available / 3);
    } else {
        soft = std::min(share, available * 6 / 10);
        hard = std::min(4 * soft, available * 8 / 10);
        budget.extendedSearch = true;
    }
    // The player restores its limit after an overrun, and takes none below
    // a tenth of a second: shorter searches never overrun.
    if (soft < SHORTEST_OVERRUN_LIMIT_MS) budget.extendedSearch = false;
    if (soft < QUICK_MOVE_MS) {
        budget.quick = true;
        budget.extendedSearch = false;
        soft = 0;
        hard = std::max(available / 4, 1L);
    }
    budget.softMs = Clamp(soft);
    budget.hardMs = std::max(Clamp(hard), budget.softMs);
    return budget;
}

TimeBudget BudgetForMoveTime(long moveTimeMs, int overheadMs) {
    TimeBudget budget;
    // A very short move time keeps at least half of itself.
    long time = std::max(moveTimeMs - std::min(long(overheadMs), moveTimeMs / 2), 1L);
    if (time < QUICK_MOVE_MS) {
        budget.quick = true;
        budget.hardMs = Clamp(time);
        return budget;
    }
    budget.softMs = budget.hardMs = Clamp(time);
    return budget;
}
