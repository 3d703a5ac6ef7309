/*
 * Turns the squares read at the prompt into a move, asking again until it is legal or a
 * pseudo-move, and reports the time used in hundredths of a second.
 */
#include "ui/human.h"

#include "search/clock.h"
#include "ui/moveparse.h"

bool HumanChessPlayer::GetMove(ChessBoard& board, Move& move, int& thinkTime) {
    int start = ElapsedHundredths();
    MoveList legal;
    board.GenMoves(legal, nullptr);
    if (legal.count == 1 && autoSingleMove) {
        userInterface->NotifyUser("You have only one legal move - it will be made for you.");
        move = legal.m[0];
        userInterface->ReportChosenMove(board, move);
        thinkTime = 0;
        return true;
    }
    for (;;) {
        int source = 0, dest = 0;
        if (!userInterface->ReadMove(board, source, dest)) {
            thinkTime = ElapsedHundredths() - start;
            return false;
        }
        // ReadMove gets the board itself, so the legal list is made afresh after each prompt.
        board.GenMoves(legal, nullptr);
        // Pseudo-moves go back before the legality check, which they could not pass.
        if (const Move pseudo = MakeMove(source, dest, 0); IsPseudoMove(pseudo)) {
            move = pseudo;
            thinkTime = ElapsedHundredths() - start;
            return true;
        }
        Move typed;
        if (!MoveFromSquares(typed, board, source, dest, *userInterface)) continue;
        if (legal.ContainsMove(typed)) {
            move = typed;
            thinkTime = ElapsedHundredths() - start;
            return true;
        }
    }
}
