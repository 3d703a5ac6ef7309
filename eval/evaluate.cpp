#include "eval/evaluate.h"

#include "eval/evalside.h"
#include "eval/kingsafety.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval/scores.h"

using namespace evaldetail;

namespace {

// clang-format off
// With attacking material on the board the king stays on its back rank, in
// the corners or on the knight files; d and f are poor. Black reads it
// mirrored top to bottom.
constexpr PrintedTable KING_HOME_TABLE = {
   -350, -340, -330, -320, -320, -330, -340, -350,  // rank 8
   -250, -240, -230, -220, -220, -230, -240, -250,  // rank 7
    -70,  -80,  -90, -100, -100,  -90,  -80,  -70,  // rank 6
    -55,  -60,  -65,  -75,  -75,  -65,  -60,  -55,  // rank 5
    -50,  -55,  -60,  -65,  -65,  -60,  -55,  -50,  // rank 4
    -30,  -40,  -40,  -45,  -45,  -40,  -40,  -30,  // rank 3
     -5,   -7,  -10,  -20,  -20,  -10,   -7,   -5,  // rank 2
     10,   12,   13,  -17,  -16,  -18,   13,   10,  // rank 1
};

// Without attacking material against it the king heads for the centre. The
// two colours' tables are not mirror images of each other (ranks 5 and 6 of
// White's are Black's ranks 4 and 3 the other way round), so both are given
// as they stand, rank 8 first.
constexpr PrintedTable WHITE_KING_CENTER_TABLE = {
    -35, -25, -20, -15, -15, -20, -25, -35,  // rank 8
    -20, -12,   0,   0,   0,   0, -12, -20,  // rank 7
    -10,   0,   5,  15,  15,   5,   0, -10,  // rank 6
    -10,  10,  15,  20,  20,  15,  10, -10,  // rank 5
    -20,  10,  20,  20,  20,  20,  10, -20,  // rank 4
    -30,   5,  10,  15,  15,  10,   5, -30,  // rank 3
    -25, -10,  -5,   0,   0,  -5, -10, -25,  // rank 2
    -30, -20, -15, -10, -10, -15, -20, -30,  // rank 1
};

constexpr PrintedTable BLACK_KING_CENTER_TABLE = {
    -30, -20, -15, -10, -10, -15, -20, -30,  // rank 8
    -25, -10,  -5,   0,   0,  -5, -10, -25,  // rank 7
    -30,   5,  10,  15,  15,  10,   5, -30,  // rank 6
    -20,  10,  20,  20,  20,  20,  10, -20,  // rank 5
    -10,   0,   5,  15,  15,   5,   0, -10,  // rank 4
    -10,  10,  15,  20,  20,  15,  10, -10,  // rank 3
    -20, -12,   0,   0,   0,   0, -12, -20,  // rank 2
    -35, -25, -20, -15, -15, -20, -25, -35,  // rank 1
};
// clang-format on

// Indexed [White] by offset. The centre tables are read as printed for both
// colours (ByOffset with white = true keeps rank 8 on top).
constexpr OffsetTable KING_HOME_SQUARES[2] = {ByOffset(KING_HOME_TABLE, false),
                                              ByOffset(KING_HOME_TABLE, true)};
constexpr OffsetTable KING_CENTER_SQUARES[2] = {ByOffset(BLACK_KING_CENTER_TABLE, true),
                                                ByOffset(WHITE_KING_CENTER_TABLE, true)};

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
        if (inCheck) Add(s, -2);
        Add(s, 1);  // the side to move is credited one unit
    } else {
        if (inCheck) Add(s, 2);
        Add(s, -1);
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
    if (board.pieceCount[WB_INDEX] == 2) Add(score, 10);
    if (board.pieceCount[BB_INDEX] == 2) Add(score, -10);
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
