// The human player: moves come from the console's move prompt.
#pragma once

#include "play/chessui.h"

class HumanChessPlayer : public ChessPlayer {
public:
    explicit HumanChessPlayer(ChessUI& ui) : ChessPlayer(ui) {}

    // Asks the interface until it hands back a legal move or a pseudo-move
    // (a command that changed the position); false when the human gives up.
    bool GetMove(ChessBoard& board, Move& move, int& thinkTime) override;
    // How the human gave up: what the interface's ReadMove that answered
    // false saw, as the game driver asks right after GetMove.
    int QueryResignReason() override { return userInterface->GiveUpReason(); }

    // With exactly one legal move, make it after telling the human so.
    bool autoSingleMove = false;
};
