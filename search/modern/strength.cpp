#include "search/modern/strength.h"

#include <cmath>

#include "board/random.h"

namespace modern {

namespace {

// Ratings and their settings, measured in matches against another engine's
// rated levels (README, "Playing levels"); between two rows the nodes grow
// geometrically and the rest linearly.
struct Anchor {
    int elo;
    double nodes;
    int spreadCp;
    int maxLossCp;
    int lines;  // the best moves searched with exact scores: each costs depth
};
const Anchor ANCHORS[] = {
    {800, 300, 110, 120, 4},   {1200, 1800, 75, 100, 4}, {1600, 26000, 35, 70, 4},
    {2000, 1000000, 4, 12, 2}, {2400, 4000000, 2, 6, 2},
};
constexpr int ANCHOR_COUNT = int(sizeof ANCHORS / sizeof ANCHORS[0]);

}  // namespace

Strength StrengthFor(int elo) {
    if (elo < ANCHORS[0].elo) elo = ANCHORS[0].elo;
    if (elo > ANCHORS[ANCHOR_COUNT - 1].elo) elo = ANCHORS[ANCHOR_COUNT - 1].elo;
    int i = 0;
    while (i + 2 < ANCHOR_COUNT && elo > ANCHORS[i + 1].elo) ++i;
    const Anchor& a = ANCHORS[i];
    const Anchor& b = ANCHORS[i + 1];
    const double t = double(elo - a.elo) / double(b.elo - a.elo);
    Strength s;
    s.nodes = uint64_t(a.nodes * std::pow(b.nodes / a.nodes, t) + 0.5);
    s.lines = int(std::lround(a.lines + t * (b.lines - a.lines)));
    s.spreadCp = int(std::lround(a.spreadCp + t * (b.spreadCp - a.spreadCp)));
    s.maxLossCp = int(std::lround(a.maxLossCp + t * (b.maxLossCp - a.maxLossCp)));
    return s;
}

int ChooseAtStrength(const RootChoice* choices, int count, const Strength& strength) {
    if (count <= 1 || strength.spreadCp <= 0) return 0;
    const int best = choices[0].score;
    // A mate found is played: a weaker player that sees one takes it.
    if (best >= MATE_BOUND) return 0;
    double weights[MAX_ROOT_CHOICES];
    double total = 0;
    for (int i = 0; i < count && i < MAX_ROOT_CHOICES; ++i) {
        const int loss = best - choices[i].score;
        const bool allowed = loss <= strength.maxLossCp && choices[i].score > -MATE_BOUND;
        weights[i] = allowed || i == 0 ? std::exp(-double(loss) / strength.spreadCp) : 0.0;
        total += weights[i];
    }
    constexpr int STEPS = 1 << 15;  // what one draw gives
    double draw = total * ChessRandom(STEPS) / STEPS;
    for (int i = 0; i < count && i < MAX_ROOT_CHOICES; ++i) {
        if (draw < weights[i]) return i;
        draw -= weights[i];
    }
    return 0;
}

}  // namespace modern
