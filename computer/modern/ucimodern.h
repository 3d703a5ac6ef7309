// The modern search as the UCI front end and the bench use it: the same
// calls as UciSearcher, with a table of its own sized in megabytes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "board/board.h"
#include "computer/ucisearch.h"
#include "learn/treeindex.h"
#include "search/modern/searcher.h"
#include "search/modern/threads.h"

namespace modern {

class ModernUciSearcher {
public:
    explicit ModernUciSearcher(int hashMegabytes = 16);
    ~ModernUciSearcher();
    ModernUciSearcher(const ModernUciSearcher&) = delete;
    ModernUciSearcher& operator=(const ModernUciSearcher&) = delete;

    // Searches the side to move's position (left as it was) and returns the
    // chosen move, the null move when there is none. report may be null.
    Move Search(ChessBoard& board, const UciSearchLimits& limits, UciIterationReport report,
                void* context);
    // As UciSearcher: a stop before a search ends that search at once,
    // until ForgetStop.
    // A search that ran out of time raises the same flag; that stop is
    // forgotten when the next search starts, a stop asked for is not.
    void Stop() {
        stopAsked.store(true);
        shared.stop.store(true);
    }
    void ForgetStop() {
        stopAsked.store(false);
        shared.stop.store(false);
    }
    // With the tree on, a timed search stores its move and effort in the
    // tree as it returns; with later set, only at FinishAnswer, which the
    // UCI engine calls once its bestmove is out, so that writing the tree
    // (and checking a large one before the first write) is never on the
    // engine's clock. board is the position searched.
    void StoreAfterAnswer(bool later) { storeLater = later; }
    void FinishAnswer(ChessBoard& board);
    void NewGame();
    void ClearTable() { table->Clear(threads->Count()); }
    bool ResizeTable(int megabytes);
    int TableMegabytes() const { return table->Megabytes(); }
    uint64_t LastNodes() const { return lastNodes; }
    int LastDepth() const { return lastDepth; }
    // The last search's score of its answer, from the side to move's point
    // of view (see ModernSearcher).
    int LastScore() const { return lastScore; }
    uint32_t LastEvaluated() const { return threads->Evaluated(); }
    // Where the searcher's messages ("opening") go (nowhere when null).
    void SetMessageReport(UciMessageReport report, void* context) {
        messageReport = report;
        messageContext = context;
    }
    // As UciSearcher: where the progress goes, and asking for it.
    void SetProgressReport(UciProgressReport report, void* context) {
        progressReport = report;
        progressContext = context;
    }
    void RequestProgress() { shared.progressWanted.store(true); }
    // Before a "go ponder" search starts, by the thread that starts it:
    // the search thinks without a clock until PonderHit.
    void StartPondering() {
        shared.ponderHit.store(false);
        shared.pondering.store(true);
    }
    // The expected move was played: a "go ponder" search becomes the
    // timed search it was given, the time thought so far counting (any
    // thread). Past its aim already, it stops soon.
    void PonderHit() {
        shared.ponderHit.store(true);
        shared.pondering.store(false);
    }
    // Development switches for every search from now on.
    void SetSwitches(const Switches& s) { threads->SetSwitches(s); }
    // The modern evaluation (true) or the program's own terms.
    void UseModernEvaluation(bool modernTerms) { threads->UseModernEvaluation(modernTerms); }
    // Searchers on the same root, this thread's included (never during a
    // search).
    void SetThreads(int count) { threads->SetCount(count); }
    int Threads() const { return threads->Count(); }

private:
    static void Forward(void* context, const ModernReport& report);
    void Message(const char* text) {
        if (messageReport) messageReport(messageContext, text);
    }
    // A move of the tree's experience to play without a search, or null.
    Move MoveFromTree(ChessBoard& board, bool known, int budget, UciIterationReport report,
                      void* context);
    // Keeps the search's move and effort for the position, for FinishAnswer.
    void RememberSearch(ChessBoard& board, Move best);
    struct PendingResult {
        bool waiting = false;
        Move move;
        int hundredths = 0;
        uint32_t evaluated = 0;
        int plies = 0;
        uint32_t hash = 0;
        bool countUse = false;  // a move played from the tree: its use is counted
        int32_t record = -1;    // in this record
    };
    PendingResult pending;
    std::chrono::steady_clock::time_point searchStart;
    bool storeLater = false;
    static void ForwardProgress(void* context, const ModernSearcher& searcher);
    static void ForwardCurrentMove(void* context, const ModernSearcher& searcher);
    UciProgressReport progressReport = nullptr;
    void* progressContext = nullptr;

    std::unique_ptr<ModernTable> table;
    ModernShared shared;
    std::unique_ptr<ModernThreads> threads;
    std::atomic<bool> stopAsked{false};
    std::unique_ptr<ChessBoard> lineBoard;
    std::unique_ptr<ChessBoard> placedBoard;  // the game as the tree files it
    std::unique_ptr<PositionExperience> experience;
    const ChessBoard* root = nullptr;
    UciIterationReport uciReport = nullptr;
    void* uciContext = nullptr;
    UciMessageReport messageReport = nullptr;
    void* messageContext = nullptr;
    uint64_t lastNodes = 0;
    int lastDepth = 0;
    int lastScore = 0;
    // The last line reported: the answer's own line follows it when the
    // answer or the counts differ.
    bool reported = false;
    Move reportedMove;
    uint64_t reportedNodes = 0;
};

// A modern score (side to move's view) as the classic search would give it:
// from White's point of view, a mate at ply p as MatedScore has it.
Score ClassicScore(int score, bool whiteToMove);

// The Evaluation option's default: whether the modern search uses the
// modern evaluation.
constexpr bool MODERN_EVALUATION_DEFAULT = true;

// The modern search's bench: the bench positions, each searched by a new
// searcher to the given depth with the evaluation chosen. The node total is
// its signature (with one thread: several searchers on one root never
// search alike twice).
constexpr int MODERN_BENCH_DEFAULT_DEPTH = 11;
BenchResult RunModernBench(int depth, bool modernEvaluation = MODERN_EVALUATION_DEFAULT,
                           int threads = 1);

}  // namespace modern
