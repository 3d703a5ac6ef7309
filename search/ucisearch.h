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

// One completed iteration. depth is the iteration + 1 (iteration 0 already
// searches every top-level move, followed by the quiescence search).
struct UciIteration {
    int depth = 0;
    Score score = 0;     // from White's point of view, as the search keeps it
    int scoreCp = 0;     // from the side to move's point of view
    int mateIn = 0;      // moves to mate, negative when the side to move is mated; 0 none
    uint32_t nodes = 0;  // top-level and interior moves searched so far
    int elapsedMs = 0;
    char pv[MAX_PATH_MOVES * 6 + 1] = {};  // the line in UCI notation, space separated
};

using UciIterationReport = void (*)(void* context, const UciIteration& iteration);

// A search with a time is timed (and also ends at the depth, when one is
// given); a search with only a depth is not; with neither it runs until
// stopped (iteration 99 at most).
struct UciSearchLimits {
    int depth = 0;       // UCI depth (iterations 0 .. depth - 1); 0 for none
    int moveTimeMs = 0;  // the player's time limit; 0 for none, else at least one hundredth
    uint32_t nodes = 0;  // visited moves after which the search ends; 0 for none
    bool extendedSearch = false;  // the player may overrun its time when the score drops
    bool useOpeningBook = false;  // the library and the tree, as the console player uses them
    bool useLearnTree = false;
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
    // null. The search bias is as given (the console's 1, or 0 to make the
    // search deterministic).
    Move Search(ChessBoard& board, const UciSearchLimits& limits, Score bias,
                UciIterationReport report, void* context);
    // Ends a running search as soon as it polls (any thread). A stop given
    // while no search runs is forgotten when the next one starts.
    void Stop();
    // Forgets everything learnt: table, history, predicted line.
    void NewGame();
    // The searcher's own transposition table: emptied, or replaced by an
    // empty one of the given entries per half (false, the old one kept, when
    // the memory is missing). Never during a search.
    void ClearTable();
    bool ResizeTable(uint32_t entriesPerHalf);
    uint32_t TableSize() const;
    // Where the player's messages go (nowhere when null).
    void SetMessageReport(UciMessageReport report, void* context);
    uint32_t LastNodes() const { return lastNodes; }

private:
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
