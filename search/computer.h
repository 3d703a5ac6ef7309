// The computer player: for each move it takes the only legal move, an
// opening-library move, an experience move from the learning tree or the
// result of an iterative-deepening alpha-beta search, in that order.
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

class ComputerChessPlayer : public ChessPlayer, public EvalCounter {
public:
    // The player searches in the table it is given, which outlives it and
    // may be shared with other players that never search at the same time.
    ComputerChessPlayer(ChessUI& ui, TranspositionTable& table);
    ~ComputerChessPlayer() override;
    ComputerChessPlayer(const ComputerChessPlayer&) = delete;
    ComputerChessPlayer& operator=(const ComputerChessPlayer&) = delete;

    // Chooses a move for the side to move (which has at least one legal
    // move); never resigns. The board is left as it was received.
    bool GetMove(ChessBoard& board, Move& move, int& timeSpent) override;

    // A timed search of hundredths per move (held at MAX_TIME_LIMIT), going
    // on to iteration lastIteration at most. A time under one hundredth is
    // refused: false, and nothing changes.
    bool SetTimeLimit(int hundredths, int lastIteration = 99);
    void SetMaxDepth(int iterations);  // untimed search, last iteration run
    bool SetSearchBias(Score bias);    // refused (false, nothing changes) when negative

    // Stopping from outside (another thread): the search polls the flag with
    // the clock and ends as if its time were up. Never set by the console.
    void RequestStop() { stopRequested.store(true, std::memory_order_relaxed); }
    void ClearStopRequest() { stopRequested.store(false, std::memory_order_relaxed); }
    // A limit on the visited count of one move choice (UCI "go nodes"): the
    // search ends there as if its time were up. 0, the console's value, for
    // none.
    void SetNodeLimit(uint32_t nodes) { nodeLimit = nodes; }
    // Whether the search may go on past its time when the score drops.
    void SetExtendedSearch(bool on) { extendedSearch = on; }
    // Whether the opening library and the learning tree are consulted.
    void SetUseOpeningBook(bool on) { useOpeningBook = on; }
    void SetUseLearnTree(bool on) { useLearnTree = on; }

    // Called after every completed iteration with the move it chose (the UCI
    // front end reports progress through it), and after an iteration cut
    // short (SearchAborted()) whose best move is one of its own, searched
    // whole in it. Null for the console.
    using IterationHook = void (*)(void* context, const ComputerChessPlayer& player, Move best);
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
    uint32_t VisitedAtPly(int ply) const { return visitedPerPly[ply]; }
    const MoveList& RootMoves() const { return rootMoves; }
    const TranspositionTable& Table() const { return table; }
    // The static score of the position with the evaluator the search would
    // use there (for a move chosen without a search).
    Score StaticScore(ChessBoard& board);

    // ---- Choosing a move
    void PickEvaluators(const ChessBoard& board);
    void ChooseWhiteMove(ChessBoard& board, Move& move);
    void ChooseBlackMove(ChessBoard& board, Move& move);
    bool LookupOpening(const ChessBoard& board, Move& move);

    // ---- Iterative deepening and the top level
    void DeepenWhite(ChessBoard& board, Move& move);
    void DeepenBlack(ChessBoard& board, Move& move);
    Score RootSearchWhite(ChessBoard& board, Move& move);
    Score RootSearchBlack(ChessBoard& board, Move& move);
    void PredictReply(ChessBoard& board, Move move);

    // ---- Nodes below the top level
    Score SearchWhite(ChessBoard& board, int ply, Score alpha, Score beta, bool follow);
    Score SearchBlack(ChessBoard& board, int ply, Score alpha, Score beta, bool follow);
    Score QuiesceWhite(ChessBoard& board, int ply, Score alpha, Score beta, bool follow);
    Score QuiesceBlack(ChessBoard& board, int ply, Score alpha, Score beta, bool follow);
    // Whether the search must end now: its time is up, a stop was asked for
    // or the node limit reached. Most calls find none of them possible.
    bool TimeIsUp() {
        if (!searchAborted && !timedSearch && nodeLimit == 0 &&
            !stopRequested.load(std::memory_order_relaxed))
            return false;
        return CheckTimeIsUp();
    }

protected:
    // ---- Fields (the base class adds evaluatedCount).
    // Protected rather than private only so that the tests can open them.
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
    int stopTime = 0;
    int timeLimit = 0;
    int timeCheckCounter = 0;
    int timeCheckInterval = 100;
    int lastTimeCheck = 0;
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
    Score* whiteHistory = nullptr;
    Score* blackHistory = nullptr;
    bool useOpeningBook = true;
    bool useLearnTree = true;

    std::atomic<bool> stopRequested{false};

    // The picker of a node at ply: its inputs are the player's lines and
    // history, and those given.
    MovePicker PickerAt(int ply, bool follow, Move tableMove) const {
        return MovePicker(ply, follow, tableMove, followedPath, plyPaths, whiteHistory,
                          blackHistory);
    }

private:
    template <bool White>
    void ChooseMoveT(ChessBoard& board, Move& move);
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
    bool ConsultExperience(ChessBoard& board, Move& move);
    void RememberExperience(ChessBoard& board, Move move);
    void RecordLine(int ply, Move move);
    bool CheckTimeIsUp();
};
