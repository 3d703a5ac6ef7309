// Whether a square is attacked by one side. The piece counts decide which
// probes are needed at all: no knight jumps without a knight, no diagonal
// attacks from afar without a queen or bishop, no straight ones without a
// queen or rook. The occupied sets must agree with the squares.
#include "board/lines.h"

namespace {

// The ray table's index of a direction.
constexpr int RayIndex(int step) {
    for (int r = 0; r < 8; ++r)
        if (lines::RAY_STEPS[r] == step) return r;
    return -1;
}

struct AttackDirection {
    int delta;
    PieceWord adjacent;  // attackers that strike from the neighbouring square
    PieceWord slider;    // attackers that strike from further along
    bool diagonal;
    int ray;  // the index of the direction in the ray table
    constexpr AttackDirection(int step, PieceWord near, PieceWord far, bool diagonalStep)
        : delta(step), adjacent(near), slider(far), diagonal(diagonalStep), ray(RayIndex(step)) {}
};

// Piece bits of the attacking colour: K 0x20, Q 0x10, R 0x08, B 0x04, P 0x01
// for White; the same shifted left by 8 for Black. A pawn attacks only along
// the two diagonals it captures on, so it appears in the masks of the two
// directions pointing back toward its own side.
template <bool ByWhite>
struct AttackTables;

template <>
struct AttackTables<false> {
    static constexpr AttackDirection DIRS[8] = {
        {13, 0x3500, 0x1400, true},  {11, 0x3500, 0x1400, true},   {12, 0x3800, 0x1800, false},
        {1, 0x3800, 0x1800, false},  {-1, 0x3800, 0x1800, false},  {-11, 0x3400, 0x1400, true},
        {-13, 0x3400, 0x1400, true}, {-12, 0x3800, 0x1800, false},
    };
    static constexpr PieceWord KNIGHT = B_KNIGHT;
    static constexpr int KNIGHT_INDEX = BN_INDEX, BISHOP_INDEX = BB_INDEX, ROOK_INDEX = BR_INDEX,
                         QUEEN_INDEX = BQ_INDEX;
};

template <>
struct AttackTables<true> {
    static constexpr AttackDirection DIRS[8] = {
        {-11, 0x0035, 0x0014, true}, {-13, 0x0035, 0x0014, true}, {-12, 0x0038, 0x0018, false},
        {1, 0x0038, 0x0018, false},  {-1, 0x0038, 0x0018, false}, {13, 0x0034, 0x0014, true},
        {11, 0x0034, 0x0014, true},  {12, 0x0038, 0x0018, false},
    };
    static constexpr PieceWord KNIGHT = W_KNIGHT;
    static constexpr int KNIGHT_INDEX = WN_INDEX, BISHOP_INDEX = WB_INDEX, ROOK_INDEX = WR_INDEX,
                         QUEEN_INDEX = WQ_INDEX;
};

}  // namespace

// The attackers of square o: with All, every one is written to squares and
// their number returned; without, the walk stops at the first (returning 1).
// The occupied sets say where the pieces stand: a direction with no piece of
// the attacking colour along it is passed over, and along any other the
// nearest piece is the only one that can attack.
template <bool ByWhite, bool All>
int ChessBoard::FindAttackers(BoardOffset o, BoardOffset* squares) const {
    using T = AttackTables<ByWhite>;
    int n = 0;
    auto found = [&](int x) {
        if constexpr (All) squares[n] = x;
        ++n;
        return !All;  // stop here
    };
    const int at = Square64[o];
    const uint64_t attackers = occupied[ByWhite ? 0 : 1];
    const uint64_t pieces = occupied[0] | occupied[1];
    if (pieceCount[T::KNIGHT_INDEX] > 0) {
        for (uint64_t set = lines::KNIGHT_SQUARES.set[at] & attackers; set; set &= set - 1) {
            const int x = OffsetOfBit(__builtin_ctzll(set));
            if (board[x] == T::KNIGHT && found(x)) return n;
        }
    }
    const bool diagonals = pieceCount[T::QUEEN_INDEX] + pieceCount[T::BISHOP_INDEX] > 0;
    const bool straights = pieceCount[T::QUEEN_INDEX] + pieceCount[T::ROOK_INDEX] > 0;
    for (const AttackDirection& dir : T::DIRS) {
        const uint64_t ray = lines::RAYS.set[dir.ray][at];
        if (!(ray & attackers)) continue;
        const int x = OffsetOfBit(NearestOnRay(ray & pieces, dir.delta));
        const PieceWord mask = x == o + dir.delta                       ? dir.adjacent
                               : (dir.diagonal ? diagonals : straights) ? dir.slider
                                                                        : 0;
        if ((board[x] & mask) && found(x)) return n;
    }
    return n;
}

template <bool ByWhite>
bool ChessBoard::AttackedByT(BoardOffset o) const {
    return FindAttackers<ByWhite, false>(o, nullptr) != 0;
}

template <bool ByWhite>
int ChessBoard::AttackersOf(BoardOffset o, BoardOffset* squares) const {
    return FindAttackers<ByWhite, true>(o, squares);
}

template int ChessBoard::AttackersOf<true>(BoardOffset, BoardOffset*) const;
template int ChessBoard::AttackersOf<false>(BoardOffset, BoardOffset*) const;

bool ChessBoard::AttackedByWhite(BoardOffset o) const { return AttackedByT<true>(o); }
bool ChessBoard::AttackedByBlack(BoardOffset o) const { return AttackedByT<false>(o); }

template <bool ByWhite>
bool ChessBoard::DiscoveredBy(BoardOffset k, BoardOffset s) const {
    const int step = LineStep(k, s);
    if (step == 0) return false;
    int x = k + step;
    while (board[x] == EMPTY_SQUARE) x += step;
    const PieceWord sliders = IsDiagonalStep(step) ? 0x14 : 0x18;  // Q+B or Q+R
    return (board[x] & (ByWhite ? sliders : sliders << 8)) != 0;
}

template bool ChessBoard::DiscoveredBy<true>(BoardOffset, BoardOffset) const;
template bool ChessBoard::DiscoveredBy<false>(BoardOffset, BoardOffset) const;
