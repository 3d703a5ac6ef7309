// Moves in the long algebraic form of the UCI protocol: the source and
// destination squares, then a promotion letter (e2e4, e7e8q, e1g1 for
// castling). Used by the UCI front end, the search's output and the tools.
#pragma once

#include "board/board.h"

constexpr int UCI_MOVE_SIZE = 6;  // four squares' letters, a promotion letter, the 0

// Writes the move as UCI text ("0000" for the null move or a record that is
// not a move). white: the colour that plays it.
void WriteUciMove(Move move, bool white, char out[UCI_MOVE_SIZE]);

enum class UciMoveStatus {
    OK,         // the legal move was found
    MALFORMED,  // the text is not of the form e2e4 / e7e8q
    ILLEGAL,    // well formed, but no legal move of the side to move matches
};

// Finds the legal move of the side to move that the text names. The move
// comes back as the generator made it (check bit set where it checks).
UciMoveStatus ParseUciMove(ChessBoard& board, const char* text, Move& move);

// The same against a list already generated for the side to move.
UciMoveStatus FindUciMove(const MoveList& legal, bool white, const char* text, Move& move);
