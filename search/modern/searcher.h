// The modern searcher: principal variation search with iterative deepening
// and aspiration windows, null-move pruning, late-move reductions,
// extensions, futility pruning near the leaves and a quiescence search
// ordered and pruned by static exchange.
//
// Scores are from the side to move's point of view (negamax). One searcher
// per thread owns everything it changes (its board, history, killers,
// counter-moves, lines and counters); searchers of one search share only
// the table, the stop flag and the limits (ModernShared), so several can
// run on the same root.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "board/board.h"
#include "eval/evalcounter.h"
#include "search/modern/evaluator.h"
#include "search/modern/switches.h"
#include "search/modern/table.h"

namespace modern {

constexpr int MAX_PLY = 120;
constexpr int INFINITE_SCORE = 31000;
constexpr int MATE = 30000;
// Beyond this magnitude a score is a mate found in the search.
constexpr int MATE_BOUND = MATE - 2 * MAX_PLY;
constexpr int DRAW_SCORE = 0;
constexpr int MAX_DEPTH = 100;

constexpr int MatedIn(int ply) { return -MATE + ply; }
constexpr int MateIn(int ply) { return MATE - ply; }
constexpr bool IsMateScore(int s) { return s >= MATE_BOUND || s <= -MATE_BOUND; }

// What ends a search: set before it starts, read by every thread.
struct ModernLimits {
    int depth = 0;             // the last iteration; 0 for none
    uint64_t nodes = 0;        // nodes after which the search stops; 0 for none
    uint64_t playerNodes = 0;  // the same, but never before the first iteration ends
    bool timed = false;        // the times below apply
    bool fixedTime = false;    // a move time: think until the stop time
    int optimumMs = 0;         // on the clock: the time one move should take
    int stopMs = 0;            // never thought beyond (from the start)
    int multiPv = 1;           // the best root moves searched with exact scores, each iteration
    int shownPv = 1;           // of those, the lines reported (the first ones)
};

class ModernSearcher;
// Called on the main search thread when another thread asked for progress.
using ModernProgressFn = void (*)(void* context, const ModernSearcher& searcher);

struct ModernShared {
    ModernTable* table = nullptr;
    std::atomic<bool> stop{false};
    // Asked for from any thread; the main search thread answers at its next
    // look at the clock by calling progress (when set).
    std::atomic<bool> progressWanted{false};
    ModernProgressFn progress = nullptr;
    // After the first second, called as each root move is taken up.
    ModernProgressFn currentMove = nullptr;
    void* progressContext = nullptr;
    // Raised by the main searcher once it has its answer: the helpers end
    // their iterations. Lowered before they start again.
    std::atomic<bool> helpersDone{false};
    // Thinking in the opponent's time: the clock does not count until the
    // expected move is played (then the time thought so far counts).
    std::atomic<bool> pondering{false};
    std::atomic<bool> ponderHit{false};  // ... it has just been played
    ModernLimits limits;
    std::chrono::steady_clock::time_point start;
    // The other searchers on the same root (none when one thread searches),
    // whose nodes the main searcher counts with its own.
    ModernSearcher* const* helpers = nullptr;
    int helperCount = 0;
};

// A completed iteration as the search reports it.
struct ModernReport {
    int depth = 0;
    int selDepth = 0;
    int score = 0;  // side to move's view
    uint64_t nodes = 0;
    int elapsedMs = 0;
    int lineLength = 0;
    const Move* line = nullptr;
    bool final = false;  // the line the answer comes from, after the last report
    int multiPv = 0;     // the line's rank (1 = best) when several are shown; 0 otherwise
};
using ModernReportFn = void (*)(void* context, const ModernReport& report);

// A root move and its score in the last completed iteration, best first:
// what a weakened player chooses among.
struct RootChoice {
    Move move;
    int score = 0;
};
constexpr int MAX_ROOT_CHOICES = 8;

struct RootMove {
    Move move;
    int score = -INFINITE_SCORE;
    int previousScore = -INFINITE_SCORE;
    int selDepth = 0;
    int lineLength = 0;
    Move line[MAX_PLY + 1];
};

class ModernSearcher {
public:
    ModernSearcher(ModernShared& shared, bool mainThread);
    ModernSearcher(const ModernSearcher&) = delete;
    ModernSearcher& operator=(const ModernSearcher&) = delete;

    // Forgets what was learnt in earlier games (history, counter-moves).
    void NewGame();
    void SetEvaluator(StaticEvaluator e) { evaluate = e; }
    // Which evaluation the searches from now on choose at their root.
    void UseModernEvaluation(bool modern) { modernEvaluation = modern; }
    bool ModernEvaluation() const { return modernEvaluation; }
    void SetSwitches(const Switches& s) { on = s; }
    const Switches& GetSwitches() const { return on; }

    // Takes the root position (with its game history for the repetition
    // test) and its legal moves; a non-empty `only` list restricts the
    // root to those moves. Returns the number of root moves.
    int SetRoot(const ChessBoard& board, const MoveList* only = nullptr);
    // Puts the root move m first in the first iteration's order (the move
    // that experience gives the root); nothing when m is not a root move.
    void PreferRootMove(Move m) {
        for (int i = 1; i < rootCount; ++i)
            if (rootMoves[i].move.SameMove(m)) {
                const RootMove chosen = rootMoves[i];
                for (int j = i; j > 0; --j) rootMoves[j] = rootMoves[j - 1];
                rootMoves[0] = chosen;
                return;
            }
    }

    // Iterative deepening until a limit or the stop flag; the main thread
    // reports each iteration and keeps the clock. Returns the best move
    // (the null move when the root has none).
    Move Think(ModernReportFn report, void* context);

    // This searcher's nodes (any thread may read them during a search).
    uint64_t Nodes() const { return nodes.load(std::memory_order_relaxed); }
    // Its own and every helper's.
    uint64_t AllNodes() const;
    // Helpers are numbered from 1 (the main searcher is 0); the number
    // decides which iterations a helper leaves out.
    void SetHelperIndex(int index) { helperIndex = index; }
    // Counts from zero before a search starts (Think does so too).
    void ForgetNodes() { nodes.store(0, std::memory_order_relaxed); }
    // The evaluations of the last search.
    uint32_t Evaluated() const { return counter.evaluatedCount; }
    int CompletedDepth() const { return completedDepth; }
    const RootMove& BestRoot() const { return rootMoves[0]; }
    // Carries the best root move's line on with the table's moves.
    void CompleteBestLine() { CompleteLine(rootMoves[0]); }
    int RootCount() const { return rootCount; }
    // The root move being searched and its place (0 for the first), -1
    // before the first of the search.
    int CurrentRootIndex() const { return currentRoot; }
    Move RootMoveAt(int index) const { return rootMoves[index].move; }
    // The root move of that move, or null when the root has none.
    const RootMove* FindRoot(Move m) const;
    // The best moves of the last completed iteration with exact scores
    // (as many as were searched so, MAX_ROOT_CHOICES at most), best first.
    int Choices(RootChoice* out) const;
    // The static score of the root from White's point of view.
    int RootEval();

private:
    template <bool PvNode>
    int Search(int alpha, int beta, int depth, int ply, bool cutNode);
    template <bool PvNode>
    int Quiesce(int alpha, int beta, int ply);
    int SearchRoot(int alpha, int beta, int depth, int first);
    int Evaluate();

    bool CheckStop();
    // Written by this thread alone, read by the main thread: relaxed loads
    // and stores, which cost what a plain increment does.
    void CountNode() {
        nodes.store(nodes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    bool IsRepetition(int ply) const;
    void MakeMove(Move& m, UnmoveInfo& info, int ply);
    void UnmakeMove(Move m, const UnmoveInfo& info);
    void MakeNull(int ply);
    void UnmakeNull();
    void UpdateQuietStats(Move best, int ply, int depth, const Move* quiets, int quietCount);
    void ScoreMoves(MoveList& list, Move ttMove, int ply, int64_t* scores);
    void CompleteLine(RootMove& rm);
    int ElapsedMs() const;
    void Report(ModernReportFn report, void* context, int depth, bool final, int index);
    void KeepChoices();

    ModernShared& shared;
    bool mainThread;
    int helperIndex = 0;
    Switches on;
    StaticEvaluator evaluate = ClassicTermsEval;
    bool modernEvaluation = false;
    EvalCounter counter;
    ChessBoard board;

    struct Frame {
        int staticEval = 0;
        Move move;           // the move made from this ply (null for a pass)
        int movedPiece = 0;  // its piece index and landing square (for counter-moves)
        int landing = 0;
        int pliesFromNull = 0;
        Move killers[2];
    };
    Frame stack[MAX_PLY + 4];
    Move lines[MAX_PLY + 2][MAX_PLY + 2];
    int lineLength[MAX_PLY + 2];
    // A new best move at a PV node: its line is the move followed by the
    // line the ply below found.
    void SetLine(int ply, Move m) {
        lines[ply][ply] = m;
        for (int j = ply + 1; j < lineLength[ply + 1]; ++j) lines[ply][j] = lines[ply + 1][j];
        lineLength[ply] = lineLength[ply + 1] > ply + 1 ? lineLength[ply + 1] : ply + 1;
    }

    // Keys of the game's positions and of the line being searched; keyCount
    // is the current position's index + 1.
    static constexpr int KEY_CAPACITY = MAX_GAME_PLIES + MAX_PLY + 8;
    uint64_t keys[KEY_CAPACITY];
    int keyCount = 0;
    int rootHalfmoveKeys = 0;  // the keys before the root that may repeat

    int history[2][64][64];
    Move counterMoves[PIECE_INDEX_COUNT][64];

    RootMove rootMoves[256];
    RootMove lastCompleted;  // the best root move as the last whole iteration left it
    int rootCount = 0;
    int currentRoot = -1;
    int rootDepth = 0;
    int completedDepth = 0;
    int selDepth = 0;
    std::atomic<uint64_t> nodes{0};
    bool aborted = false;
    int nullMinPly = 0;           // null moves only from this ply on (verification)
    Move nullSaved[MAX_PLY + 4];  // the last moves that the passes hid
    int nullDepth = 0;

    RootChoice choices[MAX_ROOT_CHOICES];
    int choiceCount = 0;
};

}  // namespace modern
