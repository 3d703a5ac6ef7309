/*
 * Starts with every switch on and clears those whose names stand in the environment variable,
 * reaching each flag through a table of names and member pointers.
 */
#include "search/modern/switches.h"

#include <cstdlib>
#include <cstring>

namespace modern {

namespace {

struct Named {
    const char* name;
    bool Switches::*flag;
};

const Named NAMES[] = {
    {"aspiration", &Switches::aspiration},     {"nullmove", &Switches::nullMove},
    {"lmr", &Switches::lateReductions},        {"checkext", &Switches::checkExtension},
    {"rfp", &Switches::reverseFutility},       {"futility", &Switches::futility},
    {"lmp", &Switches::lateMovePruning},       {"see", &Switches::seePruning},
    {"killers", &Switches::killers},           {"counter", &Switches::counterMove},
    {"matedistance", &Switches::mateDistance}, {"iir", &Switches::iterativeReduction},
};

}  // namespace

Switches SwitchesFromEnvironment() {
    Switches s;
    const char* off = std::getenv("ZARVELL_MODERN_OFF");
    if (off == nullptr) return s;
    for (const Named& n : NAMES) {
        const size_t length = std::strlen(n.name);
        // A hit inside a longer word does not end the search: in "lmrx,lmr" the second one still
        // counts.
        for (const char* p = std::strstr(off, n.name); p != nullptr;
             p = std::strstr(p + 1, n.name)) {
            // Only a comma or the text's end bounds a name, so in "lmr, see" the space keeps see
            // on.
            const bool starts = p == off || p[-1] == ',';
            const bool ends = p[length] == 0 || p[length] == ',';
            if (starts && ends) s.*n.flag = false;
        }
    }
    return s;
}

}  // namespace modern
