// Shared helpers of the evaluation tests: positions from FEN, square names,
// and the colour flip that mirrors a position top to bottom.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/board.h"
#include "eval/classicweights.h"
#include "eval/evalcounter.h"

// A board set up from fen; the test fails at once (and the board holds the
// initial position) if the FEN is refused.
std::unique_ptr<ChessBoard> BoardFromFen(const std::string& fen);

// The offset of a square named like "e4".
int Sq(const char* name);

// The square on the same file and the mirrored rank (e2 <-> e7).
int MirrorSquare(int offset);

// The colour-flipped mirror of a position: ranks reversed, White and Black
// exchanged (pieces, side to move, castling rights, en passant square). Move
// counters are kept. Returns "" for text that is not a six- or four-field FEN.
std::string FlipFen(const std::string& fen);

// The entry of a printed square table for the square named like "e4", as
// White reads it.
inline int TableAt(const classic::PrintedTable& table, const char* square) {
    return classic::TableAt(table, square[0] - 'a', square[1] - '1');
}

// The FEN the board writes.
std::string FenOf(const ChessBoard& board);

// The evaluator of the side to move, from White's point of view.
Score EvaluateSideToMove(ChessBoard& board, int ply = 0, Score alpha = -32000, Score beta = 32000);
