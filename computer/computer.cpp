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
    bool searchedModern = false;
    userInterface->ComputerIsThinking(true);
    const int start = searcher.BeginMoveChoice(board);
    move = searcher.RootMoves().m[0];
    // A single legal move is played at once, with its ordering score.
    if (searcher.RootMoves().count > 1) {
        if (LookupOpening(board, move)) {
            userInterface->ShowMessage("opening");
        } else if (levelElo > 0) {
            // A weaker player's moves are its own: the tree neither gives
            // them nor hears of them.
            DeepenModern(board, move);
            searchedModern = true;
        } else if (!ConsultExperience(board, move)) {
            if (modernSearcher) {
                DeepenModern(board, move);
                searchedModern = true;
            } else {
                searcher.Deepen(board, move);
            }
            RememberExperience(board, move);
        }
    }
    timeSpent = ElapsedHundredths() - start;
    userInterface->ComputerIsThinking(false);
    userInterface->ReportChosenMove(board, move);
    const uint32_t visited =
        searchedModern ? uint32_t(modernSearcher->LastNodes()) : searcher.VisitedCount();
    const int depth = searchedModern ? modernSearcher->LastDepth() : searcher.Level() + 1;
    userInterface->ReportComputerStats(timeSpent, visited, searcher.evaluatedCount,
                                       searcher.GeneratedCount(), depth, searcher.VisitedPerPly(),
                                       searcher.GeneratedPerPly());
    searcher.PredictReply(board, move);
    return true;
}

void ComputerChessPlayer::UseModernSearch(int tableMegabytes) {
    modernSearcher.reset(new (std::nothrow) modern::ModernUciSearcher(tableMegabytes));
    if (!modernSearcher) FatalChessError("Out of memory creating ComputerChessPlayer");
}

// The table of a player that searches the modern way only for its level.
constexpr int LEVEL_TABLE_MEGABYTES = 16;

void ComputerChessPlayer::SetLevel(int elo) {
    levelElo = elo > 0 ? elo : 0;
    if (levelElo > 0 && !modernSearcher) {
        UseModernSearch(LEVEL_TABLE_MEGABYTES);
        modernForLevel = true;
    } else if (levelElo == 0 && modernForLevel) {
        // Full strength again with the search it was made with.
        modernSearcher.reset();
        modernForLevel = false;
    }
}

void ComputerChessPlayer::DeepenModern(ChessBoard& board, Move& move) {
    UciSearchLimits limits;
    limits.elo = levelElo;
    if (searcher.TimedSearch() && levelElo > 0) {
        // The level's nodes end its search, mostly long before the time.
        limits.moveTimeMs = searcher.TimeLimit() * 10;
        limits.optimumMs = limits.moveTimeMs / 2;
    } else if (searcher.TimedSearch()) {
        limits.moveTimeMs = searcher.TimeLimit() * 10;
        limits.optimumMs = limits.moveTimeMs;
        limits.fixedMoveTime = true;
    } else {
        limits.depth = searcher.MaxLevel() + 1;
    }
    // A stop asked for (RequestStop) ends this search and every later one,
    // as it does the searcher's.
    const Move found = modernSearcher->Search(board, limits, nullptr, nullptr);
    searcher.evaluatedCount = modernSearcher->LastEvaluated();
    if (found.IsNull()) return;
    // The generator's own copy of the move, with its check mark.
    const Move* listed = searcher.RootMoves().Find(found);
    move = listed ? *listed : found;
    move.score = modern::ClassicScore(modernSearcher->LastScore(), board.WhiteToMove());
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
