// A user interface that shows nothing and asks nothing: for searches run on
// behalf of another front end (the UCI engine) and for tests, which override
// the operations they want to watch.
#pragma once

#include "play/chessui.h"

class SilentUI : public ChessUI {
public:
    ChessPlayer* CreatePlayer(int) override { return nullptr; }
    void ReportEndOfGame(int) override {}
    void ReportResignation(int, int) override {}
    bool ReadMove(ChessBoard&, int&, int&) override { return false; }
    int AskPawnPromote(int, int) override { return PROMOTE_QUEEN; }
    void ReportChosenMove(const ChessBoard&, Move) override {}
    void DisplayMove(ChessBoard&, Move, int) override {}
    void DrawBoard(const ChessBoard&) override {}
    void NotifyUser(const char*) override {}
};
