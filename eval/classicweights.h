// Every weight of the classic evaluation, by name, in one place: the square
// tables and the bonuses and penalties of each term. The terms read them from
// here and so do their tests, so that a changed weight changes this file and
// nothing else. Each value is the amount added for the side that has the
// feature (a penalty is negative); a square table is written as printed,
// rank 8 first and files a..h, from White's side.
#pragma once

#include <array>
#include <cstdint>

namespace classic {

using PrintedTable = std::array<int16_t, 64>;

// ---- Material --------------------------------------------------------------

// The material curve 10 (m - (m - CENTER)^2 / WIDTH): tangent to 10 m at the
// full army, falling away as pieces come off.
inline constexpr int MATERIAL_CURVE_CENTER = 433;
inline constexpr double MATERIAL_CURVE_WIDTH = 2165.0;

// Bonus for the side with more pawns, by [fewer][more] pawn count, before it
// is scaled by PAWN_ADVANTAGE_SCALE / the weaker side's pieces.
inline constexpr int PAWN_ADVANTAGE_COUNTS = 9;
// clang-format off
inline constexpr int16_t PAWN_ADVANTAGE[PAWN_ADVANTAGE_COUNTS][PAWN_ADVANTAGE_COUNTS] = {
    // more:  0    1    2    3    4    5    6    7    8        fewer
    {         0, 120, 140, 150, 157, 162, 167, 170, 172 },  // 0
    {         0,   0,  55,  70,  80,  90,  97, 105, 110 },  // 1
    {         0,   0,   0,  10,  20,  30,  40,  50,  60 },  // 2
    {         0,   0,   0,   0,   6,  15,  20,  25,  30 },  // 3
    {         0,   0,   0,   0,   0,   4,  10,  12,  15 },  // 4
    {         0,   0,   0,   0,   0,   0,   3,   5,  10 },  // 5
    {         0,   0,   0,   0,   0,   0,   0,   2,   3 },  // 6
    {         0,   0,   0,   0,   0,   0,   0,   0,   1 },  // 7
    {         0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 8
};
// clang-format on
inline constexpr int PAWN_ADVANTAGE_SCALE = 35;

// ---- The entry points ------------------------------------------------------

// How far outside the window the rough score may lie before the positional
// terms are skipped.
inline constexpr int LAZY_EVAL_MARGIN = 220;
inline constexpr int SIDE_TO_MOVE = 1;  // the side to move is credited this
inline constexpr int IN_CHECK = -2;     // the side to move is in check
inline constexpr int BISHOP_PAIR = 10;  // exactly two bishops

// clang-format off
// With attacking material on the board the king stays on its back rank, in
// the corners or on the knight files; d and f are poor. Black reads it
// mirrored top to bottom.
inline constexpr PrintedTable KING_HOME_TABLE = {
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
// as they stand, rank 8 first, each read as printed.
inline constexpr PrintedTable WHITE_KING_CENTER_TABLE = {
    -35, -25, -20, -15, -15, -20, -25, -35,  // rank 8
    -20, -12,   0,   0,   0,   0, -12, -20,  // rank 7
    -10,   0,   5,  15,  15,   5,   0, -10,  // rank 6
    -10,  10,  15,  20,  20,  15,  10, -10,  // rank 5
    -20,  10,  20,  20,  20,  20,  10, -20,  // rank 4
    -30,   5,  10,  15,  15,  10,   5, -30,  // rank 3
    -25, -10,  -5,   0,   0,  -5, -10, -25,  // rank 2
    -30, -20, -15, -10, -10, -15, -20, -30,  // rank 1
};

inline constexpr PrintedTable BLACK_KING_CENTER_TABLE = {
    -30, -20, -15, -10, -10, -15, -20, -30,  // rank 8
    -25, -10,  -5,   0,   0,  -5, -10, -25,  // rank 7
    -30,   5,  10,  15,  15,  10,   5, -30,  // rank 6
    -20,  10,  20,  20,  20,  20,  10, -20,  // rank 5
    -10,   0,   5,  15,  15,   5,   0, -10,  // rank 4
    -10,  10,  15,  20,  20,  15,  10, -10,  // rank 3
    -20, -12,   0,   0,   0,   0, -12, -20,  // rank 2
    -35, -25, -20, -15, -15, -20, -25, -35,  // rank 1
};

// ---- Pawns -----------------------------------------------------------------

inline constexpr PrintedTable PAWN_TABLE = {
     0,  0,  0,  0,  0,  0,  0,  0,   // rank 8
     0,  0,  0,  0,  0,  0,  0,  0,   // rank 7
     0,  0,  0,  0,  0,  0,  0,  0,   // rank 6
     0,  0,  1,  3,  3,  1,  0,  0,   // rank 5
     0,  0,  4,  7,  7,  4,  0,  0,   // rank 4
     1,  0, -1,  1,  1, -1,  0,  1,   // rank 3
     0,  0,  1, -1, -1,  1,  0,  0,   // rank 2
     0,  0,  0,  0,  0,  0,  0,  0,   // rank 1
};
// clang-format on

inline constexpr int ROOK_PAWN = -10;      // on the a- or h-file
inline constexpr int DOUBLED_PAWN = -14;   // an own pawn ahead on the file
inline constexpr int ISOLATED_PAWN = -12;  // no own pawn on a neighbouring file
// A passed pawn protected by two pawns diagonally behind it, by one, by none.
inline constexpr int PASSED_PROTECTED_TWICE = 45;
inline constexpr int PASSED_PROTECTED_ONCE = 40;
inline constexpr int PASSED_UNPROTECTED = 18;
// A passed pawn that no pawn protects, can come to protect or stands beside.
inline constexpr int PASSED_ALONE = -8;
// A pawn that is not passed, protected by two pawns or by one.
inline constexpr int PROTECTED_TWICE = 5;
inline constexpr int PROTECTED_ONCE = 3;
inline constexpr int BISHOP_AHEAD = 2;  // an own bishop diagonally ahead
inline constexpr int PAWN_FORK = 30;    // two enemy pieces attacked
// The passed pawn's bonus by its rank counted from its own side (0 = first),
// halved when it is not protected, and what each occupied square on its way
// to the last rank costs (the pawn's own square counts once).
inline constexpr int PASSED_RANK[8] = {0, 0, 0, 0, 50, 75, 150, 0};
inline constexpr int PASSED_OCCUPIED = -8;
// A pawn on its sixth rank that is not passed.
inline constexpr int SIXTH_RANK_UNPASSED = 10;
// A pawn on its sixth rank with the enemy king two ranks ahead: on the next
// file toward the h-file (and only there); with an own queen or rook and no
// enemy pawn on the file between; then at the edge of the board, or with no
// enemy pawn two files over, and the queen standing two files over; or the
// king two files over.
inline constexpr int SIXTH_KING_TOWARD_H = 15;
inline constexpr int SIXTH_HEAVY = 5;
inline constexpr int SIXTH_EDGE = 3;
inline constexpr int SIXTH_OPEN = 5;
inline constexpr int SIXTH_QUEEN = 50;
inline constexpr int SIXTH_KING_TWO_FILES = 5;

// ---- Pieces ----------------------------------------------------------------

// clang-format off
inline constexpr PrintedTable KNIGHT_TABLE = {
    -9, -7, -5, -4, -4, -5, -7, -9,   // rank 8
    -6,  2,  1,  0,  0,  1,  2, -6,   // rank 7
    -4,  3,  6,  8,  8,  6,  3, -4,   // rank 6
    -4,  6,  8, 10, 10,  8,  6, -4,   // rank 5
    -5,  2,  6,  7,  7,  6,  2, -5,   // rank 4
    -7,  1,  5,  3,  3,  5,  1, -7,   // rank 3
    -8, -3, -1, -1, -1, -1, -3, -8,   // rank 2
   -10, -9, -8, -7, -7, -8, -9, -10,  // rank 1
};

inline constexpr PrintedTable BISHOP_TABLE = {
    -7, -5, -4, -3, -3, -4, -5, -7,   // rank 8
    -5,  1,  0,  0,  0,  0,  1, -5,   // rank 7
    -2,  2,  3,  3,  3,  3,  2, -2,   // rank 6
    -1,  4,  2,  3,  3,  2,  4, -1,   // rank 5
    -1,  3,  4,  3,  3,  4,  3, -1,   // rank 4
    -1,  1,  3,  0,  0,  3,  1, -1,   // rank 3
    -3,  5,  0,  2,  2,  0,  5, -3,   // rank 2
    -7, -6, -6, -3, -3, -6, -6, -7,   // rank 1
};

inline constexpr PrintedTable QUEEN_TABLE = {
   -15, -12, -8, -5, -5, -8, -12, -15,  // rank 8
   -11,  -8, -5, -3, -3, -5,  -8, -11,  // rank 7
    -8,  -2, -1,  0,  0, -1,  -2,  -8,  // rank 6
    -7,  -1,  0,  1,  1,  0,  -1,  -7,  // rank 5
    -7,  -1,  0,  1,  1,  0,  -1,  -7,  // rank 4
    -8,  -2, -1,  0,  0, -1,  -2,  -8,  // rank 3
   -10,  -5, -2,  0,  0, -2,  -5, -10,  // rank 2
   -14, -10, -8, -2, -2, -8, -10, -14,  // rank 1
};
// clang-format on

// Knight: the enemy king at most three steps away; a fork that wins the
// queen (king and queen, or two queens) and any other of two rooks, queens
// or kings; each jump into the enemy king's zone.
inline constexpr int KNIGHT_NEAR_KING = 8;
inline constexpr int KNIGHT_QUEEN_FORK = 413;
inline constexpr int KNIGHT_FORK = 133;
inline constexpr int KNIGHT_ZONE = 5;

// Bishop: hemmed in on all four diagonals; each safe empty square it reaches;
// a forward diagonal ending in the king's zone; an x-ray through a knight,
// rook or queen to a rook, a queen, the king; the enemy king at most three
// steps away; on its home square behind its own centre pawn with the square
// ahead of that occupied, and with the other centre square occupied.
inline constexpr int BISHOP_BLOCKED = -20;
inline constexpr int BISHOP_MOBILITY = 1;
inline constexpr int BISHOP_ZONE = 6;
inline constexpr int BISHOP_XRAY_ROOK = 3;
inline constexpr int BISHOP_XRAY_QUEEN = 8;
inline constexpr int BISHOP_XRAY_KING = 12;
inline constexpr int BISHOP_NEAR_KING = 5;
inline constexpr int BISHOP_HOME_BEHIND_PAWN = -20;
inline constexpr int BISHOP_HOME_HEMMED = -7;

// Rook: a rank ray ending in the king's zone; on its seventh and eighth
// ranks; its forward file ending below the seventh on anything but an own
// pawn; its forward file ending in the king's zone; an own rook or queen
// behind it, an own rook to its left; shut in on its rank and file, or on its
// rank only; the enemy king at most two steps away; a pin or skewer of a
// knight or bishop against the queen, the king.
inline constexpr int ROOK_RANK_ZONE = 7;
inline constexpr int ROOK_SEVENTH = 12;
inline constexpr int ROOK_EIGHTH = 13;
inline constexpr int ROOK_FILE_NOT_OWN_PAWN = 6;
inline constexpr int ROOK_FILE_ZONE = 7;
inline constexpr int ROOK_BACKED = 4;
inline constexpr int ROOK_BESIDE = 2;
inline constexpr int ROOK_SHUT_IN = -15;
inline constexpr int ROOK_HEMMED = -5;
inline constexpr int ROOK_NEAR_KING = 10;
inline constexpr int ROOK_PIN_QUEEN = 9;
inline constexpr int ROOK_PIN_KING = 13;

// Queen: the enemy king one and two steps away; each forward or sideways ray
// ending in the king's zone.
inline constexpr int QUEEN_NEXT_TO_KING = 18;
inline constexpr int QUEEN_TWO_FROM_KING = 13;
inline constexpr int QUEEN_ZONE = 9;

// ---- King safety -----------------------------------------------------------

// An unmoved king: each empty square between it and the h-rook; the a-rook
// gone while the h-rook stays; both rooks unmoved; each empty square between
// it and the a-rook; only the a-rook unmoved.
inline constexpr int CASTLE_SHORT_ROOM = 6;
inline constexpr int CASTLE_SHORT_ONLY = 15;
inline constexpr int CASTLE_BOTH = 20;
inline constexpr int CASTLE_LONG_ROOM = 5;
inline constexpr int CASTLE_LONG_ONLY = 12;
// A castled king: each own rook shut in beside it, the guarding knight.
inline constexpr int CORNER_ROOK = -30;
inline constexpr int CORNER_KNIGHT = 10;
// The shelter: a pawn just ahead on a side file and on the king's file; the
// left, king's and right files open in front of a low king; each enemy rook
// or queen on an open side file; pawns two ranks ahead on a side file and on
// the king's file.
inline constexpr int SHELTER_SIDE_PAWN = 20;
inline constexpr int SHELTER_FRONT_PAWN = 25;
inline constexpr int SHELTER_OPEN_LEFT = -15;
inline constexpr int SHELTER_OPEN_FRONT = -35;
inline constexpr int SHELTER_OPEN_RIGHT = -29;
inline constexpr int SHELTER_HEAVY_ON_FILE = -23;
inline constexpr int SHELTER_SECOND_SIDE = 9;
inline constexpr int SHELTER_SECOND_FRONT = 20;
// Against too little to attack with, the side to move holding the opposition.
inline constexpr int OPPOSITION = 20;

// ---- The mating evaluator --------------------------------------------------

// clang-format off
// The bare king's square: 100 in the corners, 0 in the centre.
inline constexpr PrintedTable CORNER_TABLE = {
    100, 90, 70, 50, 50, 70, 90, 100,  // rank 8
     90, 70, 35, 20, 20, 35, 70,  90,  // rank 7
     70, 35, 15, 10, 10, 15, 35,  70,  // rank 6
     50, 20, 10,  0,  0, 10, 20,  50,  // rank 5
     50, 20, 10,  0,  0, 10, 20,  50,  // rank 4
     70, 35, 15, 10, 10, 15, 35,  70,  // rank 3
     90, 70, 35, 20, 20, 35, 70,  90,  // rank 2
    100, 90, 70, 50, 50, 70, 90, 100,  // rank 1
};
// clang-format on
// The fixed bonus of the stronger side, and the divisor of its rooks' and
// queens' squared distances to the bare king.
inline constexpr int MATING_BONUS = 10000;
inline constexpr int HEAVY_DISTANCE_DIVISOR = 4;

// The square of a printed table as White reads it (Black reads rank r as
// rank 9 - r), by file and rank 0..7.
constexpr int TableAt(const PrintedTable& t, int file, int rank, bool white = true) {
    return t[8 * (white ? 7 - rank : rank) + file];
}

}  // namespace classic
