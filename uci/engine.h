// The engine behind "go": the program's own computer player (through the
// UciSearcher) searching a copy of the position on a thread of its own, a
// watchdog that enforces the hard time limit, and the "info" and "bestmove"
// lines.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "board/board.h"
#include "search/ucisearch.h"

using UciClock = std::chrono::steady_clock;

// What one "go" asks for, already turned into the player's settings.
struct SearchLimits {
    int lastIteration = -1;       // deepest iteration to run; -1 for no depth limit
    uint32_t nodes = 0;           // visited moves after which the search stops; 0 none
    int softMs = 0;               // the player's time limit; 0 for an untimed search
    int hardMs = 0;               // the watchdog stops the search here; 0 none
    bool extendedSearch = false;  // the player may overrun softMs (never hardMs)
    bool infinite = false;        // bestmove only after "stop" (or "quit")
    bool useBook = false;
    bool useLearning = false;
};

class UciEngine {
public:
    UciEngine();
    ~UciEngine();
    UciEngine(const UciEngine&) = delete;
    UciEngine& operator=(const UciEngine&) = delete;

    // A fresh player (history, predicted line) and an empty table.
    void NewGame();
    void ClearHash();
    // The table's entries per half for a size in megabytes: as many as fit,
    // never fewer than the console's table.
    static uint32_t EntriesForMegabytes(int megabytes);
    // False, the old table kept, when the memory is missing.
    bool ResizeHash(int megabytes);

    // Starts searching a copy of the board and returns at once; goTime is
    // when the "go" arrived, from which all limits are measured. The side to
    // move must have a legal move.
    void Start(const ChessBoard& board, const SearchLimits& limits, UciClock::time_point goTime);
    // Asks the search to end; returns at once. Does nothing when idle.
    void Stop();
    // Waits until the search has written its bestmove (after a Stop, a
    // matter of milliseconds).
    void Wait();
    bool Infinite() const { return limits.infinite; }

private:
    void Run();
    void Watch();
    static void ReportIteration(void* context, const UciIteration& iteration);
    static void ReportMessage(void* context, const char* text);
    int ElapsedMs() const;

    std::unique_ptr<UciSearcher> searcher;
    std::unique_ptr<ChessBoard> board;  // the searched copy
    SearchLimits limits;
    UciClock::time_point goTime;

    std::thread searchThread;
    std::thread watchThread;
    std::mutex mutex;
    std::condition_variable changed;
    bool running = false;        // the search thread has not yet written bestmove
    bool stopped = false;        // "stop", "quit" or the watchdog ended this search
    uint32_t reportedNodes = 0;  // the count of the last info line
};
