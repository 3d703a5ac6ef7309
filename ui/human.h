// The human player: moves come from the console's move prompt.
#pragma once

#include "play/chessui.h"

class HumanChessPlayer : public ChessPlayer {
public:
    explicit HumanChessPlayer(ChessUI& ui) : ChessPlayer(ui) {}

    // Asks the interface until it hands back a legal move or a pseudo-move
    // (a command that changed the position); false when the human gives up.
    bool GetMove(ChessBoard& board, Move& move, int& thinkTime) override;
    // How the human gave up, as the interface saw it.
    int QueryResignReason() override { return giveUpReason; }

    // With exactly one legal move, make it after telling the human so.
    bool autoSingleMove = false;

private:
    int giveUpReason = GIVE_UP_RESIGNS;
};
