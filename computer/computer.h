// The computer player: for each move it takes the only legal move, an
// opening-library move, an experience move from the learning tree or the
// result of its searcher's iterative-deepening alpha-beta search, in that
// order.
#pragma once

#include <memory>

#include "board/board.h"
#include "computer/modern/ucimodern.h"
#include "play/chessui.h"
#include "search/searcher.h"

class TranspositionTable;

class ComputerChessPlayer : public ChessPlayer {
public:
    // The player's searcher searches in the table it is given, which
    // outlives it and may be shared with other players that never search at
    // the same time.
    ComputerChessPlayer(ChessUI& ui, TranspositionTable& table);
    // A player that searches with the searcher it is given.
    ComputerChessPlayer(ChessUI& ui, std::unique_ptr<Searcher> own);
    ComputerChessPlayer(const ComputerChessPlayer&) = delete;
    ComputerChessPlayer& operator=(const ComputerChessPlayer&) = delete;

    // Chooses a move for the side to move (which has at least one legal
    // move); never resigns. The board is left as it was received.
    bool GetMove(ChessBoard& board, Move& move, int& timeSpent) override;

    // The searcher's settings (see Searcher).
    bool SetTimeLimit(int hundredths, int lastIteration = 99) {
        return searcher.SetTimeLimit(hundredths, lastIteration);
    }
    void SetMaxDepth(int iterations) { searcher.SetMaxDepth(iterations); }
    bool SetSearchBias(Score bias) { return searcher.SetSearchBias(bias); }
    void SetExtendedSearch(bool on) { searcher.SetExtendedSearch(on); }
    // Whether the opening library and the learning tree are consulted.
    void SetUseOpeningBook(bool on) { useOpeningBook = on; }
    void SetUseLearnTree(bool on) { useLearnTree = on; }
    bool UseOpeningBook() const { return useOpeningBook; }
    bool UseLearnTree() const { return useLearnTree; }

    // The modern search instead of the searcher's own whenever a move needs
    // a search, in a table of its own of that many megabytes: a timed
    // player thinks for its time limit whole, an untimed one to its depth.
    // The library, the tree and the single legal move come first as always.
    void UseModernSearch(int tableMegabytes);
    bool ModernSearch() const { return modernSearcher != nullptr; }
    // Ends a running search (any thread), whichever search it is.
    void RequestStop() {
        searcher.RequestStop();
        if (modernSearcher) modernSearcher->Stop();
    }
    // Plays as a weaker player of about this rating (0: full strength, by
    // the player's own search): the modern search at that level, never
    // thinking longer than the player's time limit, the opening library as
    // set, the learning tree never.
    void SetLevel(int elo);
    int Level() const { return levelElo; }

    // The searcher the player asks when it has to search.
    Searcher& GetSearcher() { return searcher; }
    const Searcher& GetSearcher() const { return searcher; }

private:
    // The moves that need no search, each answering false when it has none:
    // the opening library's and the learning tree's.
    bool LookupOpening(const ChessBoard& board, Move& move);
    bool ConsultExperience(ChessBoard& board, Move& move);
    // The learning tree hears of a search's result.
    void RememberExperience(ChessBoard& board, Move move);
    // The modern search of the position; move holds a legal move, and the
    // chosen one afterwards, its score as the searcher's would be.
    void DeepenModern(ChessBoard& board, Move& move);

    std::unique_ptr<Searcher> ownSearcher;
    Searcher& searcher;
    bool useOpeningBook = true;
    bool useLearnTree = true;
    std::unique_ptr<modern::ModernUciSearcher> modernSearcher;
    int levelElo = 0;
    bool modernForLevel = false;  // the modern search was made for the level only
};
