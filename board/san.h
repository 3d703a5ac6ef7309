// Moves in Standard Algebraic Notation, as chess books and PGN files write
// them: the piece letter (none for a pawn), as much of the source square as
// tells the move apart from the other legal moves of the same kind of piece
// to the same square, 'x' for a capture, the destination square, "=Q" for a
// promotion, and '+' for check or '#' for mate. Castling is "O-O" / "O-O-O".
#pragma once

#include "board/board.h"

// Longest SAN is "Qa1xh8+" or "exd8=Q#" with room to spare.
constexpr int SAN_SIZE = 12;

// Writes the SAN of a legal move of the side to move. The board is used to
// find the other moves and to try the move for check and mate; it is left as
// it was. False (and "??" in out) when the move is not legal there.
bool WriteSan(ChessBoard& board, Move move, char out[SAN_SIZE]);

// The same with the side to move's legal moves already generated.
bool WriteSanFromList(ChessBoard& board, const MoveList& legal, Move move, char out[SAN_SIZE]);

enum class SanStatus {
    OK,         // exactly one legal move matches
    MALFORMED,  // the text is not a move in algebraic notation
    ILLEGAL,    // well formed, but no legal move of the side to move matches
    AMBIGUOUS,  // more than one legal move matches (missing disambiguation
                // or promotion piece)
};

// Finds the legal move of the side to move that a SAN text names. Accepted
// beyond strict SAN, as found in real game collections: castling with zeros
// ("0-0"), a promotion without '=' ("e8Q"), a source square given in more
// detail than needed ("Ng1f3"), a '-' between the squares, ':' for 'x', an
// optional 'P' for pawns, and trailing check marks, "e.p." and annotation
// marks ('!', '?'), none of which is checked. The move comes back as the
// generator made it (check bit set where it checks).
SanStatus ParseSan(ChessBoard& board, const char* text, Move& move);

// The same against the side to move's legal moves already generated.
SanStatus FindSanMove(const ChessBoard& board, const MoveList& legal, const char* text, Move& move);
