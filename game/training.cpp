// Training: game files are absorbed into the learning tree and the tree
// trainer extends the tree by searching the positions it holds.
#include "game/modes.h"

// The mode is wired in together with the tree trainer; until then the
// program says so and ends with status 1.
int RunTraining(const CommandLine&) {
    fprintf(stderr, "Training is not available in this build.\n");
    return 1;
}
