#include "search/modern/evaluator.h"

#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/modern.h"
#include "eval/scores.h"

namespace modern {

int ClassicTermsEval(EvalCounter& counter, ChessBoard& board) {
    ++counter.evaluatedCount;
    const bool white = board.WhiteToMove();
    int score = MaterialBalance(board.whiteMaterial, board.blackMaterial);
    score += white ? KingSquareTerm<true>(board) : -KingSquareTerm<false>(board);
    PositionalCache::Entry& kept = counter.Positional().Slot(board);
    if (!PositionalCache::Holds(kept, board))
        PositionalCache::Store(kept, board, PositionalEval(board));
    score += kept.score;
    const bool inCheck = board.SideToMoveInCheck();
    if (white)
        score += inCheck ? -1 : 1;
    else
        score -= inCheck ? -1 : 1;
    return score;
}

int BareKingEval(EvalCounter& counter, ChessBoard& board) {
    // The endgame evaluator also answers mate, stalemate and the draw
    // rules; the search has asked those before it evaluates, and a mate
    // score here would be on another scale, so it counts as a draw-free
    // big advantage.
    const int s = EndgameEval(counter, board, 0, -ROOT_BOUND, ROOT_BOUND);
    if (s >= MATE_THRESHOLD) return MATE_THRESHOLD - 1;
    if (s <= -MATE_THRESHOLD) return -MATE_THRESHOLD + 1;
    return s;
}

int ModernTermsEval(EvalCounter& counter, ChessBoard& board) {
    ++counter.evaluatedCount;
    return moderneval::Evaluate(board);
}

StaticEvaluator EvaluatorFor(const ChessBoard& root, bool modernEvaluation) {
    if (modernEvaluation) return ModernTermsEval;
    return UseEndgameEval(root) ? BareKingEval : ClassicTermsEval;
}

}  // namespace modern
