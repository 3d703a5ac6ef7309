// The modern evaluation, used by the modern search only: every term has a
// middlegame and an endgame weight, blended by the material left; the king's
// danger (attacks on the squares around it, its pawn shield and the enemy's
// pawn storm, open files by it, safe checks, a king left in the centre), the
// passed pawns (by rank, free path, support, the stop square, the kings'
// distances, the rule of the square), mobility, the bishop pair, rooks on
// open files and on the seventh, outposts, threats and the tempo. A bare king
// against enough to mate it is driven to the corner. The classic evaluation
// is untouched by it.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "eval/modernweights.h"

namespace moderneval {

// The score of the position from White's point of view (positive is good for
// White, whichever side is to move), in hundredths of a pawn. The board is
// only read. Mate, stalemate and the draw rules are the search's to decide.
int Evaluate(const ChessBoard& board);

// The same from the point of view of the side to move.
inline int EvaluateForSideToMove(const ChessBoard& board) {
    const int score = Evaluate(board);
    return board.WhiteToMove() ? score : -score;
}

// The same with other weights (the tuner's, or a test's), without the pawn
// cache.
int EvaluateWith(const ChessBoard& board, const WeightPair* weights);

// What the evaluation counted in a position, for fitting the weights: the
// score is linear in the weights but for the attack on each king and the
// scaling of drawish endgames.
struct Trace {
    // White's count of each weight minus Black's (king-attack units not
    // included).
    int16_t linear[WEIGHT_COUNT] = {};
    // The units counted against each king ([0] the attack on Black's king by
    // White, [1] on White's by Black), by weight from ATTACK_UNITS on.
    int16_t units[2][WEIGHT_COUNT - ATTACK_UNITS] = {};
    bool attackActive[2] = {false, false};
    int phase = 0;                            // 0 (endgame) .. PHASE_FULL
    int scale[2] = {SCALE_FULL, SCALE_FULL};  // of a White, of a Black advantage
    int mating = 0;  // the fixed mating term (0 unless a bare king is mated)
};

// The evaluation's counts in the position.
void TraceOf(const ChessBoard& board, Trace& trace);

// The score a trace gives with the weights: the same integer arithmetic as
// the evaluation, so that it equals EvaluateWith(board, weights).
int ScoreOfTrace(const Trace& trace, const WeightPair* weights);

}  // namespace moderneval
