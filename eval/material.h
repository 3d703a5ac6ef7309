// Material: the scaled material curve, the material balance, the test for
// attacking material, and the bonus for the side with more pawns.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "eval/classicweights.h"

// Material totals (king included) covered by MaterialTable: a lone king is
// 35; a king, nine queens, two rooks, two bishops and two knights is 1073.
constexpr int MATERIAL_TABLE_MIN = 35;
constexpr int MATERIAL_TABLE_MAX = 1073;
constexpr int MATERIAL_TABLE_SIZE = MATERIAL_TABLE_MAX - MATERIAL_TABLE_MIN + 1;

// Entry m - 35 is 10 (m - (m - 433)^2 / 2165) + 0.5 truncated toward zero: the
// curve is tangent to 10 m at the full army of 433, so material counts in
// full at the start and less and less as pieces come off.
extern const std::array<int16_t, MATERIAL_TABLE_SIZE> MaterialTable;

// The scaled value of a material total. Totals beyond the table (only the
// board editor can build them, e.g. ten queens) read its nearest end.
inline Score ScaledMaterial(int total) {
    const unsigned entry = unsigned(total - MATERIAL_TABLE_MIN);
    if (entry < unsigned(MATERIAL_TABLE_SIZE)) [[likely]]
        return MaterialTable[entry];
    return MaterialTable[total < MATERIAL_TABLE_MIN ? 0 : MATERIAL_TABLE_SIZE - 1];
}

inline Score MaterialBalance(int whiteTotal, int blackTotal) {
    return Score(ScaledMaterial(whiteTotal) - ScaledMaterial(blackTotal));
}

// The side has a queen or two rooks, and a bishop or a knight besides: enough
// to attack a king, so the opposing king stays home and keeps its shelter.
inline bool HasAttackMaterial(const ChessBoard& board, bool white) {
    const int16_t* n = board.pieceCount;
    if (white) return (n[WQ_INDEX] > 0 || n[WR_INDEX] > 1) && (n[WB_INDEX] + n[WN_INDEX] > 0);
    return (n[BQ_INDEX] > 0 || n[BR_INDEX] > 1) && (n[BB_INDEX] + n[BN_INDEX] > 0);
}

// Bonus for the side with more pawns, by [fewer][more] pawn count. Counts
// above eight (editor positions only) read row and column 8, which are 0 for
// equal counts.
using classic::PAWN_ADVANTAGE_COUNTS;
inline constexpr const auto& PawnAdvantageTable = classic::PAWN_ADVANTAGE;

// The pawn-advantage term of the positional evaluation, from White's point of
// view: the table entry scaled down by the weaker side's material besides its
// pawns, so it is worth most against a lone king.
inline Score PawnAdvantage(const ChessBoard& board) {
    // Counts above eight read row and column 8; the weaker side's material
    // without its pawns is at least its king (35) on any consistent board,
    // and never allowed to reach zero.
    auto clamp = [](int n) {
        return n < PAWN_ADVANTAGE_COUNTS - 1 ? n : PAWN_ADVANTAGE_COUNTS - 1;
    };
    auto besidesPawns = [](int material, int pawns) {
        const int rest = material - 10 * pawns;
        return rest > 0 ? rest : 1;
    };
    const int w = board.pieceCount[WP_INDEX];
    const int b = board.pieceCount[BP_INDEX];
    if (w > b) {
        const Score bonus =
            Score(PawnAdvantageTable[clamp(b)][clamp(w)] * classic::PAWN_ADVANTAGE_SCALE);
        return Score(bonus / besidesPawns(board.blackMaterial, b));
    }
    if (b > w) {
        const Score bonus =
            Score(PawnAdvantageTable[clamp(w)][clamp(b)] * classic::PAWN_ADVANTAGE_SCALE);
        return Score(-(bonus / besidesPawns(board.whiteMaterial, w)));
    }
    return 0;
}

// How far outside the search window the rough score (material and king
// square) may lie before the positional evaluation is skipped.
constexpr int LazyEvalMargin = classic::LAZY_EVAL_MARGIN;
