/*
 * Scores positions in which a rook or queen hunts a bare king, and decides from the piece counts
 * whether that scoring applies. The score settles draws, mate and stalemate first. Otherwise it
 * starts from the material balance, whose sign picks the stronger side, and adds terms that reward
 * a cornered king and short distances to it. Results are from White's view, so Black's branch
 * mirrors White's with the signs turned.
 */
#include "eval/endgame.h"

#include "eval/classicweights.h"
#include "eval/evalside.h"
#include "eval/material.h"
#include "eval/scores.h"

using namespace evaldetail;

namespace {

// One table serves both colours because its ranks read the same from top and bottom.
constexpr OffsetTable CORNER_SQUARES = ByOffset(classic::CORNER_TABLE, true);

int SquaredDistance(int a, int b) {
    const int df = FileAt(a) - FileAt(b);
    const int dr = RankAt(a) - RankAt(b);
    return df * df + dr * dr;
}

// The sum of the squared distances of one side's rooks and queens to target.
Score HeavyPieceDistances(const ChessBoard& board, PieceWord rook, PieceWord queen, int target) {
    Score sum = 0;
    for (int o = OFFSET_A1; o <= OFFSET_H8; ++o)
        if (board.board[o] == rook || board.board[o] == queen) Add(sum, SquaredDistance(o, target));
    return sum;
}

bool OnlyKing(const int16_t* n, bool white) {
    if (white) return n[WP_INDEX] + n[WN_INDEX] + n[WB_INDEX] + n[WR_INDEX] + n[WQ_INDEX] == 0;
    return n[BP_INDEX] + n[BN_INDEX] + n[BB_INDEX] + n[BR_INDEX] + n[BQ_INDEX] == 0;
}

}  // namespace

int CornerBonus(int square) { return CORNER_SQUARES[square]; }

bool UseEndgameEval(const ChessBoard& board) {
    const int16_t* n = board.pieceCount;
    // Two bare kings fail both tests, since the other side must own a rook or queen.
    if (OnlyKing(n, true) && n[BR_INDEX] + n[BQ_INDEX] > 0) return true;
    if (OnlyKing(n, false) && n[WR_INDEX] + n[WQ_INDEX] > 0) return true;
    return false;
}

Score EndgameEval(EvalCounter& player, ChessBoard& board, int ply, Score, Score) {
    ++player.evaluatedCount;
    // Here the draw rules come before mate: a mate on the hundredth ply
    // without progress is still a draw.
    if (board.IsDefiniteDraw(player.ReplayBoard())) return 0;
    if (board.WhiteToMove()) {
        if (!board.WhiteCanMove()) return board.WhiteInCheck() ? Score(MatedScore(true, ply)) : 0;
    } else {
        if (!board.BlackCanMove()) return board.BlackInCheck() ? Score(MatedScore(false, ply)) : 0;
    }

    const Score m = MaterialBalance(board.whiteMaterial, board.blackMaterial);
    const int wk = board.whiteKingOffset, bk = board.blackKingOffset;
    const Score kings = Score(SquaredDistance(wk, bk));
    Score score = m;
    // Example: Black's bare king on a8, White's king on b6 and rook on h7 give m + 10000 + 100 - 5
    // - 50 / 4, which is m + 10083.
    if (m >= 0) {
        // White is the stronger side (or the balance is level).
        const Score heavy = HeavyPieceDistances(board, W_ROOK, W_QUEEN, bk);
        Add(score, classic::MATING_BONUS);
        Add(score, CornerBonus(bk));
        Add(score, -kings);
        Add(score, -(heavy / classic::HEAVY_DISTANCE_DIVISOR));
    } else {
        const Score heavy = HeavyPieceDistances(board, B_ROOK, B_QUEEN, wk);
        Add(score, -classic::MATING_BONUS);
        Add(score, -CornerBonus(wk));
        Add(score, kings);
        Add(score, heavy / classic::HEAVY_DISTANCE_DIVISOR);
    }
    return score;
}
