/*
 * Ends the process through exit, so callers' local objects are never destroyed.
 */
#include "board/fatal.h"

#include <cstdio>
#include <cstdlib>

void FatalChessError(const char* text) {
    fprintf(stderr, "Fatal chess error: %s\n", text);
    fflush(stdout);
    exit(1);
}
