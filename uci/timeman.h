// Time management: how long one move may think, from the clock the GUI sends.
#pragma once

// Times in milliseconds.
struct TimeBudget {
    int softMs = 0;               // the player's time limit (the search aborts there)
    int hardMs = 0;               // never thought beyond, overrun included
    bool extendedSearch = false;  // the player may overrun softMs up to hardMs
    bool quick = false;           // no time worth a search: only the first iteration
};

// Time left below which the engine answers at once (thinking only up to half
// the increment), with no overrun.
constexpr long long LOW_TIME_MS = 1000;
// Below this a search is not worth starting: the first iteration only.
constexpr int QUICK_MOVE_MS = 10;

// From our side's remaining time and increment, the moves to the next time
// control (0: the rest of the game) and the overhead kept back for the GUI.
// Times longer than two weeks are taken as two weeks, and no budget is
// longer.
TimeBudget BudgetForClock(long long remainingMs, long long incrementMs, int movesToGo,
                          int overheadMs);

// A fixed time per move ("go movetime").
TimeBudget BudgetForMoveTime(long long moveTimeMs, int overheadMs);

// The modern search's clock, in milliseconds from "go": it aims to answer
// at optimumMs, stops itself at stopMs at the latest, and the watchdog
// stops it at hardMs should it not. With a fixed move time it thinks until
// stopMs, in the last few per cent of the time.
struct ModernBudget {
    int optimumMs = 0;
    int stopMs = 0;
    int hardMs = 0;
    bool fixedTime = false;
};

ModernBudget ModernBudgetForClock(long long remainingMs, long long incrementMs, int movesToGo,
                                  int overheadMs);
ModernBudget ModernBudgetForMoveTime(long long moveTimeMs);
