/*
 * Takes a position's evaluation apart and prints it. The total comes from the same evaluator
 * functions a search can call, while the parts are computed separately by calling the term
 * functions again, so the two can be compared by hand. One routine maps a square to its piece
 * term; both the per-side sums and the printed piece list go through it. Printing computes the
 * breakdown first and then only formats it, apart from the piece terms, which it asks for again.
 */
#include "eval/evalreport.h"

#include "eval/endgame.h"
#include "eval/evalside.h"
#include "eval/evaluate.h"
#include "eval/kingsafety.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/pieces.h"

using namespace evaldetail;

// Border offsets are turned away before the board is read, so callers may scan the whole range
// from a1 to h8. Every piece except the pawn is also given the enemy king's offset, because its
// term depends on where that king stands. Black's terms are not negated here; the caller must
// subtract them to get White's view.
bool PieceTermAt(const ChessBoard& board, int o, Score& term) {
    if (!IsPlayingSquare(o)) return false;
    const int wk = board.whiteKingOffset, bk = board.blackKingOffset;
    // clang-format off
    switch (board.board[o]) {
        case W_PAWN: term = EvalPawn<true>(board, o); return true;
        case W_KNIGHT: term = EvalKnight<true>(board, o, bk); return true;
        case W_BISHOP: term = EvalBishop<true>(board, o, bk); return true;
        case W_ROOK: term = EvalRook<true>(board, o, bk); return true;
        case W_QUEEN: term = EvalQueen<true>(board, o, bk); return true;
        case B_PAWN: term = EvalPawn<false>(board, o); return true;
        case B_KNIGHT: term = EvalKnight<false>(board, o, wk); return true;
        case B_BISHOP: term = EvalBishop<false>(board, o, wk); return true;
        case B_ROOK: term = EvalRook<false>(board, o, wk); return true;
        case B_QUEEN: term = EvalQueen<false>(board, o, wk); return true;
        default: return false;
    }
    // clang-format on
}

namespace {

// Needs a playing square and room for three characters: file 4 and rank 3 become "e4" and the
// closing zero.
void SquareName(int o, char name[3]) {
    name[0] = char('a' + FileAt(o));
    name[1] = char('1' + RankAt(o));
    name[2] = '\0';
}

// One line of piece terms for a side: "Pe4 +12  Nf3 +20 ...".
void PrintPieceTerms(std::FILE* out, const ChessBoard& board, bool white) {
    std::fprintf(out, "  %s pieces:", white ? "White" : "Black");
    int shown = 0;
    for (int o = OFFSET_A1; o <= OFFSET_H8; ++o) {
        if (!IsPlayingSquare(o)) continue;
        const PieceWord w = board.board[o];
        if (!(w & (white ? WHITE_MASK : BLACK_MASK))) continue;
        Score term = 0;
        // Kings pass the colour test above but have no piece term, so they drop out here.
        if (!PieceTermAt(board, o, term)) continue;
        char name[3];
        SquareName(o, name);
        // Starts a new line before the ninth, seventeenth and later entries, never after the last
        // one.
        if (shown > 0 && shown % 8 == 0) std::fprintf(out, "\n               ");
        std::fprintf(out, " %c%s %+d", PieceSymbol(w), name, term);
        ++shown;
    }
    if (shown == 0) std::fprintf(out, " (none)");
    std::fprintf(out, "\n");
}

}  // namespace

// Uses a counter of its own, so no searcher's evaluation count is raised. The parts are filled in
// even when mate, stalemate or a draw rule decided the total, and in that case they need not add
// up to it.
EvalBreakdown BreakDownEvaluation(ChessBoard& board) {
    EvalBreakdown e;
    EvalCounter counter;
    const bool white = board.WhiteToMove();
    e.total = white ? EvaluateWhiteToMove(counter, board, 0, OPEN_WINDOW_ALPHA, OPEN_WINDOW_BETA)
                    : EvaluateBlackToMove(counter, board, 0, OPEN_WINDOW_ALPHA, OPEN_WINDOW_BETA);
    e.noLegalMove = white ? !board.WhiteCanMove() : !board.BlackCanMove();
    e.inCheck = white ? board.WhiteInCheck() : board.BlackInCheck();
    e.definiteDraw = board.IsDefiniteDraw(counter.ReplayBoard());

    e.material = MaterialBalance(board.whiteMaterial, board.blackMaterial);
    // The term is from the king's own side, so Black's is negated for White's view.
    e.kingSquare = white ? KingSquareTerm<true>(board) : Score(-KingSquareTerm<false>(board));
    // The table depends on what the opponent has left to attack with, hence the opposite colour.
    e.kingHomeTable = HasAttackMaterial(board, !white);
    e.positional = PositionalEval(board);
    e.whiteKingSafety = EvalKingSafety<true>(board);
    e.blackKingSafety = EvalKingSafety<false>(board);
    for (int o = OFFSET_A1; o <= OFFSET_H8; ++o) {
        Score term = 0;
        if (!IsPlayingSquare(o) || !PieceTermAt(board, o, term)) continue;
        const PieceWord w = board.board[o];
        const bool pawn = (w & PAWN_MASK) != 0;
        // The reference picks one of four running sums by colour and by pawn or piece, each kept
        // from its owner's view.
        Score& sum = (w & WHITE_MASK) ? (pawn ? e.whitePawns : e.whitePieces)
                                      : (pawn ? e.blackPawns : e.blackPieces);
        Add(sum, term);
    }
    e.pawnAdvantage = PawnAdvantage(board);
    e.bishopPair = BishopPairTerm(board);
    // White to move gets +1, or -2 + 1 = -1 when in check. Black to move gets the opposite: -1, or
    // 2 - 1 = +1 when in check.
    e.sideToMove = white ? Score((e.inCheck ? classic::IN_CHECK : 0) + classic::SIDE_TO_MOVE)
                         : Score(-(e.inCheck ? classic::IN_CHECK : 0) - classic::SIDE_TO_MOVE);

    // The mating score is stored beside the total and does not replace it.
    e.endgameApplies = UseEndgameEval(board);
    if (e.endgameApplies)
        e.endgame = EndgameEval(counter, board, 0, OPEN_WINDOW_ALPHA, OPEN_WINDOW_BETA);
    return e;
}

void PrintEvalBreakdown(std::FILE* out, ChessBoard& board) {
    const EvalBreakdown e = BreakDownEvaluation(board);
    const bool white = board.WhiteToMove();
    const char* mover = white ? "White" : "Black";
    std::fprintf(out, "Evaluation, %s to move (+ is good for White):\n", mover);
    std::fprintf(out, "  score                %+6d\n", e.total);
    // The lack of a legal move is reported first, so the draw line appears only when the mover
    // still has one.
    if (e.noLegalMove) {
        std::fprintf(out, "  %s %s\n", mover, e.inCheck ? "is checkmated" : "is stalemated");
    } else if (e.definiteDraw) {
        std::fprintf(out, "  drawn by rule (insufficient material, 100 plies or repetition)\n");
    }
    std::fprintf(out, "  material balance     %+6d   (White %d, Black %d)\n", e.material,
                 board.whiteMaterial, board.blackMaterial);
    char kingSquare[3];
    SquareName(white ? board.whiteKingOffset : board.blackKingOffset, kingSquare);
    std::fprintf(out, "  king square          %+6d   (%s king %s, %s table)\n", e.kingSquare, mover,
                 kingSquare, e.kingHomeTable ? "home" : "centre");
    std::fprintf(out, "  positional           %+6d\n", e.positional);
    std::fprintf(out, "    king safety        %+6d   (White %+d, Black %+d)\n",
                 Score(e.whiteKingSafety - e.blackKingSafety), e.whiteKingSafety,
                 e.blackKingSafety);
    // Both sums are from their owner's view, so the difference is White's: +12 against +20 prints
    // -8.
    std::fprintf(out, "    pawns              %+6d   (White %+d, Black %+d)\n",
                 Score(e.whitePawns - e.blackPawns), e.whitePawns, e.blackPawns);
    std::fprintf(out, "    pieces             %+6d   (White %+d, Black %+d)\n",
                 Score(e.whitePieces - e.blackPieces), e.whitePieces, e.blackPieces);
    std::fprintf(out, "    pawn advantage     %+6d\n", e.pawnAdvantage);
    std::fprintf(out, "    bishop pair        %+6d\n", e.bishopPair);
    std::fprintf(out, "  side to move, check  %+6d\n", e.sideToMove);
    PrintPieceTerms(out, board, true);
    PrintPieceTerms(out, board, false);
    if (e.endgameApplies)
        std::fprintf(out, "  endgame evaluator applies (bare king against rook or queen): %+d\n",
                     e.endgame);
    else
        std::fprintf(out, "  endgame evaluator does not apply\n");
}
