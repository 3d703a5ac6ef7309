// The tree trainer.

#include "learn/trainer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/notation.h"

namespace {

// Training ends at damage (reported by the walks) and at a write that failed
// (said where it failed): no later result could be stored.
bool Stopped(const LearnTree& tree) { return tree.Damaged() || TreeWritesFailed(); }

// Records whose replies the current descent has entered, by depth. A sound
// tree never leads back to one of them.
int32_t trail[TRAINER_DEPTHS];

bool OnTrail(LearnTree& tree, int32_t index, int depth) {
    for (int d = 0; d < depth; ++d) {
        if (trail[d] == index) {
            tree.ReportDamage();
            return true;
        }
    }
    return false;
}

// Reads the next record of a chain; chain 0 is the root chain, absent in an
// empty tree. False at a failed read (damage is reported by the walk).
bool ReadChainRecord(LearnTree& tree, LearnTree::Walk& walk, int32_t index, LearnBranch& branch) {
    if (index == 0 && tree.RecordCount() == 0) return false;
    return tree.FollowLink(walk, index, branch);
}

// The position of the chain is trained when one of its branches was searched
// for at least the limit. False also when a read fails.
bool ChainUntrained(LearnTree& tree, LearnTree::Walk& walk, int32_t chain, int timeLimit) {
    for (int32_t index = chain; index != -1;) {
        LearnBranch branch;
        if (!ReadChainRecord(tree, walk, index, branch) || branch.searchTime >= timeLimit)
            return false;
        index = branch.sibling;
    }
    return true;
}

// The record's move as the generator makes it in this position, or false
// when the move is not legal here (only a damaged file holds such a move).
bool LegalTreeMove(LearnTree& tree, ChessBoard& board, Move stored, Move& move) {
    if (board.FindLegalMove(stored, move)) return true;
    tree.ReportDamage();
    return false;
}

// Goes down the tree's moves from the chain at depth to the positions at
// targetDepth, making each move on the board and taking it back, and calls
// visit(chain) for each of them in chain order; path[d] is the move made at
// depth d. Stops at a failed read or damage.
template <class Visit>
void VisitDepth(LearnTree& tree, LearnTree::Walk& walk, int32_t chain, ChessBoard& board,
                int targetDepth, int depth, Move path[], Visit& visit) {
    if (depth > targetDepth) return;
    if (depth == targetDepth) {
        visit(chain);
        return;
    }
    for (int32_t index = chain; index != -1;) {
        LearnBranch branch;
        if (!ReadChainRecord(tree, walk, index, branch) || OnTrail(tree, index, depth)) return;
        Move move;
        if (!LegalTreeMove(tree, board, branch.move, move)) return;
        trail[depth] = index;
        path[depth] = move;
        UnmoveInfo info;
        board.MakeMoveForSide(move, info, true, true);
        VisitDepth(tree, walk, branch.child, board, targetDepth, depth + 1, path, visit);
        board.UnmakeMoveForSide(move, info);
        if (Stopped(tree)) return;
        index = branch.sibling;
    }
}

// Stores the move a search found for the position of the board and reports
// it; counts the search.
void StoreResult(LearnTree& tree, int timeLimit, ChessBoard& board, Move move, uint32_t evaluated,
                 int target) {
    char text[32];
    FormatMove(board, move, text);
    if (tree.verbose) {
        std::printf(">>> Best move = [%s]    score = %d\n", text, int(move.score));
        std::fflush(stdout);
    }
    const int stored = tree.RememberMove(board, move, timeLimit, evaluated);
    ++tree.training.finished;
    if (stored == 1) {
        ++tree.training.updates;
        if (tree.verbose) {
            std::printf(">>> Just modified an existing branch.\n");
            std::fflush(stdout);
        }
    } else if (stored == 2) {
        ++tree.training.branches;
        ++tree.training.remainingAtDepth[target + 1];
        if (tree.verbose) {
            std::printf(">>> Just added a new branch!\n");
            std::fflush(stdout);
        }
    }
    if (tree.verbose) {
        std::printf(">>> finished=%lu  branches=%lu  updates=%lu\n", tree.training.finished,
                    tree.training.branches, tree.training.updates);
        std::fflush(stdout);
    }
}

// Asks the searcher's player of the side to move for its move; false when it
// gives none.
bool SearchWith(TrainerPlayers players, ChessBoard& board, Move& move, uint32_t& evaluated) {
    const bool white = board.WhiteToMove();
    ChessPlayer& player = white ? players.white : players.black;
    EvalCounter& counter = white ? players.whiteCount : players.blackCount;
    int timeSpent = 0;
    if (!player.GetMove(board, move, timeSpent)) return false;
    evaluated = counter.evaluatedCount;
    return true;
}

// The progress line of the depth: the untrained positions left and the time
// they need, shared out among the searchers.
void ShowRemaining(const LearnTree& tree, int target, int timeLimit, int searchers) {
    const unsigned long remaining = tree.training.remainingAtDepth[target];
    if (!tree.verbose || remaining == 0) return;
    std::printf("\r###  depth=%d --- Remaining nodes at this depth: %-10lu", target, remaining);
    std::fflush(stdout);
    PrintTimeEstimate(tree.training, target, timeLimit, searchers);
}

// An untrained position is taken up: the progress line ends and the position
// is counted off its depth.
void TakeUpPosition(LearnTree& tree, int target) {
    if (tree.verbose) {
        std::printf("\n");
        std::fflush(stdout);
    }
    unsigned long& remaining = tree.training.remainingAtDepth[target];
    if (remaining > 0) --remaining;
}

void SearchPosition(LearnTree& tree, int timeLimit, ChessUI& ui, TrainerPlayers players,
                    ChessBoard& board, int target) {
    ui.DrawBoard(board);
    MoveList legal;
    if (board.GenMoves(legal, nullptr) == 0) return;
    Move move;
    uint32_t evaluated = 0;
    if (!SearchWith(players, board, move, evaluated)) return;
    StoreResult(tree, timeLimit, board, move, evaluated, target);
}

}  // namespace

unsigned long CountUntrained(LearnTree& tree, LearnTree::Walk& walk, int32_t chain, int targetDepth,
                             int depth, int timeLimit) {
    if (depth > targetDepth) return 0;
    if (depth == targetDepth) return ChainUntrained(tree, walk, chain, timeLimit) ? 1 : 0;
    unsigned long count = 0;
    for (int32_t index = chain; index != -1;) {
        LearnBranch branch;
        if (!ReadChainRecord(tree, walk, index, branch) || OnTrail(tree, index, depth)) return 0;
        trail[depth] = index;
        count += CountUntrained(tree, walk, branch.child, targetDepth, depth + 1, timeLimit);
        if (tree.Damaged()) return 0;
        index = branch.sibling;
    }
    return count;
}

void TrainAtDepth(LearnTree& tree, LearnTree::Walk& walk, int32_t chain, int timeLimit, ChessUI& ui,
                  TrainerPlayers players, ChessBoard& board, int targetDepth, int depth) {
    auto train = [&](int32_t position) {
        ShowRemaining(tree, targetDepth, timeLimit, 1);
        if (!ChainUntrained(tree, walk, position, timeLimit)) return;
        TakeUpPosition(tree, targetDepth);
        SearchPosition(tree, timeLimit, ui, players, board, targetDepth);
    };
    Move path[MAX_TREE_PLIES];
    VisitDepth(tree, walk, chain, board, targetDepth, depth, path, train);
}

void PrintTimeEstimate(const TrainerProgress& progress, int depth, int timeLimit, int jobs) {
    const long seconds = long(double(progress.remainingAtDepth[depth]) * double(timeLimit) * 0.01 /
                              double(jobs < 1 ? 1 : jobs));
    const long days = seconds / 86400;
    const long hours = (seconds / 3600) % 24;
    const long minutes = (seconds / 60) % 60;
    std::printf("(");
    if (days >= 1) std::printf("%ld day%s + ", days, days == 1 ? "" : "s");
    std::printf("%02ld:%02ld:%02ld)", hours, minutes, seconds % 60);
    std::fflush(stdout);
}

namespace {

// The greeting, the tree's size and the untrained positions of every depth,
// which fill the counters. False when there is nothing to train: no file, or
// a damaged one.
bool StartTraining(LearnTree& tree, int timeLimit) {
    std::printf("Entering tree trainer!\n\n");
    std::fflush(stdout);
    if (!tree.OpenForOperation(false)) {
        if (!tree.Damaged()) {
            std::printf("Cannot open training file '%s'\n", LearnTreeFileName());
            std::fflush(stdout);
        }
        return false;
    }
    std::printf("Number of nodes in tree = %lu\n", (unsigned long)tree.RecordCount());

    std::printf("[ ");
    for (int d = 0; d < TRAINER_DEPTHS; ++d) {
        LearnTree::Walk walk;
        unsigned long count = 0;
        if (d == 0) {
            // An empty tree has no root chain and counts nothing here.
            count = tree.RecordCount() > 0 && ChainUntrained(tree, walk, 0, timeLimit) ? 1 : 0;
        } else {
            count = CountUntrained(tree, walk, 0, d, 0, timeLimit);
        }
        tree.training.remainingAtDepth[d] = count;
        std::printf("%lu ", count);
        std::fflush(stdout);
    }
    std::printf("]\n\n");
    if (tree.Damaged()) return false;
    std::printf("Starting training...\n\n");
    return true;
}

}  // namespace

void TrainTree(LearnTree& tree, TrainerPlayers players, ChessBoard& board, ChessUI& ui,
               int timeLimit) {
    TreeOperation operation(tree);
    if (!StartTraining(tree, timeLimit)) return;
    for (int d = 0; d <= MAX_TREE_PLIES; ++d) {
        std::printf("###  Examining depth %u\n", unsigned(d));
        std::fflush(stdout);
        LearnTree::Walk walk;
        TrainAtDepth(tree, walk, 0, timeLimit, ui, players, board, d, 0);
        if (Stopped(tree)) return;
    }
}

// ---------------------------------------------------------------------------
// Training with several searchers at once

namespace {

// An untrained position of the depth being trained: the moves that lead to
// it from the initial position, as the generator makes them, and what its
// search found (a mate or stalemate is shown but not searched).
struct TrainingJob {
    Move path[MAX_TREE_PLIES];
    int plies = 0;
    bool searched = false;
    Move move;
    uint32_t evaluated = 0;
};

void ReplayPath(const TrainingJob& job, ChessBoard& board) {
    board.Reset();
    for (int i = 0; i < job.plies; ++i) {
        Move move = job.path[i];
        UnmoveInfo info;
        board.MakeMoveForSide(move, info, true, true);
    }
}

// The untrained positions at targetDepth, in the order the single searcher
// visits them.
void CollectUntrained(LearnTree& tree, int timeLimit, int targetDepth,
                      std::vector<TrainingJob>& jobs) {
    LearnTree::Walk walk;
    auto board = std::make_unique<ChessBoard>();
    Move path[MAX_TREE_PLIES];
    auto collect = [&](int32_t position) {
        if (!ChainUntrained(tree, walk, position, timeLimit)) return;
        TrainingJob& job = jobs.emplace_back();
        job.plies = targetDepth;
        for (int i = 0; i < targetDepth; ++i) job.path[i] = path[i];
    };
    VisitDepth(tree, walk, 0, *board, targetDepth, 0, path, collect);
}

// Hands the jobs of one depth to the searchers, each on a thread of its own
// with a board of its own, and gives the results to the one writer in the
// order of the jobs.
class JobBoard {
public:
    explicit JobBoard(std::vector<TrainingJob>& all) : jobs(all), done(all.size(), false) {}

    // Runs on a searcher's thread until the jobs are taken or the writer
    // stops.
    void Search(TrainerPlayers players) {
        auto board = std::make_unique<ChessBoard>();
        for (;;) {
            const size_t i = next.fetch_add(1);
            if (i >= jobs.size() || stopping.load()) return;
            TrainingJob& job = jobs[i];
            ReplayPath(job, *board);
            MoveList legal;
            if (board->GenMoves(legal, nullptr) > 0)
                job.searched = SearchWith(players, *board, job.move, job.evaluated);
            std::lock_guard<std::mutex> lock(mutex);
            done[i] = true;
            finished.notify_all();
        }
    }

    // Waits until the job's searcher is done with it; with a watcher, asks it
    // now and then whether to stop waiting (false then).
    bool WaitFor(size_t i, TrainerWatcher* watcher) {
        std::unique_lock<std::mutex> lock(mutex);
        if (watcher == nullptr) {
            finished.wait(lock, [&] { return bool(done[i]); });
            return true;
        }
        while (!finished.wait_for(lock, std::chrono::milliseconds(100),
                                  [&] { return bool(done[i]); })) {
            lock.unlock();
            const bool stop = watcher->StopRequested();
            lock.lock();
            if (stop) return false;
        }
        return true;
    }

    // The searchers take no more jobs; the searches under way run out.
    void Stop() { stopping.store(true); }

private:
    std::vector<TrainingJob>& jobs;
    std::vector<bool> done;
    std::atomic<size_t> next{0};
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable finished;
};

// One depth: the untrained positions are searched by all the searchers at
// once, and the writer stores the results in the walk's order, exactly as
// the single searcher would have met them.
// False when the watcher stopped it.
bool TrainDepthWithJobs(LearnTree& tree, const std::vector<TrainerPlayers>& searchers, ChessUI& ui,
                        int timeLimit, int target, TrainerWatcher* watcher) {
    std::vector<TrainingJob> jobs;
    CollectUntrained(tree, timeLimit, target, jobs);
    if (Stopped(tree) || jobs.empty()) return true;

    JobBoard jobBoard(jobs);
    std::vector<std::thread> threads;
    const size_t used = searchers.size() < jobs.size() ? searchers.size() : jobs.size();
    for (size_t k = 0; k < used; ++k)
        threads.emplace_back([&jobBoard, players = searchers[k]] { jobBoard.Search(players); });

    auto board = std::make_unique<ChessBoard>();
    bool whole = true;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (!jobBoard.WaitFor(i, watcher) || (watcher && watcher->StopRequested())) {
            // Nothing more is stored: the searches under way end at once.
            jobBoard.Stop();
            watcher->StopSearches();
            whole = false;
            break;
        }
        const TrainingJob& job = jobs[i];
        ShowRemaining(tree, target, timeLimit, int(searchers.size()));
        TakeUpPosition(tree, target);
        ReplayPath(job, *board);
        ui.DrawBoard(*board);
        if (job.searched) StoreResult(tree, timeLimit, *board, job.move, job.evaluated, target);
        if (Stopped(tree)) {
            jobBoard.Stop();
            break;
        }
        if (watcher) watcher->PositionDone(tree.training, target);
    }
    for (std::thread& thread : threads) thread.join();
    return whole;
}

}  // namespace

bool TrainTreeWithJobs(LearnTree& tree, const std::vector<TrainerPlayers>& searchers, ChessUI& ui,
                       int timeLimit, TrainerWatcher* watcher) {
    TreeOperation operation(tree);
    if (searchers.empty() || !StartTraining(tree, timeLimit)) return true;
    for (int d = 0; d <= MAX_TREE_PLIES; ++d) {
        if (watcher && watcher->StopRequested()) return false;
        std::printf("###  Examining depth %u\n", unsigned(d));
        std::fflush(stdout);
        if (!TrainDepthWithJobs(tree, searchers, ui, timeLimit, d, watcher)) return false;
        if (Stopped(tree)) return true;
    }
    return true;
}
