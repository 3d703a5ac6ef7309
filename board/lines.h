// Line geometry of the mailbox for the check and legality tests: which step
// leads from one square toward another along a rank, file or diagonal.
#pragma once

#include "board/side.h"

namespace lines {

// step[a][b]: the step that leads from square a toward square b when both lie
// on one rank, file or diagonal, else 0 (indexes are Square64).
struct LineTable {
    int8_t step[64][64];
    constexpr LineTable() : step() {
        for (int a = 0; a < 64; ++a) {
            for (int b = 0; b < 64; ++b) {
                const int dr = b / 8 - a / 8, df = b % 8 - a % 8;
                const int sr = (dr > 0) - (dr < 0), sf = (df > 0) - (df < 0);
                const bool onLine = a != b && (dr == 0 || df == 0 || dr == df || dr == -df);
                step[a][b] = int8_t(onLine ? 12 * sr + sf : 0);
            }
        }
    }
};
inline constexpr LineTable LINES;

// set[a]: the squares reached from square a by one of the (file, rank)
// steps given (indexes are Square64).
struct StepTable {
    uint64_t set[64];
    template <int N>
    constexpr explicit StepTable(const int (&steps)[N][2]) : set() {
        for (int a = 0; a < 64; ++a) {
            for (const auto& step : steps) {
                const int f = a % 8 + step[0], r = a / 8 + step[1];
                if (f >= 0 && f < 8 && r >= 0 && r < 8) set[a] |= uint64_t(1) << (8 * r + f);
            }
        }
    }
};
constexpr int KNIGHT_STEPS[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                    {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int KING_STEPS[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                  {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
// A pawn attacks a square from one rank behind it, on a file beside it.
constexpr int WHITE_PAWN_SOURCES[2][2] = {{-1, -1}, {1, -1}};
constexpr int BLACK_PAWN_SOURCES[2][2] = {{-1, 1}, {1, 1}};
inline constexpr StepTable KNIGHT_SQUARES(KNIGHT_STEPS);
inline constexpr StepTable KING_SQUARES(KING_STEPS);
// set[a]: the squares from which a pawn of the colour attacks square a.
inline constexpr StepTable PAWN_SOURCES[2] = {StepTable(BLACK_PAWN_SOURCES),
                                              StepTable(WHITE_PAWN_SOURCES)};

// A knight's jumps and the steps of the diagonal and the straight rays on
// the mailbox, for walks whose answer does not depend on the order of the
// steps (the generator keeps its own orders).
constexpr int KNIGHT_JUMPS[8] = {25, 23, -23, -25, 14, 10, -10, -14};
constexpr int DIAGONAL_STEPS[4] = {13, 11, -13, -11};
constexpr int STRAIGHT_STEPS[4] = {12, -1, -12, 1};

// The eight directions of the rays, and set[r][a]: the squares from square a
// (not included) to the edge of the board along direction r. A ray of a
// positive step runs toward higher square numbers, so its nearest square
// of a set is the lowest one.
constexpr int RAY_STEPS[8] = {13, 11, 12, 1, -1, -11, -13, -12};
// The indexes of the diagonal rays, and of those along a rank or a file.
constexpr int DIAGONAL_RAYS[4] = {0, 1, 5, 6};
constexpr int STRAIGHT_RAYS[4] = {2, 3, 4, 7};
struct RayTable {
    uint64_t set[8][64];
    constexpr RayTable() : set() {
        for (int r = 0; r < 8; ++r) {
            const int step = RAY_STEPS[r];
            const int df = (step % 12 + 12 + 6) % 12 - 6, dr = (step - df) / 12;
            for (int a = 0; a < 64; ++a)
                for (int f = a % 8 + df, k = a / 8 + dr; f >= 0 && f < 8 && k >= 0 && k < 8;
                     f += df, k += dr)
                    set[r][a] |= uint64_t(1) << (8 * k + f);
        }
    }
};
inline constexpr RayTable RAYS;

// set[a]: the squares on the diagonals ([0]) or on the rank and file ([1])
// through square a, a itself not included.
struct LineSets {
    uint64_t diagonal[64];
    uint64_t straight[64];
    constexpr LineSets() : diagonal(), straight() {
        for (int a = 0; a < 64; ++a) {
            for (int r : DIAGONAL_RAYS) diagonal[a] |= RAYS.set[r][a];
            for (int r : STRAIGHT_RAYS) straight[a] |= RAYS.set[r][a];
        }
    }
};
inline constexpr LineSets LINE_SETS;

// index[step + 13]: the ray table's index of a direction's step.
struct RayIndexTable {
    int8_t index[27];
    constexpr RayIndexTable() : index() {
        for (int r = 0; r < 8; ++r) index[RAY_STEPS[r] + 13] = int8_t(r);
    }
};
inline constexpr RayIndexTable RAY_INDEX;

// The ray from square at (a Square64) along the direction of step.
inline uint64_t RayAlong(int step, int at) { return RAYS.set[RAY_INDEX.index[step + 13]][at]; }

}  // namespace lines

// The square of the set nearest to the start of a ray of the given step
// (the set not empty).
inline int NearestOnRay(uint64_t set, int step) {
    return step > 0 ? __builtin_ctzll(set) : 63 - __builtin_clzll(set);
}

inline int LineStep(BoardOffset from, BoardOffset to) {
    return lines::LINES.step[Square64[from]][Square64[to]];
}

inline bool IsDiagonalStep(int step) {
    return step == 13 || step == 11 || step == -11 || step == -13;
}

// Whether a piece of the colour ByWhite standing on from attacks square to.
// A king "attacks" the other king only by standing next to it.
template <bool ByWhite>
[[gnu::always_inline]] inline bool PieceAttacks(const PieceWord* board, PieceWord piece, int from,
                                                int to) {
    const int diff = to - from;
    switch (PieceKind(piece)) {
        case KIND_PAWN:
            return ByWhite ? (diff == 13 || diff == 11) : (diff == -11 || diff == -13);
        case KIND_KNIGHT:
            return diff == 25 || diff == 23 || diff == 14 || diff == 10 || diff == -10 ||
                   diff == -14 || diff == -23 || diff == -25;
        case KIND_BISHOP:
        case KIND_ROOK:
        case KIND_QUEEN: {
            const int step = LineStep(from, to);
            if (step == 0) return false;
            const int kind = PieceKind(piece);
            if (kind == KIND_BISHOP && !IsDiagonalStep(step)) return false;
            if (kind == KIND_ROOK && IsDiagonalStep(step)) return false;
            int x = from + step;
            while (x != to && board[x] == EMPTY_SQUARE) x += step;
            return x == to;
        }
        case KIND_KING:
            return diff == 1 || diff == -1 || diff == 11 || diff == -11 || diff == 12 ||
                   diff == -12 || diff == 13 || diff == -13;
        default:
            return false;
    }
}

// The sliders of one colour that strike along a line with this step: queens
// and bishops on diagonals, queens and rooks on ranks and files.
template <bool White>
inline PieceWord SlidersAlong(int step) {
    const PieceWord sliders = IsDiagonalStep(step) ? 0x14 : 0x18;
    return White ? sliders : sliders << 8;
}
