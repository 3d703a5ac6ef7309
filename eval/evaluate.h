// The static evaluation of a position at the leaves of the search: mate,
// stalemate and draws, the material balance and the king square of the side
// to move, a lazy cut-off when that rough score lies far outside the window,
// and otherwise the full positional evaluation. Every score is from White's
// point of view, whichever side is to move.
#pragma once

#include "board/board.h"
#include "eval/evalcounter.h"

// The evaluators for White to move and for Black to move. Each raises the
// counter's evaluatedCount by one on every call. The board is only read (its
// can-move tests make and take back trial moves).
Score EvaluateWhiteToMove(EvalCounter& player, ChessBoard& board, int ply, Score alpha, Score beta);
Score EvaluateBlackToMove(EvalCounter& player, ChessBoard& board, int ply, Score alpha, Score beta);

// The positional part of the score: king safety, the pawn and piece terms of
// every piece on the board, the pawn advantage and the bishop pair.
Score PositionalEval(const ChessBoard& board);

// The king-square term of the side's king, positive when good for that side:
// the home table when the opponent has attacking material, else the centre
// table. Only the king of the side to move is scored.
template <bool White>
Score KingSquareTerm(const ChessBoard& board);

extern template Score KingSquareTerm<true>(const ChessBoard&);
extern template Score KingSquareTerm<false>(const ChessBoard&);

// Bishop pair: the bonus for White's exactly two bishops, taken off for
// Black's.
Score BishopPairTerm(const ChessBoard& board);
