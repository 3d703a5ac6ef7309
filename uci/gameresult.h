// The results of the games zarvell-uci plays, learned into the tree once a
// game is over, when the Learning option is on.
//
// A game is the run of positions a GUI gives that continue one another (the
// same start, each one's moves those of the one before and more). It ends
// at "ucinewgame", at "quit" (or the end of the input), and when a
// "position" starts another game. Its result is then learned, once:
// - from the board, when the game ended on it: a mate, or a draw by rule
//   (stalemate, too little material to mate, the 50-move rule, a third
//   repetition), in the last position given or after the engine's own
//   answer to it; a draw changes nothing in the tree;
// - otherwise from the engine's own searches: the last one found a mate, or
//   the last RESULT_SEARCHES of them all scored the game beyond
//   RESULT_MARGIN centipawns for the same side;
// - otherwise not at all.
#pragma once

#include <memory>

#include "board/board.h"
#include "uci/engine.h"

// Five pawns, in a row of three searches: a game this far gone is won.
constexpr int RESULT_MARGIN = 500;
constexpr int RESULT_SEARCHES = 3;

class UciGameLearning {
public:
    UciGameLearning();
    ~UciGameLearning();
    UciGameLearning(const UciGameLearning&) = delete;
    UciGameLearning& operator=(const UciGameLearning&) = delete;

    // The answer of the last search, if it answered the game's position
    // (called before each command that may end the game).
    void TakeAnswer(const UciEngine::Answer& answer);
    // A new position: a game that it does not continue is over.
    void PositionGiven(const ChessBoard& board, bool learning);
    // ucinewgame, quit: the game is over.
    void GameOver(bool learning);

    // The result the game has now: 0 none (or a draw), 1 White won, 2
    // Black won; how says what decided it ("mate on the board", ...).
    int Winner(const char** how) const;

private:
    void Learn(bool learning);
    bool Continues(const ChessBoard& next) const;

    std::unique_ptr<ChessBoard> game;    // the last position, with the engine's answer
    std::unique_ptr<ChessBoard> placed;  // the game as the tree files it
    std::unique_ptr<ChessBoard> scratch;
    bool active = false;
    unsigned answerSeen = 0;
    int verdicts[RESULT_SEARCHES] = {};  // the last searches: 1 White wins, -1 Black, 0 neither
    int verdictCount = 0;
    bool lastMate = false;
};
