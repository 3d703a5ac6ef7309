// From typed text to squares and from squares to a Move.
//
// Besides the four-character coordinate form (e2e4), which the command
// interpreter reads itself, a human may type:
//   oo, o-o / ooo, o-o-o     castling king-side / queen-side
//   ep, e.p.                 the en-passant capture
//   N-f3, e2-e4              a move that is not a capture
//   NxQ, Pxe5, e4xd5         a capture
//   e4                       a pawn move to that square
// Piece letters (P N B R Q K) may be typed in either case; squares are a
// lower-case file letter and a rank digit. A text is a move only when exactly
// one legal move fits it; legality is decided by matching generated moves.
#pragma once

#include <string>

#include "board/board.h"

class ChessUI;

// A text that ParseMove refuses, read as standard algebraic notation
// (board/san.h): Nf3, exd5, Nbd2, e8=Q, Qxf7#, 0-0, Ng1-f3, ... True with the
// squares of the one legal move it names. promotion receives the piece the
// text names for a promoting pawn (PROMOTE_KNIGHT .. PROMOTE_QUEEN), or 0: a
// pawn move to the last rank without a piece counts as one move, as in the
// program's own notation, and its piece is asked for when the squares become
// a Move.
bool ParseStandardMove(const char* text, ChessBoard& board, int& source, int& dest, int& promotion);

// Why a text that standard notation reads as a move names no legal move of
// the side to move, for the player: "Nd2 could be Nbd2 or Nfd2", "no White
// knight can go to f5", "the White king would be in check". False when the
// text is no move in standard notation (or names exactly one legal move).
bool WhyNoStandardMove(const char* text, ChessBoard& board, std::string& why);

// True with the move's squares when the text names exactly one legal move.
bool ParseMove(const char* text, ChessBoard& board, int& source, int& dest);

// The legal moves of the side to move that fit "left-right" / "leftxright".
void MatchNonCapture(ChessBoard& board, const char* left, const char* right, MoveList& fits);
void MatchCapture(ChessBoard& board, const char* left, const char* right, MoveList& fits);

// The Move of the side to move from source to dest: castling, en passant and
// promotion codes are worked out here, and the promotion piece is asked for
// through the interface. False (move untouched) for squares off the board.
bool MoveFromSquares(Move& move, ChessBoard& board, int source, int dest, ChessUI& ui);

// The squares a Move of the side to move really starts and ends on; 0 and 0
// for codes that are not moves (edit records, unused codes).
void MoveToSquares(Move move, const ChessBoard& board, int& source, int& dest);
