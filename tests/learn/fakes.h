// Stand-ins for the trainer's players and user interface: a player that
// answers at once (the first legal move unless told otherwise) and a console
// that only counts the boards it is asked to draw.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "eval/evalcounter.h"
#include "play/silentui.h"

class QuietUI : public SilentUI {
public:
    void DrawBoard(const ChessBoard&) override { ++boardsDrawn; }
    void ShowMessage(const char* text) override { messages.push_back(text); }

    int boardsDrawn = 0;
    std::vector<std::string> messages;
};

class InstantPlayer : public ChessPlayer, public EvalCounter {
public:
    explicit InstantPlayer(ChessUI& ui) : ChessPlayer(ui) {}

    bool GetMove(ChessBoard& board, Move& move, int& thinkTime) override {
        ++movesAsked;
        plyCounts.push_back(board.GetPlyCount());
        MoveList legal;
        board.GenMoves(legal, nullptr);
        move = legal.m[0];
        move.score = Score(10 + movesAsked);
        if (choose) choose(board, move);
        evaluatedCount = 1000u * movesAsked;
        thinkTime = 0;
        return true;
    }

    // May replace the move the player gives in a position.
    std::function<void(const ChessBoard&, Move&)> choose;
    int movesAsked = 0;
    std::vector<int> plyCounts;
};
