#include "search/computer.h"

#include <cstdio>
#include <new>

#include "search/clock.h"
#include "search/transtable.h"
#include "ui/fatal.h"

namespace {

Score* NewHistory() {
    Score* table = new (std::nothrow) Score[HISTORY_SIZE];
    if (!table) {
        std::printf("Out of memory creating ComputerChessPlayer");
        FatalChessError("Out of memory creating ComputerChessPlayer");
    }
    for (int i = 0; i < HISTORY_SIZE; ++i) table[i] = 0;
    return table;
}

}  // namespace

ComputerChessPlayer::ComputerChessPlayer(ChessUI& ui)
    : ChessPlayer(ui), whiteEvaluator(nullptr), blackEvaluator(nullptr) {
    whiteHistory = NewHistory();
    blackHistory = NewHistory();
    ProgramTranspositionTable().Clear();
}

ComputerChessPlayer::~ComputerChessPlayer() {
    delete[] whiteHistory;
    delete[] blackHistory;
}

void ComputerChessPlayer::SetTimeLimit(int hundredths) {
    if (hundredths < 10) std::printf("Invalid search time for ComputerChessPlayer");
    maxLevel = 99;
    timedSearch = true;
    searchAborted = false;
    timeLimit = hundredths;
}

void ComputerChessPlayer::SetMaxDepth(int iterations) {
    maxLevel = iterations;
    timedSearch = false;
    searchAborted = false;
}

void ComputerChessPlayer::SetSearchBias(Score bias) {
    if (bias < 0) {
        std::printf("Negative search bias not allowed");
        return;
    }
    searchBias = bias;
}

bool ComputerChessPlayer::GetMove(ChessBoard& board, Move& move, int& timeSpent) {
    int start = ElapsedHundredths();
    timeSpent = 0;
    userInterface->ComputerIsThinking(true);
    board.GenMoves(rootMoves, nullptr);
    move = rootMoves.m[0];
    timeSpent = ElapsedHundredths() - start;
    userInterface->ComputerIsThinking(false);
    userInterface->ReportChosenMove(board, move);
    return true;
}

// Interim until the search lands: moves come unordered.
void ComputerChessPlayer::OrderWhiteMove(ChessBoard&, Move& move, UnmoveInfo&, int, bool) {
    move.score = 0;
}
void ComputerChessPlayer::OrderBlackMove(ChessBoard&, Move& move, UnmoveInfo&, int, bool) {
    move.score = 0;
}
void ComputerChessPlayer::SortWhiteMoves(MoveList&) {}
void ComputerChessPlayer::SortBlackMoves(MoveList&) {}
