/*
 * Undo and redo shift one index, current, through a recorded move list. RecordHistory refills the
 * list from the board; Undo rebuilds the position from the entries before the index, and Redo
 * plays on from it.
 */
#include "ui/undopath.h"

#include <cstdio>

void MoveUndoPath::RecordHistory(const ChessBoard& board) {
    int count = board.GetPlyCount();
    if (count > UNDO_CAPACITY) count = UNDO_CAPACITY;
    if (count < 0) count = 0;
    for (int i = 0; i < count; ++i) moves[i] = board.GetPastMove(i);
    // Recording after a new move drops whatever was still open to redo.
    size = current = count;
}

void MoveUndoPath::Replay(ChessBoard& board, Move move) {
    if (move.IsEditRecord()) {
        board.ReplayEditRecord(move);
        return;
    }
    UnmoveInfo info;
    board.MakeMoveForSide(move, info, true, true);
}

bool MoveUndoPath::Undo(ChessBoard& board, FILE* out) {
    if (board.editedFlag) {
        fprintf(out, "!!! Cannot undo move because board has been edited!\n");
        return false;
    }
    if (current < 2) {
        fprintf(out, "!!! Cannot undo this early in the game!\n");
        return false;
    }
    board.Reset();
    // size stays, so Redo can return: from 6 recorded plies, current drops to 4 and entries 0 to 3
    // are replayed.
    current -= 2;
    for (int i = 0; i < current; ++i) Replay(board, moves[i]);
    return true;
}

bool MoveUndoPath::Redo(ChessBoard& board, FILE* out) {
    if (board.editedFlag) {
        fprintf(out, "!!! Cannot redo move because board has been edited!\n");
        return false;
    }
    // Both plies must be recorded: with size 6, current 4 passes and 5 is refused.
    if (current + 2 > size) {
        fprintf(out, "!!! At end of redo list!\n");
        return false;
    }
    Replay(board, moves[current]);
    Replay(board, moves[current + 1]);
    current += 2;
    return true;
}
