// Whether a square is attacked by one side. The piece counts decide which
// probes are needed at all: no knight jumps without a knight, no diagonal
// attacks without a queen or bishop, no straight ones without a queen or
// rook. The occupied sets and the kind sets must agree with the squares.
#include "board/lines.h"

namespace {

template <bool ByWhite>
struct AttackCounts;

template <>
struct AttackCounts<false> {
    static constexpr int KNIGHT_INDEX = BN_INDEX, BISHOP_INDEX = BB_INDEX, ROOK_INDEX = BR_INDEX,
                         QUEEN_INDEX = BQ_INDEX;
};

template <>
struct AttackCounts<true> {
    static constexpr int KNIGHT_INDEX = WN_INDEX, BISHOP_INDEX = WB_INDEX, ROOK_INDEX = WR_INDEX,
                         QUEEN_INDEX = WQ_INDEX;
};

}  // namespace

// The attackers of square o: with All, every one is written to squares and
// their number returned; without, the walk stops at the first (returning 1).
// The occupied sets and the sets of each kind say where the pieces stand:
// knights, kings and pawns attack from the squares of their steps, and a
// slider along a ray only as the nearest piece on it.
template <bool ByWhite, bool All>
int ChessBoard::FindAttackers(BoardOffset o, BoardOffset* squares) const {
    using T = AttackCounts<ByWhite>;
    int n = 0;
    // Records the attackers of a set that is not empty; true: stop here.
    auto found = [&](uint64_t set) {
        if constexpr (All) {
            for (; set; set &= set - 1) squares[n++] = OffsetOfBit(__builtin_ctzll(set));
            return false;
        } else {
            (void)set;
            n = 1;
            return true;
        }
    };
    const int at = Square64[o];
    const uint64_t attackers = occupied[ByWhite ? 0 : 1];
    const uint64_t pieces = occupied[0] | occupied[1];
    if (pieceCount[T::KNIGHT_INDEX] > 0) {
        const uint64_t set = lines::KNIGHT_SQUARES.set[at] & kinds[KIND_KNIGHT] & attackers;
        if (set && found(set)) return n;
    }
    const uint64_t near = ((lines::KING_SQUARES.set[at] & kinds[KIND_KING]) |
                           (lines::PAWN_SOURCES[ByWhite].set[at] & kinds[KIND_PAWN])) &
                          attackers;
    if (near && found(near)) return n;
    auto along = [&](const int(&rays)[4], uint64_t sliders) {
        for (int r : rays) {
            const uint64_t line = lines::RAYS.set[r][at];
            if (!(line & sliders)) continue;
            const uint64_t nearest = uint64_t(1)
                                     << NearestOnRay(line & pieces, lines::RAY_STEPS[r]);
            if ((nearest & sliders) && found(nearest)) return true;
        }
        return false;
    };
    if (pieceCount[T::QUEEN_INDEX] + pieceCount[T::BISHOP_INDEX] > 0) {
        const uint64_t sliders = (kinds[KIND_BISHOP] | kinds[KIND_QUEEN]) & attackers;
        if ((lines::LINE_SETS.diagonal[at] & sliders) && along(lines::DIAGONAL_RAYS, sliders))
            return n;
    }
    if (pieceCount[T::QUEEN_INDEX] + pieceCount[T::ROOK_INDEX] > 0) {
        const uint64_t sliders = (kinds[KIND_ROOK] | kinds[KIND_QUEEN]) & attackers;
        if ((lines::LINE_SETS.straight[at] & sliders) && along(lines::STRAIGHT_RAYS, sliders))
            return n;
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
    return (board[x] & SlidersAlong<ByWhite>(step)) != 0;
}

template bool ChessBoard::DiscoveredBy<true>(BoardOffset, BoardOffset) const;
template bool ChessBoard::DiscoveredBy<false>(BoardOffset, BoardOffset) const;
