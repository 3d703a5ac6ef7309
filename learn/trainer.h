// The tree trainer: visits the positions the learning tree holds, depth by
// depth from the initial position, and gives every position that has not yet
// been searched for the time limit a full timed search, storing the result.
// New branches found at one depth become positions to train at the next, so
// repeated runs with longer limits deepen and refine the tree.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board.h"
#include "eval/evalcounter.h"
#include "learn/lrntree.h"
#include "play/chessui.h"

// The two searchers, each asked for moves as a player and read for the
// evaluation count of its last search.
struct TrainerPlayers {
    ChessPlayer& white;
    EvalCounter& whiteCount;
    ChessPlayer& black;
    EvalCounter& blackCount;
};

// Runs the whole training with time limit timeLimit (hundredths) per search.
// The board must be in the initial position; it is there again afterwards.
void TrainTree(LearnTree& tree, TrainerPlayers players, ChessBoard& board, ChessUI& ui,
               int timeLimit);

// For computer players, which are players and evaluation counters at once.
template <class Player>
void TrainTree(LearnTree& tree, Player& white, Player& black, ChessBoard& board, ChessUI& ui,
               int timeLimit) {
    TrainTree(tree, TrainerPlayers{white, white, black, black}, board, ui, timeLimit);
}

// Whoever runs a training with several searchers and wants to follow it or
// end it early. The calls come from the thread that stores the results.
class TrainerWatcher {
public:
    virtual ~TrainerWatcher() = default;
    // A position of the depth was taken up and its result, if any, stored.
    virtual void PositionDone(const TrainerProgress& progress, int depth) = 0;
    // Asked between results and while a result is awaited: true ends the
    // training with no more results stored, so the tree ends on a whole
    // record.
    virtual bool StopRequested() = 0;
    // The searches under way are to end at once (their moves are dropped).
    virtual void StopSearches() = 0;
};

// The same training with several searchers, each a pair of players of its
// own (and whatever tables they search in), working on different untrained
// positions of one depth at once on threads of their own. The results are
// stored by the calling thread alone, in the order in which the single
// searcher meets the positions, so the tree is written by one thread with
// the same checks. The searchers must share nothing that a search changes.
// False when the watcher stopped it.
bool TrainTreeWithJobs(LearnTree& tree, const std::vector<TrainerPlayers>& searchers, ChessUI& ui,
                       int timeLimit, TrainerWatcher* watcher = nullptr);

// Untrained positions at targetDepth below the chain, which lies at depth.
// The walk is one traversal of the tree for the damage checks.
unsigned long CountUntrained(LearnTree& tree, LearnTree::Walk& walk, int32_t chain, int targetDepth,
                             int depth, int timeLimit);

// Searches the untrained positions at targetDepth below the chain at depth,
// making the tree's moves on the board on the way down and taking them back.
void TrainAtDepth(LearnTree& tree, LearnTree::Walk& walk, int32_t chain, int timeLimit, ChessUI& ui,
                  TrainerPlayers players, ChessBoard& board, int targetDepth, int depth);

// "(hh:mm:ss)", with "n day(s) + " in front from a day on: the time the
// untrained positions of the depth need at the time limit, shared out among
// the searchers working at once.
void PrintTimeEstimate(const TrainerProgress& progress, int depth, int timeLimit, int jobs = 1);
