// Several searchers on one root (a lazy parallel search): the main searcher
// thinks on the caller's thread and alone keeps the clock and reports; the
// helpers search the same root on threads of their own, each leaving out
// some iterations so that they run ahead of the main searcher, and what
// they find reaches it through the shared table. Nothing a search changes
// is shared but the table and the stop flags.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "board/board.h"
#include "search/modern/searcher.h"

namespace modern {

// Searchers at most, whatever the machine.
constexpr int MAX_SEARCH_THREADS = 256;

// Whether helper number `helper` (1 and up; 0 is the main searcher, which
// searches every depth) leaves out the iteration of that depth. Helpers
// come in groups that leave out blocks of 1, 2, 3 ... depths in turn, each
// helper of a group starting at another depth, so that at any moment some
// of them are a ply or more ahead of the main searcher. The first depth is
// never left out: every searcher then has an answer.
bool HelperSkipsDepth(int helper, int depth);

// What a searcher has when the search ends: the depth of its last
// completed iteration (0 for none) and the score of its best root move.
struct FinishedLine {
    int depth = 0;
    int score = 0;
};

// Which of the lines (the main searcher's first) the answer comes from: a
// helper's is taken over the best so far when it was searched deeper and
// promises more; otherwise the main searcher's, which kept the clock and
// told the GUI, stands.
int BestFinishedLine(const FinishedLine* lines, int count);

class ModernThreads {
public:
    // One searcher, the main one, which searches on the caller's thread.
    explicit ModernThreads(ModernShared& shared);
    ~ModernThreads();
    ModernThreads(const ModernThreads&) = delete;
    ModernThreads& operator=(const ModernThreads&) = delete;

    // Searchers in all, helpers made or ended to match (1 to
    // MAX_SEARCH_THREADS; never during a search). The new helpers take the
    // main searcher's switches and evaluation and know nothing of earlier
    // games.
    void SetCount(int count);
    int Count() const { return 1 + helperCount; }

    ModernSearcher& Main() { return *main; }
    void NewGame();
    void SetSwitches(const Switches& s);
    void UseModernEvaluation(bool modernTerms);

    // The root for every searcher (see ModernSearcher::SetRoot); the
    // helpers take it when their search starts. The board must stay as it
    // is until Think returns. Returns the number of root moves.
    int SetRoot(const ChessBoard& board, const MoveList* only = nullptr);

    // The helpers start, the main searcher thinks on this thread; once it
    // has its answer the helpers are stopped and waited for. Returns the
    // move of the best finished line of all (the null move when the root
    // has none).
    Move Think(ModernReportFn report, void* context);

    // The searcher whose line the answer of the last Think comes from.
    ModernSearcher& Best() { return *best; }
    // Every searcher's nodes in the last (or running) Think.
    uint64_t Nodes() const { return main->AllNodes(); }
    // Every searcher's evaluations in the last Think.
    uint32_t Evaluated() const;

private:
    struct Helper;
    void Loop(Helper& helper);
    void EndHelpers(int keep);

    ModernShared& shared;
    std::unique_ptr<ModernSearcher> main;
    ModernSearcher* best = nullptr;
    std::unique_ptr<Helper> helpers[MAX_SEARCH_THREADS - 1];
    ModernSearcher* searchers[MAX_SEARCH_THREADS - 1] = {};
    int helperCount = 0;

    // The root the helpers search and the only-moves list, read by them
    // while the search runs.
    const ChessBoard* root = nullptr;
    const MoveList* rootOnly = nullptr;

    std::mutex mutex;
    std::condition_variable wake;  // a search to start, or an end
    std::condition_variable idle;  // a helper has finished its search
    uint64_t searchNumber = 0;     // raised by each Think
    int running = 0;               // helpers not yet done with this search
};

}  // namespace modern
