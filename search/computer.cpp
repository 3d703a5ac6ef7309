#include "search/computer.h"

#include <climits>
#include <cstdio>
#include <new>

#include "board/fatal.h"
#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "learn/lrntree.h"
#include "search/book.h"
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

ComputerChessPlayer::ComputerChessPlayer(ChessUI& ui, TranspositionTable& table)
    : ChessPlayer(ui), whiteEvaluator(nullptr), blackEvaluator(nullptr), table(table) {
    whiteHistory = NewHistory();
    blackHistory = NewHistory();
}

ComputerChessPlayer::~ComputerChessPlayer() {
    delete[] whiteHistory;
    delete[] blackHistory;
}

bool ComputerChessPlayer::SetTimeLimit(int hundredths, int lastIteration) {
    if (hundredths < 1) return false;
    maxLevel = lastIteration;
    timedSearch = true;
    searchAborted = false;
    timeLimit = hundredths > MAX_TIME_LIMIT ? MAX_TIME_LIMIT : hundredths;
    return true;
}

void ComputerChessPlayer::SetMaxDepth(int iterations) {
    maxLevel = iterations;
    timedSearch = false;
    searchAborted = false;
}

bool ComputerChessPlayer::SetSearchBias(Score bias) {
    if (bias < 0) return false;
    searchBias = bias;
    return true;
}

bool ComputerChessPlayer::GetMove(ChessBoard& board, Move& move, int& timeSpent) {
    timeSpent = 0;
    searchAborted = false;
    userInterface->ComputerIsThinking(true);
    PickEvaluators(board);
    // Results of earlier searches stay usable but give way first to new ones.
    table.MarkAllStale();
    // The move's clock starts when everything is ready for the search.
    int start = ElapsedHundredths();
    if (timedSearch) {
        lastTimeCheck = start;
        // Held at the clock's end rather than wrapping round.
        stopTime = timeLimit > INT_MAX - start ? INT_MAX : start + timeLimit;
        timeCheckCounter = 0;
    }
    if (board.WhiteToMove())
        ChooseWhiteMove(board, move);
    else
        ChooseBlackMove(board, move);
    timeSpent = ElapsedHundredths() - start;
    userInterface->ComputerIsThinking(false);
    userInterface->ReportChosenMove(board, move);
    userInterface->ReportComputerStats(timeSpent, visitedCount, evaluatedCount, generatedCount,
                                       level + 1, visitedPerPly, generatedPerPly);
    PredictReply(board, move);
    return true;
}

Score ComputerChessPlayer::StaticScore(ChessBoard& board) {
    PickEvaluators(board);
    return board.WhiteToMove() ? whiteEvaluator(*this, board, 0, -ROOT_BOUND, ROOT_BOUND)
                               : blackEvaluator(*this, board, 0, -ROOT_BOUND, ROOT_BOUND);
}

void ComputerChessPlayer::PickEvaluators(const ChessBoard& board) {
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

bool ComputerChessPlayer::LookupOpening(const ChessBoard& board, Move& move) {
    if (!useOpeningBook) return false;
    // A refusal leaves the first legal move in place.
    Move chosen = move;
    if (!LookupOpeningMove(board, rootMoves, chosen, ReplayBoard())) return false;
    move = chosen;
    move.score = 0;
    return true;
}

// The learning tree is consulted before a timed search and told its result
// afterwards; each use opens the tree afresh and closes it when done.
bool ComputerChessPlayer::ConsultExperience(ChessBoard& board, Move& move) {
    if (!timedSearch || !useLearnTree) return false;
    LearnTree tree;
    Move chosen = move;
    if (!tree.ChooseExperienceMove(board, chosen, timeLimit, rootMoves)) return false;
    move = chosen;
    char text[40];
    std::snprintf(text, sizeof text, "experience (%6d)", int(move.score));
    userInterface->ShowMessage(text);
    return true;
}

void ComputerChessPlayer::RememberExperience(ChessBoard& board, Move move) {
    if (!timedSearch || !useLearnTree) return;
    LearnTree tree;
    tree.RememberMove(board, move, timeLimit, evaluatedCount);
}

template <bool White>
void ComputerChessPlayer::ChooseMoveT(ChessBoard& board, Move& move) {
    searchingWhite = White;
    // Lines of an earlier move choice belong to another position: a move
    // chosen without a search predicts no reply.
    rootPathCount = 0;
    level = 0;
    MovePicker picker = PickerAt(lastNodePly, false, lastTableMove);
    board.GenMovesOf<White>(rootMoves, &picker);
    move = rootMoves.m[0];

    generatedCount = rootMoves.count;
    visitedCount = 0;
    evaluatedCount = 0;
    for (int p = 0; p < PER_PLY_COUNTERS; ++p) visitedPerPly[p] = generatedPerPly[p] = 0;
    // Old evidence fades: every history counter is halved at each move.
    for (int i = 0; i < HISTORY_SIZE; ++i) {
        whiteHistory[i] = Score(whiteHistory[i] / 2);
        blackHistory[i] = Score(blackHistory[i] / 2);
    }

    if (rootMoves.count == 1) return;
    if (LookupOpening(board, move)) {
        userInterface->ShowMessage("opening");
        return;
    }
    if (ConsultExperience(board, move)) return;
    DeepenT<White>(board, move);
    RememberExperience(board, move);
}

void ComputerChessPlayer::ChooseWhiteMove(ChessBoard& board, Move& move) {
    ChooseMoveT<true>(board, move);
}

void ComputerChessPlayer::ChooseBlackMove(ChessBoard& board, Move& move) {
    ChooseMoveT<false>(board, move);
}
