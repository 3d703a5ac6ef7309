#include "game/gamenumber.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "board/filelock.h"
#include "board/safefile.h"

namespace {

// A self-play run waits this long at most for another one to take its
// number; the file is held only to read a line and write one.
constexpr int GAME_NUMBER_WAIT_MS = 10000;

}  // namespace

unsigned long TakeGameNumber(const char* path) {
    // Read and rewritten under the lock, so that two runs started together
    // take different numbers. The lock is on the file itself (made empty
    // when missing, which reads as no number); it is replaced whole by the
    // write, and a run waiting meanwhile locks the new file.
    // A file that cannot be opened for the lock cannot be written either,
    // which the write below says.
    bool busy = false;
    const int lock = OpenLocked(path, O_RDWR | O_CREAT, true, GAME_NUMBER_WAIT_MS, &busy);
    if (busy)
        printf(
            "Unique tag file '%s' is held by another run; this game's number may be "
            "another game's too\n",
            path);
    unsigned long number = 1;
    if (FILE* in = fopen(path, "r")) {
        // An unsigned decimal number, which may carry a plus sign.
        char text[33];
        if (fscanf(in, " %32[+0-9]", text) == 1) {
            char* end = nullptr;
            unsigned long read = strtoul(text, &end, 10);
            // A number too large to count on is held where it is.
            if (end != text) number = read;
        }
        fclose(in);
    }
    char text[32];
    int length = snprintf(text, sizeof text, "%lu\n", number == ULONG_MAX ? number : number + 1);
    if (!WriteFileAtomically(path, text, size_t(length)))
        printf("Cannot open unique tag file '%s' for write!\n", path);
    if (lock >= 0) close(lock);
    return number;
}
