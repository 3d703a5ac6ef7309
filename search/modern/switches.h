// The techniques of the modern search, each behind a switch of its own so
// that a match can measure what one of them is worth: every switch is on
// in play, and a development build turns some off by naming them in the
// environment variable ZARVELL_MODERN_OFF (comma separated), read once when
// a searcher is made. Nothing else reads it.
#pragma once

namespace modern {

struct Switches {
    bool aspiration = true;          // a narrow window round the last score at the root
    bool nullMove = true;            // a pass that still beats beta cuts the node
    bool lateReductions = true;      // late quiet moves searched less deep first
    bool checkExtension = true;      // a checking move searched one ply deeper
    bool reverseFutility = true;     // a static score far above beta cuts near the leaves
    bool futility = true;            // quiet moves that cannot reach alpha skipped near the leaves
    bool lateMovePruning = true;     // the last quiet moves skipped near the leaves
    bool seePruning = true;          // losing captures skipped (quiescence and near the leaves)
    bool killers = true;             // quiet moves that cut at the same ply tried early
    bool counterMove = true;         // the quiet reply that last refuted the opponent's move
    bool mateDistance = true;        // no search for a mate longer than one already found
    bool iterativeReduction = true;  // a node with no table move searched a ply less
};

// The switches as the environment sets them (all on when it says nothing).
Switches SwitchesFromEnvironment();

}  // namespace modern
