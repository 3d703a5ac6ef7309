// The weights of the modern evaluation by name. Each weight is a pair, its
// value in the middlegame and in the endgame, blended by the material left.
// The values live in modernweights.cpp, which the tuner (tools/tune) writes;
// the evaluation and its tests read them through these names.
#pragma once

#include <cstdint>

namespace moderneval {

struct WeightPair {
    int16_t mg;
    int16_t eg;
};

// A square table has 32 entries: files a..d by rank 1..8 from the side's own
// point of view, a file and its mirror (a and h, b and g ...) sharing one:
// entry 4 * rank + min(file, 7 - file).
constexpr int HALF_BOARD = 32;

// The groups of weights, in table order. The king-attack units are one
// number each (their middlegame value; the endgame value is not read): they
// are summed into the attack on a king, which costs its defender the square
// of the sum, so they are not scores by themselves.
enum Weight : int {
    // The pieces' values: pawn, knight, bishop, rook, queen.
    MATERIAL,
    // Square tables by piece kind (pawn .. king), HALF_BOARD entries each.
    SQUARES = MATERIAL + 5,
    // Mobility by the number of safe squares a piece reaches.
    MOBILITY_KNIGHT = SQUARES + 6 * HALF_BOARD,
    MOBILITY_BISHOP = MOBILITY_KNIGHT + 9,
    MOBILITY_ROOK = MOBILITY_BISHOP + 14,
    MOBILITY_QUEEN = MOBILITY_ROOK + 15,
    BISHOP_PAIR = MOBILITY_QUEEN + 28,
    ROOK_OPEN_FILE,       // no pawn on its file
    ROOK_HALF_OPEN_FILE,  // only enemy pawns on its file
    ROOK_SEVENTH,         // on the seventh with the enemy king or pawns there
    KNIGHT_OUTPOST,       // ranks 4-6, guarded by a pawn, no enemy pawn can chase it
    BISHOP_OUTPOST,
    THREAT_BY_PAWN,            // an enemy piece attacked by a pawn
    THREAT_BY_MINOR_ON_ROOK,   // an enemy rook attacked by a knight or bishop
    THREAT_BY_MINOR_ON_QUEEN,  // an enemy queen attacked by a knight or bishop
    THREAT_BY_ROOK_ON_QUEEN,   // an enemy queen attacked by a rook
    HANGING,                   // an enemy piece attacked and not defended
    TEMPO,                     // the side to move
    // Pawn structure.
    DOUBLED_PAWN,    // an own pawn ahead on the file
    ISOLATED_PAWN,   // no own pawn on the neighbouring files
    BACKWARD_PAWN,   // behind its neighbours, its stop square held by an enemy pawn
    CONNECTED_PAWN,  // beside or guarded by an own pawn, by its rank (8)
    // Passed pawns, each by the pawn's rank (8 entries).
    PASSED_RANK = CONNECTED_PAWN + 8,
    PASSED_FREE_PATH = PASSED_RANK + 8,          // nothing on the way to the last rank
    PASSED_SAFE_STOP = PASSED_FREE_PATH + 8,     // its stop square not attacked by the enemy
    PASSED_SUPPORTED = PASSED_SAFE_STOP + 8,     // guarded or flanked by an own pawn
    PASSED_OWN_KING = PASSED_SUPPORTED + 8,      // per step of the own king from the stop square
    PASSED_ENEMY_KING = PASSED_OWN_KING + 8,     // per step of the enemy king from it
    PASSED_UNSTOPPABLE = PASSED_ENEMY_KING + 8,  // pawn ending, king outside its square
    // King safety.
    SHIELD_PAWN,  // own pawn ahead of the king on its files, by distance 1, 2, 3+, none
    STORM_PAWN = SHIELD_PAWN + 4,     // enemy pawn on those files, by distance 1..4, 5+
    KING_OPEN_FILE = STORM_PAWN + 5,  // a file by the king with no pawn
    KING_HALF_OPEN_FILE,              // a file by the king with no own pawn, but an enemy one
    KING_IN_CENTER,             // on the d- or e-file with the enemy queen on, unable to castle
    KING_IN_CENTER_CAN_CASTLE,  // the same while it can still castle
    // Attack units on the king: per attacking piece by kind (knight, bishop,
    // rook, queen); per attacked square of the king's zone; per safe check by
    // kind; per zone square attacked and defended by the king alone; when
    // the attacker has no queen.
    ATTACK_UNITS,
    ZONE_ATTACK_UNITS = ATTACK_UNITS + 4,
    SAFE_CHECK_UNITS,
    WEAK_ZONE_UNITS = SAFE_CHECK_UNITS + 4,
    NO_QUEEN_UNITS,
    WEIGHT_COUNT
};

// The attack on a king is paid for with units^2 / KING_DANGER_MG_DIVISOR in
// the middlegame and units / KING_DANGER_EG_DIVISOR in the endgame, once at
// least two pieces (or the queen) join it.
constexpr int KING_DANGER_MG_DIVISOR = 256;
constexpr int KING_DANGER_EG_DIVISOR = 16;

// The game phase: knights and bishops count 1, rooks 2, queens 4; 24 is the
// full set of pieces (the middlegame), 0 none (the endgame).
constexpr int PHASE_KNIGHT = 1, PHASE_BISHOP = 1, PHASE_ROOK = 2, PHASE_QUEEN = 4;
constexpr int PHASE_FULL = 24;

// The endgame part is scaled by SCALE / SCALE_FULL: drawish material shrinks
// it.
constexpr int SCALE_FULL = 64;

// A bare king against enough to mate it: the fixed bonus of the stronger
// side, its gain per unit of the bare king's corner bonus (0 in the centre,
// 100 in a corner), and its loss per unit of the kings' squared distance.
constexpr int MATING_BONUS = 2000;
constexpr int MATING_CORNER = 4;
constexpr int MATING_KING_DISTANCE = 4;

extern const WeightPair* const MODERN_WEIGHTS;

// The names of the groups, for the tuner's output: each group's name, its
// first weight and how many it holds.
struct WeightGroup {
    const char* name;
    int first;
    int count;
};

inline constexpr WeightGroup WEIGHT_GROUPS[] = {
    {"MATERIAL", MATERIAL, 5},
    {"SQUARES", SQUARES, 6 * HALF_BOARD},
    {"MOBILITY_KNIGHT", MOBILITY_KNIGHT, 9},
    {"MOBILITY_BISHOP", MOBILITY_BISHOP, 14},
    {"MOBILITY_ROOK", MOBILITY_ROOK, 15},
    {"MOBILITY_QUEEN", MOBILITY_QUEEN, 28},
    {"BISHOP_PAIR", BISHOP_PAIR, 1},
    {"ROOK_OPEN_FILE", ROOK_OPEN_FILE, 1},
    {"ROOK_HALF_OPEN_FILE", ROOK_HALF_OPEN_FILE, 1},
    {"ROOK_SEVENTH", ROOK_SEVENTH, 1},
    {"KNIGHT_OUTPOST", KNIGHT_OUTPOST, 1},
    {"BISHOP_OUTPOST", BISHOP_OUTPOST, 1},
    {"THREAT_BY_PAWN", THREAT_BY_PAWN, 1},
    {"THREAT_BY_MINOR_ON_ROOK", THREAT_BY_MINOR_ON_ROOK, 1},
    {"THREAT_BY_MINOR_ON_QUEEN", THREAT_BY_MINOR_ON_QUEEN, 1},
    {"THREAT_BY_ROOK_ON_QUEEN", THREAT_BY_ROOK_ON_QUEEN, 1},
    {"HANGING", HANGING, 1},
    {"TEMPO", TEMPO, 1},
    {"DOUBLED_PAWN", DOUBLED_PAWN, 1},
    {"ISOLATED_PAWN", ISOLATED_PAWN, 1},
    {"BACKWARD_PAWN", BACKWARD_PAWN, 1},
    {"CONNECTED_PAWN", CONNECTED_PAWN, 8},
    {"PASSED_RANK", PASSED_RANK, 8},
    {"PASSED_FREE_PATH", PASSED_FREE_PATH, 8},
    {"PASSED_SAFE_STOP", PASSED_SAFE_STOP, 8},
    {"PASSED_SUPPORTED", PASSED_SUPPORTED, 8},
    {"PASSED_OWN_KING", PASSED_OWN_KING, 8},
    {"PASSED_ENEMY_KING", PASSED_ENEMY_KING, 8},
    {"PASSED_UNSTOPPABLE", PASSED_UNSTOPPABLE, 1},
    {"SHIELD_PAWN", SHIELD_PAWN, 4},
    {"STORM_PAWN", STORM_PAWN, 5},
    {"KING_OPEN_FILE", KING_OPEN_FILE, 1},
    {"KING_HALF_OPEN_FILE", KING_HALF_OPEN_FILE, 1},
    {"KING_IN_CENTER", KING_IN_CENTER, 1},
    {"KING_IN_CENTER_CAN_CASTLE", KING_IN_CENTER_CAN_CASTLE, 1},
    {"ATTACK_UNITS", ATTACK_UNITS, 4},
    {"ZONE_ATTACK_UNITS", ZONE_ATTACK_UNITS, 1},
    {"SAFE_CHECK_UNITS", SAFE_CHECK_UNITS, 4},
    {"WEAK_ZONE_UNITS", WEAK_ZONE_UNITS, 1},
    {"NO_QUEEN_UNITS", NO_QUEEN_UNITS, 1},
};

// Whether a weight is a king-attack unit (summed, then squared).
constexpr bool IsAttackUnit(int w) { return w >= ATTACK_UNITS && w < WEIGHT_COUNT; }

}  // namespace moderneval
