#include "eval/material.h"

namespace {

// Computed in double precision and truncated toward zero (the conversion to
// an integer truncates). It is built at compile time, so the table is ready
// before the first evaluation and never changes.
constexpr std::array<int16_t, MATERIAL_TABLE_SIZE> BuildMaterialTable() {
    std::array<int16_t, MATERIAL_TABLE_SIZE> t{};
    for (int m = MATERIAL_TABLE_MIN; m <= MATERIAL_TABLE_MAX; ++m) {
        double excess = double(m - 433);
        double value = 10.0 * (double(m) - excess * excess / 2165.0) + 0.5;
        t[m - MATERIAL_TABLE_MIN] = int16_t(value);
    }
    return t;
}

}  // namespace

constinit const std::array<int16_t, MATERIAL_TABLE_SIZE> MaterialTable = BuildMaterialTable();

// clang-format off
const int16_t PawnAdvantageTable[PAWN_ADVANTAGE_COUNTS][PAWN_ADVANTAGE_COUNTS] = {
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
