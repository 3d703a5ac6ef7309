#include "eval/evaluate.h"

#include "eval/classicweights.h"
#include "eval/evalside.h"
#include "eval/kingsafety.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval/scores.h"

using namespace evaldetail;

namespace {

// Indexed [White] by offset. The centre tables are read as printed for both
// colours (ByOffset with white = true keeps rank 8 on top).
constexpr OffsetTable KING_HOME_SQUARES[2] = {ByOffset(classic::KING_HOME_TABLE, false),
                                              ByOffset(classic::KING_HOME_TABLE, true)};
constexpr OffsetTable KING_CENTER_SQUARES[2] = {ByOffset(classic::BLACK_KING_CENTER_TABLE, true),
                                                ByOffset(classic::WHITE_KING_CENTER_TABLE, true)};

// Mate and stalemate, then the draw rules, then material and the king square;
// the positional terms only when the rough score is near the window.
template <bool White>
Score EvaluateToMove(EvalCounter& player, ChessBoard& board, int ply, Score alpha, Score beta) {
    ++player.evaluatedCount;
    if (!(White ? board.WhiteCanMove() : board.BlackCanMove())) {
        const bool inCheck = White ? board.WhiteInCheck() : board.BlackInCheck();
        if (!inCheck) return 0;
        return Score(MatedScore(White, ply));
    }
    if (board.IsDefiniteDraw(player.ReplayBoard())) return 0;

    Score rough = MaterialBalance(board.whiteMaterial, board.blackMaterial);
    Add(rough, White ? KingSquareTerm<true>(board) : -KingSquareTerm<false>(board));

    // The window bounds are widened in full precision, so that a window at
    // the very ends of the 16-bit range never wraps into a cut.
    if (rough < alpha - LazyEvalMargin || rough > beta + LazyEvalMargin) return rough;

    Score s = rough;
    PositionalCache::Entry& kept = player.Positional().Slot(board);
    if (!PositionalCache::Holds(kept, board))
        PositionalCache::Store(kept, board, PositionalEval(board));
    Add(s, kept.score);
    const bool inCheck = White ? board.WhiteInCheck() : board.BlackInCheck();
    if (White) {
        if (inCheck) Add(s, classic::IN_CHECK);
        Add(s, classic::SIDE_TO_MOVE);  // the side to move is credited one unit
    } else {
        if (inCheck) Add(s, -classic::IN_CHECK);
        Add(s, -classic::SIDE_TO_MOVE);
    }

    // One unit per ply toward zero: the same advantage sooner is better.
    if (s > 0) return Score(s - ply);
    if (s < 0) return Score(s + ply);
    return 0;
}

}  // namespace

template <bool White>
Score KingSquareTerm(const ChessBoard& board) {
    const int k = White ? board.whiteKingOffset : board.blackKingOffset;
    if (HasAttackMaterial(board, !White)) return KING_HOME_SQUARES[White][k];
    return KING_CENTER_SQUARES[White][k];
}

template Score KingSquareTerm<true>(const ChessBoard&);
template Score KingSquareTerm<false>(const ChessBoard&);

Score BishopPairTerm(const ChessBoard& board) {
    Score score = 0;
    if (board.pieceCount[WB_INDEX] == 2) Add(score, classic::BISHOP_PAIR);
    if (board.pieceCount[BB_INDEX] == 2) Add(score, -classic::BISHOP_PAIR);
    return score;
}

namespace {

// One side's pieces of one kind added to the score (White's) or taken from
// it (Black's). Every piece once; 16-bit sums wrap the same in any order, so
// the pieces are visited kind by kind rather than square by square.
template <bool White, typename Term>
inline void AddEachOf(uint64_t set, Score& score, Term term) {
    for (; set; set &= set - 1) {
        const Score t = term(piecedetail::BIT_OFFSETS.offset[__builtin_ctzll(set)]);
        Add(score, White ? t : -t);
    }
}

// One side's knights, bishops, rooks and queens; kings add nothing here and
// the pawns are scored apart.
template <bool White>
void PieceTermsOf(const ChessBoard& board, Score& score) {
    const uint64_t own = board.occupied[White ? 0 : 1];
    const int enemyKing = White ? board.blackKingOffset : board.whiteKingOffset;
    AddEachOf<White>(own & board.kinds[1], score,
                     [&](int o) { return EvalKnight<White>(board, o, enemyKing); });
    AddEachOf<White>(own & board.kinds[2], score,
                     [&](int o) { return EvalBishop<White>(board, o, enemyKing); });
    AddEachOf<White>(own & board.kinds[3], score,
                     [&](int o) { return EvalRook<White>(board, o, enemyKing); });
    AddEachOf<White>(own & board.kinds[4], score,
                     [&](int o) { return EvalQueen<White>(board, o, enemyKing); });
}

}  // namespace

Score PositionalEval(const ChessBoard& board) {
    Score score = EvalKingSafety<true>(board);
    Add(score, -EvalKingSafety<false>(board));

    PieceTermsOf<true>(board, score);
    PieceTermsOf<false>(board, score);

    // The pawns' terms, summed apart.
    const uint64_t pawns = board.kinds[0];
    Add(score, PawnsTerm(board, pawns & board.occupied[0], pawns & board.occupied[1]));
    Add(score, PawnAdvantage(board));
    Add(score, BishopPairTerm(board));
    return score;
}

Score EvaluateWhiteToMove(EvalCounter& player, ChessBoard& board, int ply, Score alpha,
                          Score beta) {
    return EvaluateToMove<true>(player, board, ply, alpha, beta);
}

Score EvaluateBlackToMove(EvalCounter& player, ChessBoard& board, int ply, Score alpha,
                          Score beta) {
    return EvaluateToMove<false>(player, board, ply, alpha, beta);
}
