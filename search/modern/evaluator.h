// The modern search's one door to an evaluation: a static score of a
// position from White's point of view, with no mate, stalemate or draw
// tests (the search decides those itself). An evaluator is chosen once per
// search, so another evaluation can be put in without touching the search.
#pragma once

#include "board/board.h"
#include "eval/evalcounter.h"

namespace modern {

using StaticEvaluator = int (*)(EvalCounter& counter, ChessBoard& board);

// The program's evaluation terms: material, the king square of the side to
// move, the positional terms (kept in the counter's cache), the side to
// move's unit and the check penalty.
int ClassicTermsEval(EvalCounter& counter, ChessBoard& board);

// The mating evaluator of a bare king against a rook or a queen.
int BareKingEval(EvalCounter& counter, ChessBoard& board);

// The modern evaluation (eval/modern), which drives a bare king to the
// corner itself.
int ModernTermsEval(EvalCounter& counter, ChessBoard& board);

// The evaluator for a search from this root position: the modern evaluation,
// or the program's own terms (with the mating evaluator against a bare king).
StaticEvaluator EvaluatorFor(const ChessBoard& root, bool modernEvaluation);

}  // namespace modern
