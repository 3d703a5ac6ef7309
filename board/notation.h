// The program's own move notation, used for every move it shows: in the move
// display, the game log, the search progress and the learning reports.
//
// Pawns are written by their squares (e2-e4, e4xd5), pieces by their letter
// (N-f3, BxQ), with the source square added only when another piece of the
// same kind and colour could also reach the target, and the captured piece
// named. Marks for check ("+"), mate (" mate") and stalemate (" stale") are
// found by trying the move.
#pragma once

#include "board/board.h"

// Room for the longest text, an en-passant capture with " mate", and its end.
constexpr int MOVE_TEXT_SIZE = 16;

// Two characters and the end: "a1" for offset 26, "h8" for 117. Offsets that
// are not playing squares give "??".
void SquareName(int offset, char name[3]);

// Writes the notation of a move of the side to move. The board is used to try
// the move and is the same afterwards as before.
void FormatMove(ChessBoard& board, Move move, char text[MOVE_TEXT_SIZE]);
