// Self-play: the computer plays both sides against a time limit per move.
#include "game/modes.h"

// The mode is wired in together with the search's random numbers; until
// then the program says so and ends with status 1.
int RunSelfPlay(const CommandLine&) {
    fprintf(stderr, "Self-play is not available in this build.\n");
    return 1;
}
