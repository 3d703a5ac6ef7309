// The computer player as the UCI front end and the bench use it: a search of
// a position to a fixed depth, for a fixed time or a number of nodes, with the
// opening library and the learning tree off unless asked for, reporting every
// completed iteration.
#pragma once

#include <cstdint>
#include <memory>

#include "board/board.h"
#include "search/bestpath.h"

class ComputerChessPlayer;
class ChessUI;
class TranspositionTable;

// One line of the search's progress: a completed iteration, or, once at the
// end, the line that the answer comes from. depth is the iteration + 1
// (iteration 0 already searches every top-level move, followed by the
// quiescence search); 0 for a move chosen without a search, whose score is
// then the position's own evaluation.
struct UciIteration {
    int depth = 0;
    int selDepth = 0;    // the deepest ply any line reached, quiescence included
    Score score = 0;     // from White's point of view, as the search keeps it
    int scoreCp = 0;     // from the side to move's point of view
    int mateIn = 0;      // moves to mate, negative when the side to move is mated; 0 none
    uint64_t nodes = 0;  // top-level and interior moves searched so far
    int hashFull = 0;    // per mille of the table filled in this search
    int elapsedMs = 0;
    // The line before the answer, when the lines before it do not already
    // tell the answer and all the moves searched (a search cut short in an
    // iteration, a move chosen without a search).
    bool last = false;
    int multiPv = 0;  // the line's rank when several lines are shown (1 = best); 0 otherwise
    char pv[MAX_PATH_MOVES * 6 + 1] = {};  // the line in UCI notation, space separated
};

using UciIterationReport = void (*)(void* context, const UciIteration& iteration);

// How far a running search has come, asked for between its iterations: what
// a GUI shows while a long iteration runs, and the engine's sign of life.
struct UciProgress {
    uint64_t nodes = 0;
    int hashFull = 0;  // per mille of the table filled in this search
    // The top-level move being searched, in coordinates, and its place among
    // them (1 for the first); "" and 0 when the search has none (yet).
    char currMove[8] = {};
    int currMoveNumber = 0;
    // Only the move: a top-level move just taken up (after the first second).
    bool moveOnly = false;
};
using UciProgressReport = void (*)(void* context, const UciProgress& progress);

// What one "go" asks for, from the parser through the engine to the
// searcher, every number already within its range. A search with a time is
// timed (and also ends at the depth, when one is given); a search with only
// a depth is not; with neither it runs until stopped (iteration 99 at most).
struct UciSearchLimits {
    int depth = 0;       // UCI depth (iterations 0 .. depth - 1); 0 for none
    int moveTimeMs = 0;  // the player's time limit; 0 for none, else at least one hundredth
    int hardMs = 0;      // the engine stops the search here, counted from "go"; 0 for none
    uint32_t nodes = 0;  // visited moves after which the search ends; 0 for none
    bool extendedSearch = false;  // the player may overrun its time when the score drops
    bool infinite = false;        // the engine answers only after "stop" (or "quit")
    bool useOpeningBook = false;  // the library and the tree, as the console player uses them
    bool useLearnTree = false;
    // The modern search keeps its own clock: it aims at optimumMs and never
    // thinks past moveTimeMs (a fixed move time: it thinks until then).
    int optimumMs = 0;
    bool fixedMoveTime = false;
    // The modern search only: the best lines shown (MultiPV), thinking in
    // the opponent's time until the expected move is played ("go ponder",
    // the clock counting from "go" once it is), a weaker player of about
    // this rating (0: full strength), and the root moves to choose among
    // (all when empty).
    int multiPv = 1;
    bool ponder = false;
    bool answerAtPonderHit = false;  // a ponder search without a clock: it answers then
    int elo = 0;
    MoveList searchMoves;
};

// The player's messages ("opening", "experience ..."), for the front end.
using UciMessageReport = void (*)(void* context, const char* text);

class UciSearcher {
public:
    UciSearcher();
    ~UciSearcher();
    UciSearcher(const UciSearcher&) = delete;
    UciSearcher& operator=(const UciSearcher&) = delete;

    // Searches the side to move's position (left as it was) and returns the
    // chosen move, the null move when there is no legal move. report may be
    // null; the answer is always the first move of the last line reported.
    // The search bias is as given (the console's 1, or 0 to make the search
    // deterministic).
    Move Search(ChessBoard& board, const UciSearchLimits& limits, Score bias,
                UciIterationReport report, void* context);
    // Ends a running search as soon as it polls (any thread). A stop given
    // before a search begins ends that search at once, until ForgetStop.
    void Stop();
    // The owner's start of a search, before it hands the search to another
    // thread: the stops given so far are forgotten, none given from now on is.
    void ForgetStop();
    // Forgets everything learnt: table, history, predicted line.
    void NewGame();
    // The searcher's own transposition table: emptied, or replaced by an
    // empty one of the given entries per half (false, the old one kept, when
    // the memory is missing; a table of that size already is kept as it is,
    // results and all). Never during a search.
    void ClearTable();
    bool ResizeTable(uint32_t entriesPerHalf);
    uint32_t TableSize() const;
    // Where the player's messages go (nowhere when null).
    void SetMessageReport(UciMessageReport report, void* context);
    uint32_t LastNodes() const { return lastNodes; }
    // Where the progress of a search goes (nowhere when null), and asking
    // for it from any thread: the search reports on its own thread at its
    // next look at the clock, and searches on.
    void SetProgressReport(UciProgressReport report, void* context) {
        progressReport = report;
        progressContext = context;
    }
    void RequestProgress();

private:
    UciProgressReport progressReport = nullptr;
    void* progressContext = nullptr;
    std::unique_ptr<ChessUI> silent;
    std::unique_ptr<TranspositionTable> table;
    std::unique_ptr<ComputerChessPlayer> player;
    std::unique_ptr<ChessBoard> lineBoard;  // where the reported lines are written
    uint32_t lastNodes = 0;
};

// The line as UCI text: moves of path from the board's position, stopping at
// the first one that is not legal where it stands.
// The moves are tried on scratch, a board the caller owns.
void WriteUciLine(const ChessBoard& board, const BestPath& path, char* out, int size,
                  ChessBoard& scratch);

// The bench: a fixed set of positions, each searched by a new player to the
// given UCI depth with bias 0 and neither library nor tree. The node total
// is a signature of the search.
constexpr int BENCH_POSITIONS = 12;
constexpr int BENCH_DEFAULT_DEPTH = 5;
extern const char* const BENCH_FENS[BENCH_POSITIONS];

struct BenchResult {
    uint32_t visited[BENCH_POSITIONS] = {};
    uint64_t total = 0;
    int64_t elapsedMs = 0;
};

BenchResult RunBench(int depth);

// The walk of either search's bench: each position set up on a fresh board
// and searched to the depth (at least 1) by searchOne, which returns its
// visited count; the counts, their total and the time are collected.
using BenchSearch = uint64_t (*)(ChessBoard& board, int depth, void* context);
BenchResult RunBenchPositions(int depth, BenchSearch searchOne, void* context);
