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
#include "computer/modern/ucimodern.h"
#include "computer/ucisearch.h"

using UciClock = std::chrono::steady_clock;

// A search that runs longer writes a progress line this often (counted from
// "go"), so that a GUI sees the engine alive between iterations and the
// engine finds out soon when nobody reads it any more.
constexpr std::chrono::milliseconds PROGRESS_INTERVAL{1000};

// The progress line: "info nodes N nps N hashfull N time MS", then
// "currmove M currmovenumber K" when the search has a top-level move under
// way; a move just taken up alone: "info currmove M currmovenumber K".
void FormatProgressLine(const UciProgress& progress, int elapsedMs, char* out, size_t size);

class UciEngine {
public:
    // With a table of the given size in megabytes.
    explicit UciEngine(int hashMegabytes);
    ~UciEngine();
    UciEngine(const UciEngine&) = delete;
    UciEngine& operator=(const UciEngine&) = delete;

    // The calls below that change the player or the table come from the
    // thread that starts the searches, never during a search.

    // Which search answers "go": the modern one (the default) or the
    // classic one. The search not chosen keeps only a small table.
    void UseModernSearch(bool modern);
    // The evaluation of the modern search: the modern one or the classic terms.
    void UseModernEvaluation(bool on);
    bool ModernSearch() const { return modern; }

    // Searchers of the modern search on one root (the classic search
    // always searches alone).
    void SetThreads(int count) { modernSearcher->SetThreads(count); }

    // A fresh player (history, predicted line) and an empty table.
    void NewGame();
    void ClearHash();
    // False, the old table kept, when the memory is missing.
    bool ResizeHash(int megabytes);

    // Starts searching a copy of the board and returns at once; goTime is
    // when the "go" arrived, from which all limits are measured. The side to
    // move must have a legal move. Waits first for the search before, if
    // one still runs. A Stop from any thread after Start has begun is
    // never lost.
    void Start(const ChessBoard& board, const UciSearchLimits& limits, UciClock::time_point goTime);
    // Asks the running search to end (any thread); returns at once. Does
    // nothing when idle.
    void Stop();
    // Waits until the running search, if any, has written its bestmove (any
    // thread; after a Stop, a matter of milliseconds).
    void Wait();
    // Waits for the bestmove only of a search that has been told to stop.
    void WaitIfStopped();
    // The expected move was played: a "go ponder" search of the modern
    // search goes on as the timed search it was given; one without a clock,
    // or of the classic search (which ponders as "go infinite"), answers at
    // once (any thread).
    // False, nothing done, when no search is pondering.
    bool PonderHit();
    // A search runs and has not yet come to its bestmove.
    bool Searching();
    // A search runs that answers only when told to: "go infinite", or
    // pondering still.
    bool Infinite();

    // The last search's answer, for learning the game's result: the
    // position searched (its ply count and hash), the move answered and the
    // last score reported (from White's point of view, and the mate in
    // moves for the side to move, 0 for none). number counts the answers.
    struct Answer {
        unsigned number = 0;
        int plies = 0;
        uint32_t hash = 0;
        Move move;
        int whiteScore = 0;
        int mateIn = 0;
    };
    Answer LastAnswer();

private:
    void Run();
    void Watch();
    void Join();
    static void ReportIteration(void* context, const UciIteration& iteration);
    static void ReportMessage(void* context, const char* text);
    static void ReportProgress(void* context, const UciProgress& progress);
    int ElapsedMs() const;

    std::unique_ptr<UciSearcher> searcher;
    std::unique_ptr<modern::ModernUciSearcher> modernSearcher;
    bool modern = true;
    int tableMegabytes = 1;
    std::unique_ptr<ChessBoard> board;  // the searched copy
    UciSearchLimits limits;
    UciClock::time_point goTime;

    // Written on the search thread only: the last iteration's line, and
    // whether a progress line came after it.
    char lastLine[MAX_PATH_MOVES * 6 + 200] = {};
    bool progressLast = false;
    Answer answer;   // written by the search thread before its bestmove
    Answer current;  // the scores of the search that runs

    std::thread searchThread;
    std::thread watchThread;
    std::mutex mutex;
    std::condition_variable changed;
    bool running = false;    // the search thread has not yet written bestmove
    bool searching = false;  // ... and is not yet writing it
    bool stopped = false;    // "stop", "quit" or the watchdog ended this search
    bool pondering = false;  // a "go ponder" search before its "ponderhit"
    // The second move of the answer's line, for "bestmove ... ponder":
    // the first line of the last iteration reported (search thread only).
    char lineMove[8] = {};
    char ponderMove[8] = {};
};
