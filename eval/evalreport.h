// A readable breakdown of the evaluation of a position, for checking the
// evaluation by hand.
#pragma once

#include <cstdio>

#include "board/board.h"
#include "eval/scores.h"

// The window that never cuts: the rough score can never lie this far outside.
constexpr Score OPEN_WINDOW_ALPHA = WORST_FOR_WHITE;
constexpr Score OPEN_WINDOW_BETA = WORST_FOR_BLACK;

// The parts of the evaluation of the side to move, from White's point of
// view, as the evaluator adds them up.
struct EvalBreakdown {
    Score total = 0;             // the evaluator's result at ply 0, window never cutting
    bool noLegalMove = false;    // mate or stalemate decided the score
    bool inCheck = false;        // the side to move is in check
    bool definiteDraw = false;   // the draw rules decided the score
    Score material = 0;          // MaterialBalance
    Score kingSquare = 0;        // king-square term of the side to move, White's view
    bool kingHomeTable = false;  // the home table applied (else the centre table)
    Score positional = 0;        // PositionalEval
    Score whiteKingSafety = 0, blackKingSafety = 0;  // each from its own side's view
    Score whitePawns = 0, blackPawns = 0;            // sums of the pawn terms
    Score whitePieces = 0, blackPieces = 0;          // knights, bishops, rooks, queens
    Score pawnAdvantage = 0;                         // White's view
    Score bishopPair = 0;                            // White's view
    Score sideToMove = 0;                            // the in-check and side-to-move units
    bool endgameApplies = false;
    Score endgame = 0;  // EndgameEval at ply 0, when it applies
};

// The term of the pawn, knight, bishop, rook or queen on square, from its
// owner's point of view; false (and term untouched) for kings and empty
// squares.
bool PieceTermAt(const ChessBoard& board, int square, Score& term);

// Computes every part; the board is left as it was.
EvalBreakdown BreakDownEvaluation(ChessBoard& board);

// Prints the breakdown, and the term of every piece, to out.
void PrintEvalBreakdown(std::FILE* out, ChessBoard& board);
