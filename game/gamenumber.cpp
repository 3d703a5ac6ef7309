#include "game/gamenumber.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "board/safefile.h"

unsigned long TakeGameNumber(const char* path) {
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
    return number;
}
