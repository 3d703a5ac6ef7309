/*
 * Runs one chess search on several threads and picks one answer from their results. SetCount
 * creates or ends helpers, each with its own searcher and a thread that sleeps in Loop; SetRoot
 * must come before Think, which wakes them by raising a search number, searches on the caller's
 * thread, then stops and waits for them. The mutex guards that number, the count of running
 * helpers and the quit flags. Helpers read the root without the lock, relying on it being set
 * before the number is raised.
 */
#include "search/modern/threads.h"

#include <new>

#include "board/fatal.h"

namespace modern {

bool HelperSkipsDepth(int helper, int depth) {
    if (helper <= 0 || depth <= 1) return false;
    // Group g holds helpers g(g-1)+1 .. g(g+1): 2g of them, leaving out
    // blocks of g depths, each starting its blocks one depth later.
    int group = 1;
    while (helper > group * (group + 1)) ++group;
    // The phase runs from 0 to 2 * group - 1. Helper 3 has group 2 and phase 0, so it leaves out
    // depths 2, 3, 6 and 7; helper 4 has phase 1 and leaves out 2, 5 and 6.
    const int phase = helper - group * (group - 1) - 1;
    return (depth + phase) / group % 2 == 1;
}

int BestFinishedLine(const FinishedLine* lines, int count) {
    int best = 0;
    for (int i = 1; i < count; ++i)
        if (lines[i].depth > lines[best].depth && lines[i].score > lines[best].score) best = i;
    return best;
}

struct ModernThreads::Helper {
    std::unique_ptr<ModernSearcher> searcher;
    std::thread thread;
    uint64_t searched = 0;  // the last search number it has taken
    bool quit = false;
};

namespace {

std::unique_ptr<ModernSearcher> NewSearcher(ModernShared& shared, bool main) {
    auto made = std::unique_ptr<ModernSearcher>(new (std::nothrow) ModernSearcher(shared, main));
    if (!made) FatalChessError("Out of memory creating the modern searcher");
    return made;
}

}  // namespace

ModernThreads::ModernThreads(ModernShared& s) : shared(s), main(NewSearcher(s, true)) {
    best = main.get();
}

// Threads must be joined before their std::thread objects are destroyed, or the program
// terminates.
ModernThreads::~ModernThreads() { EndHelpers(0); }

void ModernThreads::SetCount(int count) {
    if (count < 1) count = 1;
    if (count > MAX_SEARCH_THREADS) count = MAX_SEARCH_THREADS;
    const int wanted = count - 1;
    if (wanted < helperCount) EndHelpers(wanted);
    while (helperCount < wanted) {
        auto helper = std::unique_ptr<Helper>(new (std::nothrow) Helper);
        if (!helper) FatalChessError("Out of memory creating the modern searcher");
        helper->searcher = NewSearcher(shared, false);
        helper->searcher->SetHelperIndex(helperCount + 1);
        helper->searcher->SetSwitches(main->GetSwitches());
        helper->searcher->UseModernEvaluation(main->ModernEvaluation());
        // A new helper counts past searches as taken; starting from 0 after earlier searches, it
        // would wake at once and upset the running count.
        helper->searched = searchNumber;
        Helper& h = *helper;
        searchers[helperCount] = h.searcher.get();
        helpers[helperCount++] = std::move(helper);
        // Started last, when the helper is fully set up. The reference stays good because moving
        // the unique_ptr leaves the Helper where it is.
        h.thread = std::thread(&ModernThreads::Loop, this, std::ref(h));
    }
    shared.helpers = searchers;
    shared.helperCount = helperCount;
    best = main.get();
}

void ModernThreads::EndHelpers(int keep) {
    {
        // Setting the flags under the lock keeps a helper from missing the wake-up between testing
        // its condition and falling asleep.
        std::lock_guard<std::mutex> lock(mutex);
        for (int i = keep; i < helperCount; ++i) helpers[i]->quit = true;
    }
    wake.notify_all();
    for (int i = keep; i < helperCount; ++i) {
        // The thread uses its Helper until it returns, so the join precedes the reset.
        helpers[i]->thread.join();
        helpers[i].reset();
        searchers[i] = nullptr;
    }
    if (helperCount > keep) helperCount = keep;
    shared.helperCount = helperCount;
    // The last answer may have come from a searcher just destroyed.
    best = main.get();
}

void ModernThreads::NewGame() {
    main->NewGame();
    for (int i = 0; i < helperCount; ++i) helpers[i]->searcher->NewGame();
}

void ModernThreads::SetSwitches(const Switches& s) {
    main->SetSwitches(s);
    for (int i = 0; i < helperCount; ++i) helpers[i]->searcher->SetSwitches(s);
}

void ModernThreads::UseModernEvaluation(bool modernTerms) {
    main->UseModernEvaluation(modernTerms);
    for (int i = 0; i < helperCount; ++i) helpers[i]->searcher->UseModernEvaluation(modernTerms);
}

uint32_t ModernThreads::Evaluated() const {
    uint32_t total = main->Evaluated();
    for (int i = 0; i < helperCount; ++i) total += helpers[i]->searcher->Evaluated();
    return total;
}

int ModernThreads::SetRoot(const ChessBoard& board, const MoveList* only) {
    root = &board;
    rootOnly = only;
    best = main.get();
    return main->SetRoot(board, only);
}

// A helper's life: asleep until a search starts or it is told to end.
void ModernThreads::Loop(Helper& h) {
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        wake.wait(lock, [&] { return h.quit || h.searched != searchNumber; });
        if (h.quit) return;
        h.searched = searchNumber;
        lock.unlock();
        // The lock is released here so that helpers search in parallel.
        h.searcher->SetRoot(*root, rootOnly);
        h.searcher->Think(nullptr, nullptr);
        lock.lock();
        if (--running == 0) idle.notify_all();
    }
}

Move ModernThreads::Think(ModernReportFn report, void* context) {
    if (helperCount == 0) return main->Think(report, context);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Cleared before the wake-up, since the previous Think left it set.
        shared.helpersDone.store(false);
        running = helperCount;
        ++searchNumber;
        // No count of the last search is read as this one's.
        for (int i = 0; i < helperCount; ++i) helpers[i]->searcher->ForgetNodes();
    }
    wake.notify_all();
    main->Think(report, context);
    shared.helpersDone.store(true);
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition also covers helpers that all finished before this wait began.
        idle.wait(lock, [this] { return running == 0; });
    }

    FinishedLine lines[MAX_SEARCH_THREADS];
    ModernSearcher* all[MAX_SEARCH_THREADS];
    all[0] = main.get();
    for (int i = 0; i < helperCount; ++i) all[i + 1] = helpers[i]->searcher.get();
    for (int i = 0; i <= helperCount; ++i) {
        lines[i].depth = all[i]->RootCount() > 0 ? all[i]->CompletedDepth() : 0;
        lines[i].score = all[i]->BestRoot().score;
    }
    best = all[BestFinishedLine(lines, helperCount + 1)];
    return best->BestRoot().move;
}

}  // namespace modern
