// Time management. The player's own limit aborts the iteration in progress
// when it runs out, so the whole soft limit is normally used; the overrun
// that extendedSearch allows (the score has dropped, the iteration is
// finished without a clock) is cut off at the hard limit by the watchdog.
#include "uci/timeman.h"

#include <algorithm>

namespace {

// With no moves-to-go the rest of the game is taken as this many moves.
constexpr long long DEFAULT_MOVES_TO_GO = 30;
// More moves to go than this are planned as this many.
constexpr long long MAX_MOVES_TO_GO = 40;
constexpr long long SHORTEST_OVERRUN_LIMIT_MS = 100;
// Times are taken up to this before anything is computed from them (every
// product below stays far inside 64 bits), and a budget never exceeds it.
constexpr long long LONGEST_MS = 1000LL * 3600 * 24 * 14;

long long Bounded(long long ms) { return std::clamp(ms, 0LL, LONGEST_MS); }

}  // namespace

TimeBudget BudgetForClock(long long remainingMs, long long incrementMs, int movesToGo,
                          int overheadMs) {
    TimeBudget budget;
    remainingMs = Bounded(remainingMs);
    incrementMs = Bounded(incrementMs);
    long long available = std::max(remainingMs - Bounded(overheadMs), 0LL);
    long long moves =
        movesToGo > 0 ? std::min<long long>(movesToGo, MAX_MOVES_TO_GO) : DEFAULT_MOVES_TO_GO;
    long long share = available / moves + incrementMs * 3 / 4;
    long long soft, hard;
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
        hard = std::max(available / 4, 1LL);
    }
    budget.softMs = int(Bounded(soft));
    budget.hardMs = std::max(int(Bounded(hard)), budget.softMs);
    return budget;
}

TimeBudget BudgetForMoveTime(long long moveTimeMs, int overheadMs) {
    TimeBudget budget;
    moveTimeMs = Bounded(moveTimeMs);
    // A very short move time keeps at least half of itself.
    long long time = std::max(moveTimeMs - std::min(Bounded(overheadMs), moveTimeMs / 2), 1LL);
    if (time < QUICK_MOVE_MS) {
        budget.quick = true;
        budget.hardMs = int(time);
        return budget;
    }
    budget.softMs = budget.hardMs = int(time);
    return budget;
}

ModernBudget ModernBudgetForClock(long long remainingMs, long long incrementMs, int movesToGo,
                                  int overheadMs) {
    ModernBudget budget;
    remainingMs = Bounded(remainingMs);
    incrementMs = Bounded(incrementMs);
    const long long available = std::max(remainingMs - Bounded(overheadMs), 1LL);
    const long long moves = movesToGo > 0 ? std::min<long long>(movesToGo, MAX_MOVES_TO_GO) : 35;
    // The last move before the time control may take most of what is left.
    const bool last = moves == 1;
    long long optimum = available / moves + incrementMs * 3 / 4;
    optimum = std::min(optimum, available * (last ? 6 : 4) / 10);
    long long stop = std::min(optimum * 4, available * (last ? 8 : 5) / 10);
    stop = std::max(stop, optimum);
    budget.optimumMs = int(std::max(optimum, 1LL));
    budget.stopMs = int(std::max(stop, 1LL));
    budget.hardMs = int(std::min(std::max(stop + 10, 1LL), available));
    if (budget.hardMs < budget.stopMs) budget.hardMs = budget.stopMs;
    return budget;
}

ModernBudget ModernBudgetForMoveTime(long long moveTimeMs) {
    ModernBudget budget;
    moveTimeMs = std::max(Bounded(moveTimeMs), 1LL);
    // The answer comes within the last 2% of the time (at least 3 ms
    // before its end, a tenth of a very short one).
    const long long margin = moveTimeMs >= 150 ? std::max(moveTimeMs / 50, 3LL) : moveTimeMs / 10;
    budget.fixedTime = true;
    budget.stopMs = int(std::max(moveTimeMs - margin, 1LL));
    budget.optimumMs = budget.stopMs;
    budget.hardMs = int(moveTimeMs);
    return budget;
}
