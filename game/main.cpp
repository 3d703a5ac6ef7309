// The console chess program.
#include <csignal>
#include <cstdio>

#include "game/cmdline.h"
#include "game/modes.h"

namespace {
// Ctrl+C does nothing: the program ends through its commands, the end of a
// game or the end of its input.
void IgnoreInterrupt(int) { signal(SIGINT, IgnoreInterrupt); }
}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stdin, nullptr, _IONBF, 0);
    signal(SIGINT, IgnoreInterrupt);
    PrintBanner();
    CommandLine command = ParseCommandLine(argc, argv);
    switch (command.mode) {
        case RunMode::INTERACTIVE:
            return RunInteractive(command);
        case RunMode::SELF_PLAY:
            return RunSelfPlay(command);
        case RunMode::TRAINING:
            return RunTraining(command);
        case RunMode::USAGE:
            break;
    }
    PrintUsage(argc > 0 && argv[0] ? argv[0] : "zarvell");
    return 1;
}
