// The engine behind "go".
//
// The search thread runs the searcher on a copy of the position; the player
// reports every completed iteration, and the report becomes an "info" line.
// The watchdog thread sleeps until the hard limit and then raises the
// player's stop flag, which the search tests at every node, so no overrun
// can outlast it. "stop" and "quit" raise the same flag from the input
// thread.
#include "uci/engine.h"

#include <cstdio>
#include <new>

#include "board/fatal.h"
#include "board/ucimove.h"
#include "search/transtable.h"
#include "uci/uci.h"

namespace {

template <typename T>
T* NewOrDie(T* made) {
    if (made == nullptr) FatalChessError("Out of memory creating the UCI engine");
    return made;
}

bool IsPrime(uint32_t n) {
    if (n < 2) return false;
    for (uint32_t d = 2; uint64_t(d) * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

}  // namespace

UciEngine::UciEngine() {
    searcher.reset(NewOrDie(new (std::nothrow) UciSearcher));
    searcher->SetMessageReport(ReportMessage, this);
    board.reset(NewOrDie(new (std::nothrow) ChessBoard));
}

UciEngine::~UciEngine() {
    Stop();
    Wait();
}

void UciEngine::NewGame() { searcher->NewGame(); }

void UciEngine::ClearHash() { searcher->ClearTable(); }

// The table's slot is hashCode % size, so the size is kept prime, as the
// console's 49663 is, whatever the bits of the hash codes.
uint32_t UciEngine::EntriesForMegabytes(int megabytes) {
    uint64_t bytes = uint64_t(megabytes < 1 ? 1 : megabytes) * 1024 * 1024;
    uint64_t fit = bytes / (2 * sizeof(TranspositionEntry));
    if (fit <= TRANSPOSITION_TABLE_SIZE) return TRANSPOSITION_TABLE_SIZE;
    uint32_t entries = fit > UINT32_MAX ? UINT32_MAX : uint32_t(fit);
    while (!IsPrime(entries)) --entries;
    return entries;
}

bool UciEngine::ResizeHash(int megabytes) {
    uint32_t entries = EntriesForMegabytes(megabytes);
    return searcher->ResizeTable(entries);
}

void UciEngine::Start(const ChessBoard& position, const SearchLimits& newLimits,
                      UciClock::time_point start) {
    Wait();
    *board = position;
    limits = newLimits;
    goTime = start;
    running = true;
    stopped = false;
    reportedNodes = 0;
    searchThread = std::thread(&UciEngine::Run, this);
    if (limits.hardMs > 0) watchThread = std::thread(&UciEngine::Watch, this);
}

void UciEngine::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
    }
    searcher->Stop();
    changed.notify_all();
}

// The searcher forgets a stop that comes before its search has begun, so a
// stop is given again every millisecond until the search has answered.
void UciEngine::Wait() {
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (running) {
            if (stopped) {
                searcher->Stop();
                changed.wait_for(lock, std::chrono::milliseconds(1));
            } else {
                changed.wait(lock);  // the answer, or a stop
            }
        }
    }
    if (searchThread.joinable()) searchThread.join();
    if (watchThread.joinable()) watchThread.join();
}

int UciEngine::ElapsedMs() const {
    auto elapsed = UciClock::now() - goTime;
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void UciEngine::Run() {
    UciSearchLimits search;
    search.depth = limits.lastIteration >= 0 ? limits.lastIteration + 1 : 0;
    search.moveTimeMs = limits.softMs;
    search.nodes = limits.nodes;
    search.extendedSearch = limits.extendedSearch;
    search.useOpeningBook = limits.useBook;
    search.useLearnTree = limits.useLearning;
    // The console's bias: a random choice among moves that tie for the best.
    Move move = searcher->Search(*board, search, 1, ReportIteration, this);

    if (limits.infinite) {
        // An infinite search answers only when told to, even if it has
        // run out of iterations (a mate found, the depth limit reached).
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return stopped; });
    }
    // The moves searched since the last info line (an iteration cut short),
    // and the time from "go" to the answer.
    unsigned long long nodes = searcher->LastNodes();
    if (nodes > reportedNodes) {
        int ms = ElapsedMs();
        UciReply("info nodes %llu nps %llu time %d", nodes,
                 nodes * 1000 / unsigned(ms > 0 ? ms : 1), ms);
    }
    // The player always answers with one of the legal moves; should it
    // ever not, the GUI still gets a legal one.
    MoveList legal;
    board->GenMoves(legal, nullptr);
    if (legal.count > 0 && !legal.ContainsMove(move)) {
        UciReply("info string the search gave no legal move; playing the first one");
        move = legal.m[0];
    }
    char text[UCI_MOVE_SIZE];
    WriteUciMove(move, board->WhiteToMove(), text);
    UciReply("bestmove %s", text);
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
    }
    changed.notify_all();
}

void UciEngine::Watch() {
    std::unique_lock<std::mutex> lock(mutex);
    auto deadline = goTime + std::chrono::milliseconds(limits.hardMs);
    if (changed.wait_until(lock, deadline, [this] { return !running; })) return;
    stopped = true;
    while (running) {
        searcher->Stop();
        changed.wait_for(lock, std::chrono::milliseconds(1));
    }
}

// One line per completed iteration: the depth in UCI terms (iteration 0
// already searches every move to the quiescence, so it is depth 1), the
// score for the side to move, the counts and the line.
void UciEngine::ReportIteration(void* context, const UciIteration& it) {
    UciEngine& engine = *static_cast<UciEngine*>(context);
    char score[24];
    if (it.mateIn != 0)
        std::snprintf(score, sizeof score, "mate %d", it.mateIn);
    else
        std::snprintf(score, sizeof score, "cp %d", it.scoreCp);
    int ms = engine.ElapsedMs();
    unsigned long long nodes = it.nodes;
    engine.reportedNodes = it.nodes;
    UciReply("info depth %d score %s nodes %llu nps %llu time %d pv %s", it.depth, score, nodes,
             nodes * 1000 / unsigned(ms > 0 ? ms : 1), ms, it.pv);
}

void UciEngine::ReportMessage(void*, const char* text) { UciReply("info string %s", text); }
