// The searcher: iterative deepening over an alpha-beta search with its
// quiescence search, the move ordering it scores its moves with, its history
// counters, the transposition table it is given and the clock of one move
// choice. It knows nothing of opening libraries or learning: the computer
// player decides whether to search at all.
//
// Every score is from White's point of view: White's nodes maximise, Black's
// minimise. The colour twins (SearchWhite/SearchBlack, ...) are thin wrappers
// around one template on the side.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "eval/evalcounter.h"
#include "play/chessui.h"
#include "search/bestpath.h"
#include "search/clock.h"
#include "search/ordering.h"
#include "search/scores.h"

class TranspositionTable;

constexpr int PER_PLY_COUNTERS = 100;
constexpr int MAX_ROOT_PATHS = 200;
// Repetitions are tested below this ply.
constexpr int PATH_HASH_PLIES = 50;

constexpr Score HISTORY_LIMIT = 2800;
constexpr Score HISTORY_STEP = 35;

// The longest think time a computer player takes, about eleven and a half
// days: its hundredths added to the program clock stay far inside an int for
// any run shorter than seven months, so every time up to it is searched as
// asked. Longer answers are cut to it or refused by whoever reads them.
constexpr int MAX_TIME_LIMIT_SECONDS = 1000000;
constexpr int MAX_TIME_LIMIT = MAX_TIME_LIMIT_SECONDS * 100;

class Searcher : public EvalCounter {
public:
    // The searcher reports its progress to ui and searches in the table it
    // is given, which outlives it and may be shared with other searchers
    // that never search at the same time.
    Searcher(ChessUI& ui, TranspositionTable& sharedTable);
    ~Searcher();
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // A timed search of hundredths per move (held at MAX_TIME_LIMIT), going
    // on to iteration lastIteration at most. A time under one hundredth is
    // refused: false, and nothing changes.
    bool SetTimeLimit(int hundredths, int lastIteration = 99);
    void SetMaxDepth(int iterations);  // untimed search, last iteration run
    bool SetSearchBias(Score bias);    // refused (false, nothing changes) when negative

    // Stopping from outside (another thread): the search polls the flag with
    // the clock and ends as if its time were up. Never set by the console.
    void RequestStop() { attention.fetch_or(STOP_WANTED, std::memory_order_relaxed); }
    void ClearStopRequest() {
        attention.fetch_and(uint8_t(~STOP_WANTED), std::memory_order_relaxed);
    }
    // A report of how far the search has come, asked for from another
    // thread (the UCI front end, once a second): at its next poll the search
    // calls the hook on its own thread, where the counts may be read, and
    // goes on. Nothing is called while no search runs or when no hook is set.
    using ProgressHook = void (*)(void* context, const Searcher& searcher);
    void SetProgressHook(ProgressHook hook, void* context) {
        progressHook = hook;
        progressContext = context;
    }
    void RequestProgress() { attention.fetch_or(PROGRESS_WANTED, std::memory_order_relaxed); }
    // The top-level move being searched (its place in RootMoves()), -1
    // before the first of an iteration.
    int CurrentRootIndex() const { return currentRootIndex; }
    // A limit on the visited count of one move choice (UCI "go nodes"): the
    // search ends there as if its time were up. 0, the console's value, for
    // none.
    void SetNodeLimit(uint32_t nodes) { nodeLimit = nodes; }
    // Whether the search may go on past its time when the score drops.
    void SetExtendedSearch(bool on) { extendedSearch = on; }

    // Called after every completed iteration with the move it chose (the UCI
    // front end reports progress through it), and after an iteration cut
    // short (SearchAborted()) whose best move is one of its own, searched
    // whole in it. Null for the console.
    using IterationHook = void (*)(void* context, const Searcher& searcher, Move best);
    void SetIterationHook(IterationHook hook, void* context) {
        iterationHook = hook;
        iterationContext = context;
    }
    // The line recorded under a top-level move in this move choice, or null.
    const BestPath* RootPathOf(Move move) const;

    // ---- What the settings are and what the last search did
    bool TimedSearch() const { return timedSearch; }
    int TimeLimit() const { return timeLimit; }
    int MaxLevel() const { return maxLevel; }
    Score SearchBias() const { return searchBias; }
    bool ExtendedSearch() const { return extendedSearch; }
    int Level() const { return level; }  // the iteration running or last run
    bool SearchAborted() const { return searchAborted; }
    uint32_t VisitedCount() const { return visitedCount; }
    uint32_t GeneratedCount() const { return generatedCount; }
    uint32_t VisitedAtPly(int ply) const { return visitedPerPly[ply]; }
    const uint32_t* VisitedPerPly() const { return visitedPerPly; }
    const uint32_t* GeneratedPerPly() const { return generatedPerPly; }
    const MoveList& RootMoves() const { return rootMoves; }
    const TranspositionTable& Table() const { return table; }
    // The line of the top-level move chosen last (after PredictReply), or
    // of the one being searched.
    const BestPath& FollowedLine() const { return followedPath; }
    // The best line the node at ply has found so far (moves ply .. depth).
    const BestPath& LineAt(int ply) const { return plyPaths[ply]; }
    // The deepest iteration the last search completed.
    int LastCompletedLevel() const { return lastCompletedLevel; }
    // The hash code of the position expected at the next move choice (our
    // move and the predicted reply played), 0 for none.
    uint32_t ExpectedReplyHash() const { return expectedReplyHash; }
    // A history counter (WhiteSquarePairIndex or BlackSquarePairIndex of a
    // move), and one set as another search would have left it.
    Score History(bool white, int index) const {
        return (white ? whiteHistory : blackHistory)[index];
    }
    void SetHistory(bool white, int index, Score value) {
        (white ? whiteHistory : blackHistory)[index] = value;
    }
    // The picker the next move choice scores its top-level moves with: off
    // the followed line, at the ply of the last node searched, with the
    // table's move of the last full-width node (quiescence nodes score their
    // moves with that table move too).
    MovePicker RootPicker() const { return PickerAt(lastNodePly, false, lastTableMove); }
    Move LastTableMove() const { return lastTableMove; }
    const SearchClock& Clock() const { return clock; }
    // The time limit an overrun gives back at the end of its iteration; 0
    // when no overrun is running.
    int SavedTimeLimit() const { return savedTimeLimit; }
    // The best top-level scores of the iteration before and of this one so
    // far (an overrun compares them).
    Score PreviousBestScore() const { return prevLevelBestScore; }
    Score CurrentBestScore() const { return currentBestScore; }
    Evaluator WhiteEvaluator() const { return whiteEvaluator; }
    Evaluator BlackEvaluator() const { return blackEvaluator; }
    // The static score of the position with the evaluator the search would
    // use there (for a move chosen without a search).
    Score StaticScore(ChessBoard& board);

    // ---- One move choice
    // Everything made ready for choosing a move in the position: the
    // evaluators picked, the table's entries marked stale, the clock
    // started, the top-level moves generated and scored, the counts cleared
    // and the history aged. Returns the clock's reading at the start; the
    // first of RootMoves() is the move to play if nothing better is found.
    int BeginMoveChoice(ChessBoard& board);
    void PickEvaluators(const ChessBoard& board);
    // The leaf evaluators until the next PickEvaluators.
    void SetEvaluators(Evaluator white, Evaluator black) {
        whiteEvaluator = white;
        blackEvaluator = black;
    }
    // The counts of a move choice start again from 0.
    void ClearCounts();
    // The clock of a timed move choice: started at start, time up at stop
    // (BeginMoveChoice starts it with the time limit).
    void StartClock(int start, int stop) { clock.Start(start, stop); }
    // Whether a search whose time is up goes on to the end of its iteration
    // (the overrun): with the extended search on, when the best top-level
    // score has dropped by more than 30 for the side being decided since the
    // iteration before.
    static bool Overruns(bool extended, bool white, Score previousBest, Score currentBest) {
        return extended && (white ? previousBest - currentBest : currentBest - previousBest) > 30;
    }

    // ---- Iterative deepening and the top level (after BeginMoveChoice;
    // move holds a legal move, and the chosen one afterwards)
    void Deepen(ChessBoard& board, Move& move);
    void DeepenWhite(ChessBoard& board, Move& move);
    void DeepenBlack(ChessBoard& board, Move& move);
    Score RootSearchWhite(ChessBoard& board, Move& move);
    Score RootSearchBlack(ChessBoard& board, Move& move);
    void PredictReply(ChessBoard& board, Move move);

    // ---- Nodes below the top level, of the iteration SetIteration names
    // (the deepening sets its iterations itself); the position of the line
    // at ply (the root's, and those of the nodes on the way down) is
    // recorded by the nodes, or by SetLineHash for a node searched alone.
    void SetIteration(int iteration) { level = iteration; }
    void SetLineHash(int ply, uint32_t hash) { pathHashes[ply] = hash; }
    // The best top-level scores of the iteration before and of this one so
    // far, for the side being decided (the deepening keeps them itself).
    void SetIterationScores(bool white, Score previousBest, Score currentBest) {
        searchingWhite = white;
        prevLevelBestScore = previousBest;
        currentBestScore = currentBest;
    }
    Score SearchWhite(ChessBoard& board, int ply, Score alpha, Score beta, bool follow);
    Score SearchBlack(ChessBoard& board, int ply, Score alpha, Score beta, bool follow);
    Score QuiesceWhite(ChessBoard& board, int ply, Score alpha, Score beta, bool follow);
    Score QuiesceBlack(ChessBoard& board, int ply, Score alpha, Score beta, bool follow);
    // Whether the search must end now: its time is up, a stop was asked for
    // or the node limit reached. Most calls find none of them possible.
    bool TimeIsUp() {
        if (!searchAborted && !timedSearch && nodeLimit == 0 &&
            attention.load(std::memory_order_relaxed) == 0)
            return false;
        return CheckTimeIsUp();
    }

private:
    // ---- Fields (the base class adds evaluatedCount).
    uint32_t nodeLimit = 0;
    IterationHook iterationHook = nullptr;
    void* iterationContext = nullptr;
    MoveList rootMoves;
    int maxLevel = 3;
    int level = 0;
    int quiescentCheckPlies = 1;
    uint32_t visitedCount = 0;
    uint32_t generatedCount = 0;
    uint32_t visitedPerPly[PER_PLY_COUNTERS] = {};
    uint32_t generatedPerPly[PER_PLY_COUNTERS] = {};
    Score searchBias = 1;
    bool extendedSearch = false;
    bool searchingWhite = false;
    Score prevLevelBestScore = 0;
    Score currentBestScore = 0;
    int savedTimeLimit = 0;
    bool timedSearch = false;
    bool searchAborted = false;
    int timeLimit = 0;
    SearchClock clock;
    Evaluator whiteEvaluator;
    Evaluator blackEvaluator;
    int rootPathCount = 0;
    BestPath rootPaths[MAX_ROOT_PATHS];
    BestPath followedPath;
    BestPath plyPaths[MAX_PATH_MOVES];
    uint32_t expectedReplyHash = 0;
    int lastCompletedLevel = 0;
    uint32_t pathHashes[MAX_PATH_MOVES] = {};
    // What the last node of a search was scored with: its ply, and the
    // table's move of the last full-width node (a quiescence node scores its
    // moves with it too). The top-level moves of the next move choice are
    // scored with them, off the followed line, so that a game goes on as it
    // always has.
    int lastNodePly = 0;
    Move lastTableMove;
    TranspositionTable& table;
    ChessUI* userInterface;
    Score* whiteHistory = nullptr;
    Score* blackHistory = nullptr;

    // What other threads ask of the search, in one flag so that the test
    // of every node stays one load.
    static constexpr uint8_t STOP_WANTED = 1;
    static constexpr uint8_t PROGRESS_WANTED = 2;
    std::atomic<uint8_t> attention{0};
    ProgressHook progressHook = nullptr;
    void* progressContext = nullptr;
    int currentRootIndex = -1;

    // The picker of a node at ply: its inputs are the searcher's lines and
    // history, and those given.
    MovePicker PickerAt(int ply, bool follow, Move tableMove) const {
        return MovePicker(ply, follow, tableMove, followedPath, plyPaths, whiteHistory,
                          blackHistory);
    }

    template <bool White>
    void BeginMoveChoiceT(ChessBoard& board);
    template <bool White>
    void DeepenT(ChessBoard& board, Move& move);
    template <bool White>
    Score RootSearchT(ChessBoard& board, Move& move);
    template <bool White>
    Score SearchT(ChessBoard& board, int ply, Score alpha, Score beta, bool follow);
    template <bool White>
    Score QuiesceT(ChessBoard& board, int ply, Score alpha, Score beta, bool follow);
    template <bool White>
    Score SearchChildT(ChessBoard& board, int ply, Move m, Score alpha, Score beta, bool follow,
                       bool fullWidth);
    // The moves of nodes that search their leading move before scoring the
    // others, by colour ([1] White's) from the top down: before a node
    // changes its colour's history, the counters the moves of that colour
    // wait to be scored by are saved in their scores (those below
    // pendingSaved have theirs already).
    struct PendingScores {
        Move* moves;
        int count;
        bool historySaved;
    };
    static constexpr int MAX_PENDING = 64;
    PendingScores pendingScores[2][MAX_PENDING];
    int pendingCount[2] = {0, 0};
    int pendingSaved[2] = {0, 0};
    template <bool White>
    void SaveHistoryOfPending();
    void EndPendingScores(bool white);
    void RecordLine(int ply, Move move);
    bool CheckTimeIsUp();
};
