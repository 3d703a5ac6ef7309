#include "game/cmdline.h"

#include <cstdio>
#include <cstdlib>

#include "computer/computer.h"

namespace {

// The number right after the option letter, read the way atol reads one but
// without its overflow: too large a number is held at the largest usable one.
int SecondsAfterOption(const char* option) {
    long seconds = strtol(option + 2, nullptr, 10);
    if (seconds <= 0) return DEFAULT_SECONDS_PER_MOVE;
    if (seconds > MAX_TIME_LIMIT_SECONDS) return MAX_TIME_LIMIT_SECONDS;
    return int(seconds);
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine command;
    if (argc >= 2 && argv[1][0] == '-' && argv[1][1] == 'm' && argv[1][2] == 0) {
        // The rest of the command line as it would be without -m.
        CommandLine rest = ParseCommandLine(argc - 1, argv + 1);
        rest.modernSearch = true;
        return rest;
    }
    if (argc < 2) return command;
    const char* first = argv[1];
    if (first[0] != '-') {
        if (argc == 2) {
            command.gameFile = first;
            command.deleteGameFile = false;
        }
        return command;
    }
    if (first[1] == 's') {
        command.mode = RunMode::SELF_PLAY;
        command.secondsPerMove = SecondsAfterOption(first);
    } else if (first[1] == 't') {
        command.mode = RunMode::TRAINING;
        command.secondsPerMove = SecondsAfterOption(first);
        command.trainingFiles = argv + 2;
        command.trainingFileCount = argc - 2;
    } else {
        command.mode = RunMode::USAGE;
    }
    return command;
}

void PrintUsage(const char* programName) {
    fprintf(stderr, "Use:  %s [-s<time_per_move_in_seconds>]\n", programName);
    fprintf(stderr, "The option '-s' causes Zarvell to play against itself.\n");
    fprintf(stderr,
            "The option '-m' before the others makes the computer search the modern way.\n");
}
