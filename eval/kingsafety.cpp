#include "eval/kingsafety.h"

#include "eval/classicweights.h"
#include "eval/evalside.h"
#include "eval/material.h"

using namespace evaldetail;
using namespace classic;

namespace {

// An unmoved king: the room it has to castle on either side.
template <bool White>
Score CastlingTerm(const ChessBoard& board) {
    using S = EvalSide<White>;
    const PieceWord* b = board.board;
    const int queenSideRoom =
        (b[S::B1] == EMPTY_SQUARE) + (b[S::C1] == EMPTY_SQUARE) + (b[S::D1] == EMPTY_SQUARE);
    if (!(board.flags & S::H_ROOK_MOVED)) {
        Score score =
            Score(CASTLE_SHORT_ROOM * ((b[S::F1] == EMPTY_SQUARE) + (b[S::G1] == EMPTY_SQUARE)));
        if (board.flags & S::A_ROOK_MOVED)
            Add(score, CASTLE_SHORT_ONLY);
        else
            Add(score, CASTLE_BOTH + CASTLE_LONG_ROOM * queenSideRoom);
        return score;
    }
    if (!(board.flags & S::A_ROOK_MOVED))
        return Score(CASTLE_LONG_ONLY + CASTLE_LONG_ROOM * queenSideRoom);
    return 0;
}

// A castled king on its back rank: rooks shut in beside it are bad, a knight
// in front of it guards it.
template <bool White>
Score CornerTerm(const PieceWord* b, int k) {
    using S = EvalSide<White>;
    constexpr int U = S::AHEAD;  // one rank up from the back rank
    auto rooks = [b](int x) { return b[x] == S::ROOK ? CORNER_ROOK : 0; };
    auto knight = [b](int x) { return b[x] == S::KNIGHT ? CORNER_KNIGHT : 0; };
    constexpr int C3 = S::C1 + 2 * U, F3 = S::F1 + 2 * U;
    switch (k - S::A1) {
        case 0:  // a-file
            return Score(knight(C3));
        case 1:  // b-file
            return Score(rooks(S::A1) + rooks(S::A1 + U) + knight(C3));
        case 2:  // c-file
            return Score(rooks(S::B1) + rooks(S::A1) + rooks(S::A1 + U) + rooks(S::B1 + U) +
                         knight(C3));
        case 5:  // f-file
            return Score(rooks(S::G1) + rooks(S::H1) + rooks(S::G1 + U) + rooks(S::H1 + U) +
                         knight(F3));
        case 6:  // g-file
            return Score(rooks(S::H1) + rooks(S::H1 + U) + knight(F3));
        case 7:  // h-file
            return Score(knight(F3));
        default:
            return 0;
    }
}

// Enemy rooks and queens met walking a file toward the enemy from start; the
// walk passes empty squares and those pieces and stops at anything else.
template <bool White>
int HeavyAttackersOnFile(const PieceWord* b, int start) {
    using S = EvalSide<White>;
    int count = 0;
    for (int t = start;; t += S::AHEAD) {
        if (b[t] & S::ENEMY_RQ)
            ++count;
        else if (b[t] != EMPTY_SQUARE)
            break;
    }
    return count;
}

// The pawns in front of a king that has left its starting square, and the
// open files beside it.
template <bool White>
Score ShelterTerm(const PieceWord* b, int k) {
    using S = EvalSide<White>;
    constexpr int U = S::AHEAD;
    const bool low = RelativeRank<White>(k) <= 3;  // ranks 1 to 4 of the side
    auto pawnOrBorder = [b](int x) { return b[x] == S::PAWN || b[x] == OFF_BOARD; };
    Score score = 0;

    // Toward the a-file a border square shelters like a pawn; toward the
    // h-file it does not.
    if (b[k + U - 1] == S::PAWN) {
        Add(score, SHELTER_SIDE_PAWN);
    } else if (low && !pawnOrBorder(k + 2 * U - 1) && !pawnOrBorder(k + 3 * U - 1)) {
        Add(score,
            SHELTER_OPEN_LEFT + SHELTER_HEAVY_ON_FILE * HeavyAttackersOnFile<White>(b, k - 1));
    }
    if (b[k + U] == S::PAWN) {
        Add(score, SHELTER_FRONT_PAWN);
    } else if (low && b[k + 2 * U] != S::PAWN && b[k + 3 * U] != S::PAWN) {
        Add(score, SHELTER_OPEN_FRONT);
    }
    if (b[k + U + 1] == S::PAWN) {
        Add(score, SHELTER_SIDE_PAWN);
    } else if (low && b[k + 2 * U + 1] != S::PAWN && b[k + 3 * U + 1] != S::PAWN) {
        Add(score,
            SHELTER_OPEN_RIGHT + SHELTER_HEAVY_ON_FILE * HeavyAttackersOnFile<White>(b, k + 1));
    }

    if (b[k + 2 * U - 1] == S::PAWN) Add(score, SHELTER_SECOND_SIDE);
    if (b[k + 2 * U] == S::PAWN) Add(score, SHELTER_SECOND_FRONT);
    if (b[k + 2 * U + 1] == S::PAWN) Add(score, SHELTER_SECOND_SIDE);
    return score;
}

}  // namespace

template <bool White>
Score EvalKingSafety(const ChessBoard& board) {
    using S = EvalSide<White>;
    if (!(board.flags & S::KING_MOVED)) return CastlingTerm<White>(board);

    const int k = White ? board.whiteKingOffset : board.blackKingOffset;
    if (HasAttackMaterial(board, !White)) {
        // The d- and e-file squares of the back rank are neither castled nor
        // sheltered: the king is simply in the middle.
        if (k == S::D1 || k == S::E1) return 0;
        Score score = 0;
        if (RelativeRank<White>(k) == 0) score = CornerTerm<White>(board.board, k);
        Add(score, ShelterTerm<White>(board.board, k));
        return score;
    }

    // Against too little to attack with, the side to move takes the opposition.
    const int enemyKing = White ? board.blackKingOffset : board.whiteKingOffset;
    const int gap = k - enemyKing;
    if (board.whiteToMove == White && (gap == 2 || gap == -2 || gap == 24 || gap == -24))
        return OPPOSITION;
    return 0;
}

template Score EvalKingSafety<true>(const ChessBoard&);
template Score EvalKingSafety<false>(const ChessBoard&);
