// Reading the games of a PGN file, for the commands that take PGN in: the
// console's "load" and zarvell-tool's import, learn and train.
//
// A game is its tag pairs and its movetext up to the result. The moves are
// read as SAN and played from the initial position, or from a FEN tag's
// position for a sink that takes set-ups (set up as edits, as a game file
// holds it); comments, variations, NAGs, annotation marks and move numbers
// are skipped. A game that cannot be read (an illegal or unreadable move, a
// set-up the sink does not take, a broken tag, bytes that are not PGN, no
// move at all) is handed to the sink's GameRefused with its number, line and
// reason, and skipped: the reader then looks for the end of that game (its
// result, or the tags of the next one) and goes on.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "board/board.h"
#include "ui/pgnlexer.h"

// The result that ends a game's movetext; UNKNOWN for "*" and for a game
// that ends without one.
enum class PgnResult { WHITE_WON, BLACK_WON, DRAW, UNKNOWN };

// Takes each game the reader could read.
class PgnGameSink {
public:
    virtual ~PgnGameSink() = default;
    // number is the game's place in the file (1 for the first); the board
    // holds the game's history from the initial position (edit records
    // first for a set-up). False when the game could not be taken in (the
    // sink has said why).
    virtual bool TakeGame(int number, ChessBoard& game, PgnResult result) = 0;
    // A game the reader could not read, and why; line is where the reader
    // was when it gave up.
    virtual void GameRefused(int number, long line, const std::string& why) = 0;
    // True when nothing more can be taken in, so that reading stops.
    virtual bool Stopped() const { return false; }
    // True when the sink keeps only the first moves of a game and its
    // result: a game longer than a game file holds is then read to its end,
    // every move checked, instead of refused.
    virtual bool TakesLongGames() const { return false; }
    // True when the sink takes games that start from a set-up position
    // (a FEN tag); otherwise they are refused.
    virtual bool TakesSetUps() const { return false; }
};

class PgnReader {
public:
    explicit PgnReader(FILE* file) : lexer(file) {}

    // Reads the whole file, handing every readable game to the sink; false
    // when some game was refused or not taken in.
    bool Run(PgnGameSink& sink);
    int Games() const { return games; }
    int Refused() const { return refused; }

private:
    bool ReadGame(std::string& why);
    bool ReadTag(std::string& why);
    bool SetUp(const char* fen, std::string& why);
    bool SkipVariation(std::string& why);
    bool PlayMove(const char* san, std::string& why);
    void SkipRestOfGame(bool inTags);

    PgnLexer lexer;
    std::unique_ptr<ChessBoard> board = std::make_unique<ChessBoard>();
    int games = 0;
    int refused = 0;
    bool longGames = false;  // the sink takes games longer than a game file
    bool setUps = false;     // the sink takes games from a FEN position
    // The number of the game's first move and whether Black makes it (a
    // set-up may start anywhere), and the moves played since, for messages.
    int firstMoveNumber = 1;
    bool blackStarts = false;
    int movesPlayed = 0;
    bool inTagSection = true;
    PgnResult result = PgnResult::UNKNOWN;
};
