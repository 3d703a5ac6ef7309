// Taking moves back and playing them again at the console.
//
// The path keeps a copy of the game's move list rather than undo records:
// taking back means resetting the board and replaying the list up to an
// earlier point. Undo and redo go two plies at a time, so the same side is to
// move afterwards.
#pragma once

#include <cstdio>

#include "board/board.h"

constexpr int UNDO_CAPACITY = 1024;

class MoveUndoPath {
public:
    // Copies the board's history (at most UNDO_CAPACITY entries); the redo
    // list then ends with the last move recorded.
    void RecordHistory(const ChessBoard& board);
    // Forgets everything: used whenever the board is reset or another game is
    // loaded, so that redo never plays moves of a different game.
    void Clear() { current = size = 0; }

    // Both print a "!!! " message on out and return false when they refuse.
    bool Undo(ChessBoard& board, FILE* out = stdout);
    bool Redo(ChessBoard& board, FILE* out = stdout);

    int Current() const { return current; }
    int Size() const { return size; }

private:
    // Plays one recorded entry for the side to move; an edit record whose
    // change was refused when it was typed is carried out (and refused) again.
    static void Replay(ChessBoard& board, Move move);

    Move moves[UNDO_CAPACITY];
    int current = 0;  // recorded plies now on the board
    int size = 0;     // recorded plies; redo can go up to here
};
