// The scores of knights, bishops, rooks and queens: their squares, their
// closeness to the enemy king and the squares beside it that they reach,
// knight forks, pins and skewers, bishop mobility, rooks on files and ranks.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "board/lines.h"
#include "eval/evalside.h"

// Each term is for a piece of the side White (true) or Black (false) standing
// on square, with the enemy king on enemyKing; positive is good for the
// piece's owner.

// Whether a piece of the side reaching the square target bears on the enemy
// king: the king stands beside target or on the three squares ahead of it,
// and target is not an enemy piece defended by an enemy pawn. Border squares
// never hit. The same zone as the piece terms read (ZONE, ZoneSquareCounts).
template <bool White>
bool KingZoneHit(const ChessBoard& board, int target);

extern template bool KingZoneHit<true>(const ChessBoard&, int);
extern template bool KingZoneHit<false>(const ChessBoard&, int);

// EvalKnight, EvalBishop, EvalRook and EvalQueen are defined at the end of
// this header, after their tables, and always inlined: the positional
// evaluation's walk over the pieces compiles them into itself, without a call
// per piece and with what the pieces of a side share read once.
namespace piecedetail {

using namespace evaldetail;
using namespace classic;

// Indexed [White] by offset.
inline constexpr OffsetTable KNIGHT_SQUARES[2] = {ByOffset(KNIGHT_TABLE, false),
                                                  ByOffset(KNIGHT_TABLE, true)};
inline constexpr OffsetTable BISHOP_SQUARES[2] = {ByOffset(BISHOP_TABLE, false),
                                                  ByOffset(BISHOP_TABLE, true)};
inline constexpr OffsetTable QUEEN_SQUARES[2] = {ByOffset(QUEEN_TABLE, false),
                                                 ByOffset(QUEEN_TABLE, true)};

// Squares as 64-square sets (bit Square64), looked up by offset; 0 for the
// border offsets.
using SetTable = std::array<uint64_t, 144>;

// The board's knight jumps (lines::KNIGHT_SQUARES) by offset.
constexpr SetTable MakeKnightJumps() {
    SetTable t{};
    for (int o = 0; o < 144; ++o)
        if (IsPlayingSquare(o)) t[o] = lines::KNIGHT_SQUARES.set[8 * RankOf(o) + FileOf(o)];
    return t;
}
inline constexpr SetTable KNIGHT_JUMPS = MakeKnightJumps();

// NEAR_DISTANCE[a - b + 143]: the king distance between squares a and b when
// it is at most 3, else 4. An offset difference names its file and rank
// difference alone once both are at most 3 (another reading would need a
// file difference of 9 or more), so the difference is enough to know.
struct NearDistanceTable {
    int8_t distance[287] = {};
    constexpr NearDistanceTable() {
        for (int8_t& d : distance) d = 4;
        for (int df = -3; df <= 3; ++df)
            for (int dr = -3; dr <= 3; ++dr) {
                const int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
                distance[df + 12 * dr + 143] = int8_t(adf > adr ? adf : adr);
            }
    }
};
inline constexpr NearDistanceTable NEAR_DISTANCE;

inline int NearDistance(int a, int b) { return NEAR_DISTANCE.distance[a - b + 143]; }

// The first occupied square (piece or border) from s in direction step.
inline int RayStop(const PieceWord* b, int s, int step) {
    int t = s + step;
    while (b[t] == EMPTY_SQUARE) t += step;
    return t;
}

// The directions of the rays by their index in the board's ray table
// (lines::RAYS, the square itself left out): toward h8, a8, rank 8, the
// h-file, the a-file, h1, a1 and rank 1. The first four run toward higher
// bits.
enum Ray { NORTH_EAST, NORTH_WEST, NORTH, EAST, WEST, SOUTH_EAST, SOUTH_WEST, SOUTH };
static_assert(lines::RAY_STEPS[NORTH_EAST] == 13 && lines::RAY_STEPS[NORTH_WEST] == 11 &&
              lines::RAY_STEPS[NORTH] == 12 && lines::RAY_STEPS[EAST] == 1 &&
              lines::RAY_STEPS[WEST] == -1 && lines::RAY_STEPS[SOUTH_EAST] == -11 &&
              lines::RAY_STEPS[SOUTH_WEST] == -13 && lines::RAY_STEPS[SOUTH] == -12);
using lines::RAYS;

// The offset of each bit, read from a table where a piece term asks for it.
struct BitOffsetTable {
    uint8_t offset[64] = {};
    constexpr BitOffsetTable() {
        for (int q = 0; q < 64; ++q) offset[q] = uint8_t(OffsetOf(q & 7, q >> 3));
    }
};
inline constexpr BitOffsetTable BIT_OFFSETS;

// The bit of the first square of a ray's occupied squares (not empty):
// the lowest when the ray runs toward higher bits, else the highest.
template <bool Up>
inline int FirstBit(uint64_t occupiedRay) {
    return Up ? __builtin_ctzll(occupiedRay) : 63 - __builtin_clzll(occupiedRay);
}

// The first occupied square of a ray, given the ray's occupied squares
// (Up: the ray runs toward higher bits), or offset 0, a border square, when
// the ray is empty up to the edge.
template <bool Up>
inline int StopOf(uint64_t occupiedRay) {
    if (!occupiedRay) return 0;
    return BIT_OFFSETS.offset[FirstBit<Up>(occupiedRay)];
}

// ZONE.squares[White][k]: the squares where a piece of the side reaching
// them bears on an enemy king on k: the king stands beside the square or on
// one of the three just ahead of it (before the exception for defended enemy
// pieces).
struct ZoneTable {
    SetTable squares[2] = {};
    constexpr ZoneTable() {
        for (int white = 0; white < 2; ++white) {
            const int f = white ? 12 : -12;
            for (int k = 0; k < 144; ++k) {
                if (!IsPlayingSquare(k)) continue;
                // The king on t + d: t is k - d.
                for (int d : {f - 1, f, f + 1, -1, 1})
                    if (IsPlayingSquare(k - d)) squares[white][k] |= SQUARE_BITS.bitOf[k - d];
            }
        }
    }
};
inline constexpr ZoneTable ZONE;

// For a square of the enemy king's zone: whether it counts, which it does
// unless it holds an enemy piece that an enemy pawn defends.
template <bool White>
inline bool ZoneSquareCounts(const PieceWord* b, int t) {
    using S = EvalSide<White>;
    constexpr int F = S::AHEAD;
    const bool defended = b[t + F - 1] == S::ENEMY_PAWN || b[t + F + 1] == S::ENEMY_PAWN;
    return !((b[t] & S::ENEMY) && defended);
}

// KingZoneHit on the first piece of a ray, given the ray's occupied squares and
// the enemy king's zone (ZONE.squares): a ray empty to the edge ends on the
// border, which never hits.
template <bool White, bool Up>
inline bool RayEndsInZone(const PieceWord* b, uint64_t occupiedRay, uint64_t zone) {
    if (!occupiedRay) return false;
    const int first = FirstBit<Up>(occupiedRay);
    return ((zone >> first) & 1) && ZoneSquareCounts<White>(b, BIT_OFFSETS.offset[first]);
}

// The squares the enemy pawns attack, from the point of view of the side:
// those with an enemy pawn diagonally ahead of them.
template <bool White>
inline uint64_t EnemyPawnAttacks(const ChessBoard& board) {
    constexpr uint64_t FILE_A = 0x0101010101010101ull, FILE_H = FILE_A << 7;
    const uint64_t pawns = board.kinds[0] & board.occupied[White ? 1 : 0];
    if constexpr (White)
        return ((pawns & ~FILE_H) >> 7) | ((pawns & ~FILE_A) >> 9);
    else
        return ((pawns & ~FILE_H) << 9) | ((pawns & ~FILE_A) << 7);
}

// The number of squares in a set.
inline int CountSquares(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return int((x * 0x0101010101010101ull) >> 56);
}

// The empty squares of one ray of a bishop up to its first piece.
template <Ray R, bool Up>
inline uint64_t DiagonalReach(int q, uint64_t occupied) {
    const uint64_t ray = RAYS.set[R][q];
    const uint64_t blockers = occupied & ray;
    if (!blockers) return ray;
    // The ray's squares before the first blocker: those below it going up,
    // those above it going down.
    const int first = FirstBit<Up>(blockers);
    return ray & (Up ? (uint64_t(1) << first) - 1 : ~uint64_t(1) << first);
}
}  // namespace piecedetail

template <bool White>
[[gnu::always_inline]] inline Score EvalKnight(const ChessBoard& board, int square, int enemyKing) {
    using namespace piecedetail;
    const PieceWord* b = board.board;
    Score score = KNIGHT_SQUARES[White][square];
    const uint64_t jumps = KNIGHT_JUMPS[square];

    // Fork: the big one wins the queen (king and queen, or two queens), on
    // two enemy rooks, queens or kings among the knight's targets.
    const uint64_t heavy =
        jumps & board.occupied[White ? 1 : 0] & (board.kinds[3] | board.kinds[4] | board.kinds[5]);
    if (heavy & (heavy - 1)) {
        const uint64_t queens = heavy & board.kinds[4];
        const bool bigFork = (heavy & board.kinds[5]) ? queens != 0 : (queens & (queens - 1)) != 0;
        Add(score, bigFork ? KNIGHT_QUEEN_FORK : KNIGHT_FORK);
    }

    // A jump's square is next to the enemy king only if the king is at most
    // three steps from the knight.
    if (NearDistance(square, enemyKing) <= 3) {
        Add(score, KNIGHT_NEAR_KING);
        int zone = 0;
        for (uint64_t set = jumps & ZONE.squares[White][enemyKing]; set; set &= set - 1)
            if (ZoneSquareCounts<White>(b, BIT_OFFSETS.offset[__builtin_ctzll(set)])) ++zone;
        Add(score, KNIGHT_ZONE * zone);
    }
    return score;
}

template <bool White>
[[gnu::always_inline]] inline Score EvalBishop(const ChessBoard& board, int square, int enemyKing) {
    using namespace piecedetail;
    using S = EvalSide<White>;
    constexpr int F = S::AHEAD;
    const PieceWord* b = board.board;
    const int s = square;
    Score score = BISHOP_SQUARES[White][s];

    const bool blocked = (b[s + F - 1] & S::OWN_OR_BORDER) && (b[s + F + 1] & S::OWN_OR_BORDER) &&
                         (b[s - F - 1] & S::OWN_OR_BORDER) && (b[s - F + 1] & S::OWN_OR_BORDER);
    if (blocked) {
        Add(score, BISHOP_BLOCKED);
    } else {
        constexpr Ray AHEAD_LEFT = White ? NORTH_WEST : SOUTH_WEST;
        constexpr Ray AHEAD_RIGHT = White ? NORTH_EAST : SOUTH_EAST;
        constexpr Ray BEHIND_LEFT = White ? SOUTH_WEST : NORTH_WEST;
        constexpr Ray BEHIND_RIGHT = White ? SOUTH_EAST : NORTH_EAST;
        const int q = Square64[s];
        const uint64_t occupied = board.occupied[0] | board.occupied[1];
        const uint64_t aheadLeft = RAYS.set[AHEAD_LEFT][q];
        const uint64_t aheadRight = RAYS.set[AHEAD_RIGHT][q];
        const uint64_t behindLeft = RAYS.set[BEHIND_LEFT][q];
        const uint64_t behindRight = RAYS.set[BEHIND_RIGHT][q];
        // The empty squares of the four diagonals.
        const uint64_t reach = DiagonalReach<AHEAD_LEFT, White>(q, occupied) |
                               DiagonalReach<AHEAD_RIGHT, White>(q, occupied) |
                               DiagonalReach<BEHIND_LEFT, !White>(q, occupied) |
                               DiagonalReach<BEHIND_RIGHT, !White>(q, occupied);

        // A safe square to go to: no enemy pawn diagonally ahead of it.
        Add(score, BISHOP_MOBILITY * CountSquares(reach & ~EnemyPawnAttacks<White>(board)));

        // Forward diagonals only look for the enemy king's zone.
        const uint64_t zone = ZONE.squares[White][enemyKing];
        if (zone & (aheadLeft | aheadRight)) {
            if (RayEndsInZone<White, White>(b, occupied & aheadLeft, zone)) Add(score, BISHOP_ZONE);
            if (RayEndsInZone<White, White>(b, occupied & aheadRight, zone))
                Add(score, BISHOP_ZONE);
        }

        // Pin or x-ray through a knight, rook or queen against a rook, queen
        // or king: both kinds of enemy piece on the diagonals.
        const uint64_t enemies =
            (aheadLeft | aheadRight | behindLeft | behindRight) & board.occupied[White ? 1 : 0];
        const uint64_t* kinds = board.kinds;
        if ((enemies & (kinds[1] | kinds[3] | kinds[4])) &&
            (enemies & (kinds[3] | kinds[4] | kinds[5]))) {
            auto pin = [&](int t, int step) {
                if (!(b[t] & S::ENEMY_NRQ)) return;
                const PieceWord z = b[RayStop(b, t, step)];
                if (z == S::ENEMY_ROOK)
                    Add(score, BISHOP_XRAY_ROOK);
                else if (z == S::ENEMY_QUEEN)
                    Add(score, BISHOP_XRAY_QUEEN);
                else if (z == S::ENEMY_KING)
                    Add(score, BISHOP_XRAY_KING);
            };
            pin(StopOf<White>(occupied & aheadLeft), F - 1);
            pin(StopOf<White>(occupied & aheadRight), F + 1);
            pin(StopOf<!White>(occupied & behindLeft), -F - 1);
            pin(StopOf<!White>(occupied & behindRight), -F + 1);
        }
    }
    if (NearDistance(s, enemyKing) <= 3) Add(score, BISHOP_NEAR_KING);

    // An undeveloped bishop hemmed in by its own centre pawn.
    constexpr int HOME_F = White ? OFFSET_F1 : OFFSET_F8;
    constexpr int HOME_C = White ? OFFSET_C1 : OFFSET_C8;
    if (s == HOME_F) {
        if (b[s + 2 * F - 1] != EMPTY_SQUARE && b[s + F - 1] == S::PAWN)
            Add(score, BISHOP_HOME_BEHIND_PAWN);
        if (b[s + 2 * F - 2] != EMPTY_SQUARE) Add(score, BISHOP_HOME_HEMMED);
    } else if (s == HOME_C) {
        if (b[s + 2 * F + 1] != EMPTY_SQUARE && b[s + F + 1] == S::PAWN)
            Add(score, BISHOP_HOME_BEHIND_PAWN);
        if (b[s + 2 * F + 2] != EMPTY_SQUARE) Add(score, BISHOP_HOME_HEMMED);
    }
    return score;
}

template <bool White>
[[gnu::always_inline]] inline Score EvalRook(const ChessBoard& board, int square, int enemyKing) {
    using namespace piecedetail;
    using S = EvalSide<White>;
    constexpr int F = S::AHEAD;
    constexpr Ray AHEAD_RAY = White ? NORTH : SOUTH, BEHIND_RAY = White ? SOUTH : NORTH;
    const PieceWord* b = board.board;
    const uint64_t* kinds = board.kinds;
    const int s = square;
    const int q = Square64[s];
    const uint64_t occupied = board.occupied[0] | board.occupied[1];
    const uint64_t own = board.occupied[White ? 0 : 1];
    Score score = 0;

    // The four lines; the first occupied square (or the border) on each is
    // looked up only where a term needs it.
    const uint64_t right = RAYS.set[EAST][q], left = RAYS.set[WEST][q];
    const uint64_t ahead = RAYS.set[AHEAD_RAY][q], behind = RAYS.set[BEHIND_RAY][q];
    const uint64_t lines = right | left | ahead | behind;

    // Only a line through the enemy king's zone can end in it.
    const int rank = White ? q >> 3 : 7 - (q >> 3);
    const uint64_t zone = ZONE.squares[White][enemyKing];
    const bool zoneInReach = (zone & lines) != 0;
    if (zoneInReach) {
        if (RayEndsInZone<White, true>(b, occupied & right, zone)) Add(score, ROOK_RANK_ZONE);
        if (RayEndsInZone<White, false>(b, occupied & left, zone)) Add(score, ROOK_RANK_ZONE);
    }

    if (rank == 6) {
        Add(score, ROOK_SEVENTH);
    } else if (rank == 7) {
        Add(score, ROOK_EIGHTH);
    } else {
        // The file ahead, up to the first piece or to the seventh rank.
        int fileRank = 6;
        if (const uint64_t aheadPieces = occupied & ahead) {
            const int first = FirstBit<White>(aheadPieces);
            const int stopRank = White ? first >> 3 : 7 - (first >> 3);
            if (stopRank < 6) {
                fileRank = stopRank;
                if (!(((own & kinds[0]) >> first) & 1)) Add(score, ROOK_FILE_NOT_OWN_PAWN);
            }
        }
        Add(score, fileRank / 2);
        if (zoneInReach && RayEndsInZone<White, White>(b, occupied & ahead, zone))
            Add(score, ROOK_FILE_ZONE);

        // Doubled heavy pieces behind it, a rook beside it.
        // (Only with such a piece on the line can it be the first one.)
        const uint64_t ownHeavy = own & (kinds[3] | kinds[4]);
        if (ownHeavy & behind)
            if ((ownHeavy >> FirstBit<!White>(occupied & behind)) & 1) Add(score, ROOK_BACKED);
        const uint64_t ownRooks = own & kinds[3];
        if (ownRooks & left)
            if ((ownRooks >> FirstBit<false>(occupied & left)) & 1) Add(score, ROOK_BESIDE);
    }

    // Shut in by its own pieces or the edge.
    if ((b[s - 1] & S::OWN_OR_BORDER) && (b[s + 1] & S::OWN_OR_BORDER))
        Add(score, (b[s + F] & S::OWN_OR_BORDER) && (b[s - F] & S::OWN_OR_BORDER) ? ROOK_SHUT_IN
                                                                                  : ROOK_HEMMED);

    if (NearDistance(s, enemyKing) <= 2) Add(score, ROOK_NEAR_KING);

    // Pins and skewers of a knight or bishop against the queen or king: both
    // kinds of enemy piece on the lines.
    const uint64_t enemies = lines & board.occupied[White ? 1 : 0];
    if ((enemies & (kinds[1] | kinds[2])) && (enemies & (kinds[4] | kinds[5]))) {
        auto pin = [&](int x, int step) {
            if (!(b[x] & S::ENEMY_NB)) return;
            const PieceWord z = b[RayStop(b, x, step)];
            if (z == S::ENEMY_QUEEN)
                Add(score, ROOK_PIN_QUEEN);
            else if (z == S::ENEMY_KING)
                Add(score, ROOK_PIN_KING);
        };
        pin(StopOf<White>(occupied & ahead), F);
        pin(StopOf<true>(occupied & right), 1);
        pin(StopOf<false>(occupied & left), -1);
        pin(StopOf<!White>(occupied & behind), -F);
    }
    return score;
}

template <bool White>
[[gnu::always_inline]] inline Score EvalQueen(const ChessBoard& board, int square, int enemyKing) {
    using namespace piecedetail;
    const PieceWord* b = board.board;
    Score score = QUEEN_SQUARES[White][square];
    const int distance = NearDistance(square, enemyKing);
    if (distance == 1)
        Add(score, QUEEN_NEXT_TO_KING);
    else if (distance == 2)
        Add(score, QUEEN_TWO_FROM_KING);

    // The forward and sideways rays; the backward ones are not examined. A
    // ray that does not pass through the enemy king's zone cannot end in it.
    const int q = Square64[square];
    const uint64_t zone = ZONE.squares[White][enemyKing];
    const uint64_t occupied = board.occupied[0] | board.occupied[1];
    constexpr Ray AHEAD = White ? NORTH : SOUTH;
    constexpr Ray AHEAD_RIGHT = White ? NORTH_EAST : SOUTH_EAST;
    constexpr Ray AHEAD_LEFT = White ? NORTH_WEST : SOUTH_WEST;
    const uint64_t ahead = RAYS.set[AHEAD][q], aheadRight = RAYS.set[AHEAD_RIGHT][q];
    const uint64_t aheadLeft = RAYS.set[AHEAD_LEFT][q];
    const uint64_t right = RAYS.set[EAST][q], left = RAYS.set[WEST][q];
    if (!(zone & (ahead | aheadRight | aheadLeft | right | left))) return score;
    if (RayEndsInZone<White, White>(b, occupied & ahead, zone)) Add(score, QUEEN_ZONE);
    if (RayEndsInZone<White, White>(b, occupied & aheadRight, zone)) Add(score, QUEEN_ZONE);
    if (RayEndsInZone<White, White>(b, occupied & aheadLeft, zone)) Add(score, QUEEN_ZONE);
    if (RayEndsInZone<White, true>(b, occupied & right, zone)) Add(score, QUEEN_ZONE);
    if (RayEndsInZone<White, false>(b, occupied & left, zone)) Add(score, QUEEN_ZONE);
    return score;
}
