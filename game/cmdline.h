// The command line of the console program.
//
//   (none)              interactive; "chess.gam" deleted first, then used
//   FILE                interactive; the game in FILE is continued, or a new
//                       game is auto-saved to it
//   FILE FILE ...       interactive exactly as with no argument
//   -s<seconds> ...     self-play; further arguments are ignored
//   -t<seconds> FILE... training on the named game files
//   any other -...      the usage text, exit status 1
//   -m before any of these: the computer players use the modern search
//
// Only the first two characters of an option are looked at (-time is -t).
// The seconds are read like atol; a value that is missing, not a number,
// zero or negative means 10.
#pragma once

constexpr const char* DEFAULT_GAME_FILE = "chess.gam";
constexpr int DEFAULT_SECONDS_PER_MOVE = 10;

enum class RunMode { INTERACTIVE, SELF_PLAY, TRAINING, USAGE };

struct CommandLine {
    RunMode mode = RunMode::INTERACTIVE;
    bool modernSearch = false;  // -m: the computer players search the modern way
    // Interactive: the game file, and whether it is deleted first (new game).
    const char* gameFile = DEFAULT_GAME_FILE;
    bool deleteGameFile = true;
    // Self-play and training: seconds per move.
    int secondsPerMove = DEFAULT_SECONDS_PER_MOVE;
    // Training: the game files to absorb, in command-line order.
    const char* const* trainingFiles = nullptr;
    int trainingFileCount = 0;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// "Use:  NAME [-s<time_per_move_in_seconds>]" and the line on "-s".
void PrintUsage(const char* programName);
