#include "eval/material.h"

namespace {

// Computed in double precision and truncated toward zero (the conversion to
// an integer truncates). It is built at compile time, so the table is ready
// before the first evaluation and never changes.
constexpr std::array<int16_t, MATERIAL_TABLE_SIZE> BuildMaterialTable() {
    std::array<int16_t, MATERIAL_TABLE_SIZE> t{};
    for (int m = MATERIAL_TABLE_MIN; m <= MATERIAL_TABLE_MAX; ++m) {
        double excess = double(m - classic::MATERIAL_CURVE_CENTER);
        double value = 10.0 * (double(m) - excess * excess / classic::MATERIAL_CURVE_WIDTH) + 0.5;
        t[m - MATERIAL_TABLE_MIN] = int16_t(value);
    }
    return t;
}

}  // namespace

constinit const std::array<int16_t, MATERIAL_TABLE_SIZE> MaterialTable = BuildMaterialTable();
