#include "computer/computer.h"

#include <cstdio>
#include <new>
#include <utility>

#include "board/fatal.h"
#include "learn/lrntree.h"
#include "search/book.h"
#include "search/clock.h"

namespace {

std::unique_ptr<Searcher> NewSearcher(ChessUI& ui, TranspositionTable& table) {
    Searcher* made = new (std::nothrow) Searcher(ui, table);
    if (!made) FatalChessError("Out of memory creating ComputerChessPlayer");
    return std::unique_ptr<Searcher>(made);
}

}  // namespace

ComputerChessPlayer::ComputerChessPlayer(ChessUI& ui, TranspositionTable& table)
    : ComputerChessPlayer(ui, NewSearcher(ui, table)) {}

ComputerChessPlayer::ComputerChessPlayer(ChessUI& ui, std::unique_ptr<Searcher> own)
    : ChessPlayer(ui), ownSearcher(std::move(own)), searcher(*ownSearcher) {}

bool ComputerChessPlayer::GetMove(ChessBoard& board, Move& move, int& timeSpent) {
    timeSpent = 0;
    userInterface->ComputerIsThinking(true);
    const int start = searcher.BeginMoveChoice(board);
    move = searcher.RootMoves().m[0];
    // A single legal move is played at once, with its ordering score.
    if (searcher.RootMoves().count > 1) {
        if (LookupOpening(board, move)) {
            userInterface->ShowMessage("opening");
        } else if (!ConsultExperience(board, move)) {
            searcher.Deepen(board, move);
            RememberExperience(board, move);
        }
    }
    timeSpent = ElapsedHundredths() - start;
    userInterface->ComputerIsThinking(false);
    userInterface->ReportChosenMove(board, move);
    userInterface->ReportComputerStats(timeSpent, searcher.VisitedCount(), searcher.evaluatedCount,
                                       searcher.GeneratedCount(), searcher.Level() + 1,
                                       searcher.VisitedPerPly(), searcher.GeneratedPerPly());
    searcher.PredictReply(board, move);
    return true;
}

bool ComputerChessPlayer::LookupOpening(const ChessBoard& board, Move& move) {
    if (!useOpeningBook) return false;
    // A refusal leaves the first legal move in place.
    Move chosen = move;
    if (!LookupOpeningMove(board, searcher.RootMoves(), chosen, searcher.ReplayBoard()))
        return false;
    move = chosen;
    move.score = 0;
    return true;
}

// The learning tree is consulted before a timed search and told its result
// afterwards; each use opens the tree afresh and closes it when done.
bool ComputerChessPlayer::ConsultExperience(ChessBoard& board, Move& move) {
    if (!searcher.TimedSearch() || !useLearnTree) return false;
    LearnTree tree;
    Move chosen = move;
    if (!tree.ChooseExperienceMove(board, chosen, searcher.TimeLimit(), searcher.RootMoves()))
        return false;
    move = chosen;
    char text[40];
    std::snprintf(text, sizeof text, "experience (%6d)", int(move.score));
    userInterface->ShowMessage(text);
    return true;
}

// After a search, whose overrun has given the time limit back by now.
void ComputerChessPlayer::RememberExperience(ChessBoard& board, Move move) {
    if (!searcher.TimedSearch() || !useLearnTree) return;
    LearnTree tree;
    tree.RememberMove(board, move, searcher.TimeLimit(), searcher.evaluatedCount);
}
