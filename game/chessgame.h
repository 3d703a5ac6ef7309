// One game between two players on a board, shown through a user interface.
#pragma once

#include <memory>

#include "board/fatal.h"
#include "play/chessui.h"

class ChessGame {
public:
    // Asks the interface for White's player and then Black's.
    ChessGame(ChessBoard& board, ChessUI& ui);
    // Takes ready players; the game owns them from now on.
    ChessGame(ChessBoard& board, ChessUI& ui, ChessPlayer* whitePlayer, ChessPlayer* blackPlayer);
    virtual ~ChessGame();
    ChessGame(const ChessGame&) = delete;
    ChessGame& operator=(const ChessGame&) = delete;

    // The game file rewritten before every move; null switches auto-save off.
    // False (auto-save off) when the name cannot be stored.
    bool SetAutoSave(const char* name);
    const char* AutoSaveName() const { return autoSaveName; }

    // Plays until mate, stalemate, a definite draw or a player giving up.
    void Play();

private:
    // Ends the game in the current position, the side to move having no move
    // or the game being drawn: tells that side's player, reports the result
    // and lets the learning tree take it in.
    void EndGame(ChessPlayer* toMove, int result);
    // Rewrites the game file with the whole history; a failure is warned
    // about on standard error and the game goes on.
    void AutoSave();

    ChessBoard& board;
    ChessPlayer* whitePlayer = nullptr;
    ChessPlayer* blackPlayer = nullptr;
    ChessUI* ui;
    // Where the draw test replays the game.
    std::unique_ptr<ChessBoard> drawScratch =
        MakeOrFatal<ChessBoard>("Out of memory creating the game's scratch board");
    char* autoSaveName = nullptr;
    bool autoSaveFailing = false;  // the last auto-save failed and was reported
};
