// Compile-time constants of one side, so that each colour twin of the board
// code is written once as a template and specialised by the compiler.
#pragma once

#include "board/board.h"

template <bool White>
struct Side {
    static constexpr int FORWARD = White ? 12 : -12;
    // East is toward the h-file for both colours.
    static constexpr int CAPTURE_EAST = White ? 13 : -11;
    static constexpr int CAPTURE_WEST = White ? 11 : -13;

    static constexpr PieceWord OWN = White ? WHITE_MASK : BLACK_MASK;
    static constexpr PieceWord ENEMY = White ? BLACK_MASK : WHITE_MASK;
    static constexpr PieceWord OPEN = White ? WHITE_OPEN_MASK : BLACK_OPEN_MASK;

    static constexpr PieceWord PAWN = White ? W_PAWN : B_PAWN;
    static constexpr PieceWord ROOK = White ? W_ROOK : B_ROOK;
    static constexpr PieceWord KING = White ? W_KING : B_KING;
    static constexpr PieceWord ENEMY_PAWN = White ? B_PAWN : W_PAWN;
    static constexpr PieceWord ENEMY_ROOK = White ? B_ROOK : W_ROOK;

    static constexpr int INDEX_BASE = White ? WP_INDEX : BP_INDEX;

    static constexpr uint16_t KING_MOVED = White ? FLAG_WHITE_KING_MOVED : FLAG_BLACK_KING_MOVED;
    static constexpr uint16_t H_ROOK_MOVED =
        White ? FLAG_WHITE_H_ROOK_MOVED : FLAG_BLACK_H_ROOK_MOVED;
    static constexpr uint16_t A_ROOK_MOVED =
        White ? FLAG_WHITE_A_ROOK_MOVED : FLAG_BLACK_A_ROOK_MOVED;
    static constexpr uint16_t IN_CHECK = White ? FLAG_WHITE_IN_CHECK : FLAG_BLACK_IN_CHECK;
    static constexpr uint16_t ENEMY_H_ROOK_MOVED =
        White ? FLAG_BLACK_H_ROOK_MOVED : FLAG_WHITE_H_ROOK_MOVED;
    static constexpr uint16_t ENEMY_A_ROOK_MOVED =
        White ? FLAG_BLACK_A_ROOK_MOVED : FLAG_WHITE_A_ROOK_MOVED;
    static constexpr uint16_t ENEMY_IN_CHECK = White ? FLAG_BLACK_IN_CHECK : FLAG_WHITE_IN_CHECK;

    // Home-rank squares of this side and the enemy's rook corners.
    static constexpr int A1 = White ? OFFSET_A1 : OFFSET_A8;
    static constexpr int B1 = White ? OFFSET_B1 : OFFSET_B8;
    static constexpr int C1 = White ? OFFSET_C1 : OFFSET_C8;
    static constexpr int D1 = White ? OFFSET_D1 : OFFSET_D8;
    static constexpr int E1 = White ? OFFSET_E1 : OFFSET_E8;
    static constexpr int F1 = White ? OFFSET_F1 : OFFSET_F8;
    static constexpr int G1 = White ? OFFSET_G1 : OFFSET_G8;
    static constexpr int H1 = White ? OFFSET_H1 : OFFSET_H8;
    static constexpr int ENEMY_A1 = White ? OFFSET_A8 : OFFSET_A1;
    static constexpr int ENEMY_H1 = White ? OFFSET_H8 : OFFSET_H1;

    // Ranks (0..7) of the pawn's start, en-passant and promotion squares.
    static constexpr int PAWN_START_RANK = White ? 1 : 6;
    static constexpr int EN_PASSANT_RANK = White ? 4 : 3;
    static constexpr int PROMOTION_RANK = White ? 6 : 1;  // the rank a pawn promotes from

    // Repetition counter column of the position after this side has moved.
    static constexpr int AFTER_MOVE_COLUMN = White ? 1 : 0;
};

inline uint32_t HashTerm(PieceWord x, int o) {
    return PieceHashFactor[PieceIndex(x)] * SquareHashFactor[o];
}
