#include "ui/gamelog.h"

namespace {
// Process-wide: counts White moves logged since the program started.
unsigned logMoveNumber = 1;
}  // namespace

void DeleteGameLog() { remove(GAME_LOG_NAME); }

void AppendToGameLog(const char* notation, bool whiteMoved, FILE* err) {
    FILE* log = fopen(GAME_LOG_NAME, "a");
    if (!log) {
        fprintf(err, "*** Warning:  Cannot append to file '%s'\n", GAME_LOG_NAME);
        return;
    }
    int written = whiteMoved ? fprintf(log, "%4u. %-20s", logMoveNumber++, notation)
                             : fprintf(log, "%s\n", notation);
    // A full disk shows only when the buffered line is written out.
    if (fclose(log) != 0 || written < 0)
        fprintf(err, "*** Warning:  Cannot append to file '%s'\n", GAME_LOG_NAME);
}
