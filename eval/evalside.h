// What the evaluation terms need to know about a side, and the square
// geometry they share. Every term is written once, for the side on the
// template parameter: "ahead" is the side's own forward step, files keep their
// names for both colours (left is always toward the a-file).
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "board/side.h"
#include "eval/classicweights.h"

namespace evaldetail {

// The board's side constants (pawn, rook, king and their enemy twins, the
// own and enemy masks) and what the terms need besides.
template <bool White>
struct EvalSide : Side<White> {
    using Base = Side<White>;
    using Base::ENEMY;
    using Base::OWN;
    static constexpr int AHEAD = Base::FORWARD;

    static constexpr PieceWord KNIGHT = White ? W_KNIGHT : B_KNIGHT;
    static constexpr PieceWord BISHOP = White ? W_BISHOP : B_BISHOP;
    static constexpr PieceWord QUEEN = White ? W_QUEEN : B_QUEEN;

    static constexpr PieceWord ENEMY_KNIGHT = White ? B_KNIGHT : W_KNIGHT;
    static constexpr PieceWord ENEMY_BISHOP = White ? B_BISHOP : W_BISHOP;
    static constexpr PieceWord ENEMY_QUEEN = White ? B_QUEEN : W_QUEEN;
    static constexpr PieceWord ENEMY_KING = White ? B_KING : W_KING;

    // Own piece or border.
    static constexpr PieceWord OWN_OR_BORDER = OWN | OFF_BOARD;
    // Enemy knight, bishop, rook, queen or king (any enemy piece but a pawn).
    static constexpr PieceWord ENEMY_PIECE = ENEMY & ~PAWN_MASK;
    // Enemy rook, queen or king; enemy rook or queen.
    static constexpr PieceWord ENEMY_RQK = White ? 0x3800 : 0x0038;
    static constexpr PieceWord ENEMY_RQ = White ? 0x1800 : 0x0018;
    static constexpr PieceWord ENEMY_NRQ = White ? 0x1A00 : 0x001A;
    static constexpr PieceWord ENEMY_NB = White ? 0x0600 : 0x0006;
    static constexpr PieceWord OWN_RQ = White ? 0x0018 : 0x1800;

    static constexpr int PAWN_INDEX = Base::INDEX_BASE;
    static constexpr int KNIGHT_INDEX = White ? WN_INDEX : BN_INDEX;
    static constexpr int BISHOP_INDEX = White ? WB_INDEX : BB_INDEX;
    static constexpr int ROOK_INDEX = White ? WR_INDEX : BR_INDEX;
    static constexpr int QUEEN_INDEX = White ? WQ_INDEX : BQ_INDEX;
};

// File and rank (0..7) of every offset; 0 for border squares, which the terms
// never ask about.
struct SquareGeometry {
    std::array<int8_t, 144> file{};
    std::array<int8_t, 144> rank{};
};

constexpr SquareGeometry MakeGeometry() {
    SquareGeometry g;
    for (int o = 0; o < 144; ++o) {
        if (IsPlayingSquare(o)) {
            g.file[o] = int8_t(FileOf(o));
            g.rank[o] = int8_t(RankOf(o));
        }
    }
    return g;
}

inline constexpr SquareGeometry GEOMETRY = MakeGeometry();

inline int FileAt(int o) { return GEOMETRY.file[o]; }
inline int RankAt(int o) { return GEOMETRY.rank[o]; }

// The rank counted from the side's own back rank: 0 is its first rank.
template <bool White>
inline int RelativeRank(int o) {
    return White ? GEOMETRY.rank[o] : 7 - GEOMETRY.rank[o];
}

// A square table written as it is printed, rank 8 first and files a..h, and
// looked up by offset from the point of view of one side: Black reads it
// mirrored top to bottom, each square keeping its file.
using PrintedTable = classic::PrintedTable;
using OffsetTable = std::array<int16_t, 144>;

constexpr OffsetTable ByOffset(const PrintedTable& printed, bool white) {
    OffsetTable t{};
    for (int o = 0; o < 144; ++o) {
        if (!IsPlayingSquare(o)) continue;
        int row = white ? 7 - RankOf(o) : RankOf(o);
        t[o] = printed[8 * row + FileOf(o)];
    }
    return t;
}

// 16-bit accumulation: every partial sum of the evaluation is reduced to a
// signed 16-bit value (conversion to int16_t wraps).
inline void Add(Score& sum, int term) { sum = Score(sum + term); }

}  // namespace evaldetail
