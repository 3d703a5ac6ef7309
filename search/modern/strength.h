// Playing strength below the full search, for casual players and for a
// GUI's UCI_Elo: a weaker player of the modern search thinks less (fewer
// nodes) and, as people do, sometimes settles for one of its few best moves
// that is not quite the best. It never throws away a piece for nothing: a
// move more than maxLossCp below the best it found is never chosen.
#pragma once

#include <cstdint>

#include "search/modern/searcher.h"

namespace modern {

constexpr int STRENGTH_MIN_ELO = 800;
constexpr int STRENGTH_MAX_ELO = 2400;

struct Strength {
    uint64_t nodes = 0;  // the nodes of one move's search
    int lines = 1;       // the best moves searched with exact scores, to choose among
    int spreadCp = 0;    // a move this much worse is chosen 1/e times as often as the best
    int maxLossCp = 0;   // no move worse than the best by more is ever chosen
};

// The settings of a rating (held to STRENGTH_MIN_ELO .. STRENGTH_MAX_ELO).
Strength StrengthFor(int elo);

// Which of the choices (best first, count >= 1) to play: the best, or one
// a little worse, drawn with ChessRandom. Scores are the side to move's.
int ChooseAtStrength(const RootChoice* choices, int count, const Strength& strength);

}  // namespace modern
