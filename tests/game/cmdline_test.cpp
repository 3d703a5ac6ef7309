/*
 * Checks how the arguments choose the run mode, the game file and the time per move, and what the
 * usage text says.
 */
#include "game/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts the program name in front, as in a real argv. The argument array ends with this call, so
// trainingFiles must not be read from the result; its count may be, and so may gameFile, since the
// strings themselves are literals.
CommandLine Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "zarvell");
    return ParseCommandLine(int(args.size()), args.data());
}

// A single argument without a dash names a game file, which is kept; with more than one, the
// default chess.gam is used and marked for deletion. After a dash the next letter picks the mode,
// and a number right behind it sets the seconds: "-s12x" gives 12, while "-s0", "-s-5" and "-sabc"
// fall back to 10, and values above 1000000 are cut to that.
TEST(CommandLine, ChoosesTheModeFromTheFirstArgument) {
    struct {
        std::vector<const char*> args;
        RunMode mode;
        const char* gameFile;
        bool deleteGameFile;
        int seconds;
    } cases[] = {
        {{}, RunMode::INTERACTIVE, "chess.gam", true, 10},
        {{"old.gam"}, RunMode::INTERACTIVE, "old.gam", false, 10},
        {{"a.gam", "b.gam"}, RunMode::INTERACTIVE, "chess.gam", true, 10},
        {{"a.gam", "-s5"}, RunMode::INTERACTIVE, "chess.gam", true, 10},
        {{"-s"}, RunMode::SELF_PLAY, "chess.gam", true, 10},
        {{"-s30"}, RunMode::SELF_PLAY, "chess.gam", true, 30},
        {{"-s0"}, RunMode::SELF_PLAY, "chess.gam", true, 10},
        {{"-s-5"}, RunMode::SELF_PLAY, "chess.gam", true, 10},
        {{"-sabc"}, RunMode::SELF_PLAY, "chess.gam", true, 10},
        {{"-s 7"}, RunMode::SELF_PLAY, "chess.gam", true, 7},  // leading blanks, like atol
        {{"-s12x"}, RunMode::SELF_PLAY, "chess.gam", true, 12},
        {{"-s5", "more", "args"}, RunMode::SELF_PLAY, "chess.gam", true, 5},
        {{"-s99999999999999999999"}, RunMode::SELF_PLAY, "chess.gam", true, 1000000},
        {{"-t1000001"}, RunMode::TRAINING, "chess.gam", true, 1000000},
        {{"-t5"}, RunMode::TRAINING, "chess.gam", true, 5},
        {{"-time"}, RunMode::TRAINING, "chess.gam", true, 10},
        {{"-x"}, RunMode::USAGE, "chess.gam", true, 10},
        {{"-"}, RunMode::USAGE, "chess.gam", true, 10},
        {{"--s5"}, RunMode::USAGE, "chess.gam", true, 10},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const char* a : c.args) shown += std::string(a) + " ";
        CommandLine command = Parse(c.args);
        EXPECT_EQ(command.mode, c.mode) << shown;
        EXPECT_STREQ(command.gameFile, c.gameFile) << shown;
        EXPECT_EQ(command.deleteGameFile, c.deleteGameFile) << shown;
        EXPECT_EQ(command.secondsPerMove, c.seconds) << shown;
    }
}

TEST(CommandLine, TrainingTakesTheFollowingArgumentsAsGameFiles) {
    // The list points into the arguments, which live as long as the program.
    const char* argv[] = {"zarvell", "-t3", "one.gam", "two.gam"};
    // Of the four arguments, the program name and "-t3" are not counted, which leaves two files.
    CommandLine command = ParseCommandLine(4, argv);
    ASSERT_EQ(command.trainingFileCount, 2);
    EXPECT_STREQ(command.trainingFiles[0], "one.gam");
    EXPECT_STREQ(command.trainingFiles[1], "two.gam");
    EXPECT_EQ(Parse({"-t"}).trainingFileCount, 0);
}

TEST(CommandLine, UsageNamesTheProgramAndTheSelfPlayOption) {
    testing::internal::CaptureStderr();
    PrintUsage("./zarvell");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Use:  ./zarvell [-s<time_per_move_in_seconds>]\n"
              "The option '-s' causes Zarvell to play against itself.\n");
}

}  // namespace
