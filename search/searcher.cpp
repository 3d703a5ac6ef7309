#include "search/searcher.h"

#include <climits>
#include <new>

#include "board/fatal.h"
#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "search/clock.h"
#include "search/transtable.h"

namespace {

Score* NewHistory() {
    Score* table = new (std::nothrow) Score[HISTORY_SIZE];
    if (!table) FatalChessError("Out of memory creating ComputerChessPlayer");
    for (int i = 0; i < HISTORY_SIZE; ++i) table[i] = 0;
    return table;
}

}  // namespace

Searcher::Searcher(ChessUI& ui, TranspositionTable& sharedTable)
    : whiteEvaluator(nullptr), blackEvaluator(nullptr), table(sharedTable), userInterface(&ui) {
    whiteHistory = NewHistory();
    blackHistory = NewHistory();
}

Searcher::~Searcher() {
    delete[] whiteHistory;
    delete[] blackHistory;
}

bool Searcher::SetTimeLimit(int hundredths, int lastIteration) {
    if (hundredths < 1) return false;
    maxLevel = lastIteration;
    timedSearch = true;
    searchAborted = false;
    timeLimit = hundredths > MAX_TIME_LIMIT ? MAX_TIME_LIMIT : hundredths;
    return true;
}

void Searcher::SetMaxDepth(int iterations) {
    maxLevel = iterations;
    timedSearch = false;
    searchAborted = false;
}

bool Searcher::SetSearchBias(Score bias) {
    if (bias < 0) return false;
    searchBias = bias;
    return true;
}

int Searcher::BeginMoveChoice(ChessBoard& board) {
    searchAborted = false;
    currentRootIndex = -1;
    PickEvaluators(board);
    // Results of earlier searches stay usable but give way first to new ones.
    table.MarkAllStale();
    // The move's clock starts when everything is ready for the search.
    const int start = ElapsedHundredths();
    if (timedSearch) {
        // Held at the clock's end rather than wrapping round.
        clock.Start(start, timeLimit > INT_MAX - start ? INT_MAX : start + timeLimit);
    }
    if (board.WhiteToMove())
        BeginMoveChoiceT<true>(board);
    else
        BeginMoveChoiceT<false>(board);
    return start;
}

void Searcher::ClearCounts() {
    generatedCount = 0;
    visitedCount = 0;
    evaluatedCount = 0;
    for (int p = 0; p < PER_PLY_COUNTERS; ++p) visitedPerPly[p] = generatedPerPly[p] = 0;
}

Score Searcher::StaticScore(ChessBoard& board) {
    PickEvaluators(board);
    return board.WhiteToMove() ? whiteEvaluator(*this, board, 0, -ROOT_BOUND, ROOT_BOUND)
                               : blackEvaluator(*this, board, 0, -ROOT_BOUND, ROOT_BOUND);
}

void Searcher::PickEvaluators(const ChessBoard& board) {
    // A bare king against a rook or queen is a matter of driving it to the
    // edge; a bare king against minor pieces and pawns is evaluated normally.
    if (UseEndgameEval(board)) {
        whiteEvaluator = EndgameEval;
        blackEvaluator = EndgameEval;
    } else {
        whiteEvaluator = EvaluateWhiteToMove;
        blackEvaluator = EvaluateBlackToMove;
    }
}

template <bool White>
void Searcher::BeginMoveChoiceT(ChessBoard& board) {
    searchingWhite = White;
    // Lines of an earlier move choice belong to another position: a move
    // chosen without a search predicts no reply.
    rootPathCount = 0;
    level = 0;
    MovePicker picker = PickerAt(lastNodePly, false, lastTableMove);
    board.GenMovesOf<White>(rootMoves, &picker);

    ClearCounts();
    generatedCount = rootMoves.count;
    // Old evidence fades: every history counter is halved at each move.
    for (int i = 0; i < HISTORY_SIZE; ++i) {
        whiteHistory[i] = Score(whiteHistory[i] / 2);
        blackHistory[i] = Score(blackHistory[i] / 2);
    }
}
