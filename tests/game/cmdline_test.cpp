/*
 * Feeds argument lists to the command line parser and compares the mode, game file, seconds,
 * training files and search flag it returns, mostly from tables with one row per command line. The
 * usage text is checked word for word on standard error.
 */
#include "game/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Adds the program name the parser expects in front. The array is a local copy that is gone on
// return, so callers may read the strings and the count of training files, but not the training
// list, which points into it.
CommandLine Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "zarvell");
    return ParseCommandLine(int(args.size()), args.data());
}

TEST(CommandLine, ChoosesTheModeFromTheFirstArgument) {
    // A lone argument without a dash is a game file to keep, while two of them fall back to
    // chess.gam, which is deleted. Seconds come from the digits after the option letter: "-s12x"
    // gives 12, zero, negative or unreadable numbers give 10, and larger ones stop at 1000000.
    // "-time" is therefore training with the default of 10.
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
        // Joins the arguments so that a failure names its row.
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
    // Calls the parser directly because the list is read afterwards, so the array must still
    // exist. Of the four arguments, the program name and "-t3" are not files, which leaves two.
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
              "The option '-s' causes Zarvell to play against itself.\n"
              "The option '-m' before the others makes the computer search the modern way.\n");
}

// -m first: the rest of the command line means what it means without it,
// with the modern search; anywhere else, or spelled otherwise, it is what
// it was (a game file's name, the usage).
TEST(CommandLine, ModernSearchFirst) {
    // These rows carry the program name themselves, as they do not go through Parse.
    struct Case {
        std::vector<const char*> args;
        RunMode mode;
        bool modern;
        int seconds;
    };
    const Case cases[] = {
        {{"zarvell", "-m"}, RunMode::INTERACTIVE, true, DEFAULT_SECONDS_PER_MOVE},
        {{"zarvell", "-m", "-s5"}, RunMode::SELF_PLAY, true, 5},
        {{"zarvell", "-m", "-t3", "a.gam"}, RunMode::TRAINING, true, 3},
        {{"zarvell", "-s5"}, RunMode::SELF_PLAY, false, 5},
        {{"zarvell", "-s5", "-m"}, RunMode::SELF_PLAY, false, 5},
        {{"zarvell", "-mx"}, RunMode::USAGE, false, DEFAULT_SECONDS_PER_MOVE},
    };
    for (const Case& c : cases) {
        // The vectors have no closing null pointer, unlike the arguments of main, so the count is
        // the only bound the parser gets.
        const CommandLine command = ParseCommandLine(int(c.args.size()), c.args.data());
        EXPECT_EQ(command.mode, c.mode) << c.args.size();
        // For a usage row the flag is not compared, so the value in the table has no effect there.
        if (c.mode != RunMode::USAGE) {
            EXPECT_EQ(command.modernSearch, c.modern) << c.args.size();
        }
        EXPECT_EQ(command.secondsPerMove, c.seconds) << c.args.size();
    }
    // The option in front does not count as an argument of its own: game.gam is still the lone
    // file name, so it is opened and kept, just as "old.gam" is without the option.
    const char* named[] = {"zarvell", "-m", "game.gam"};
    const CommandLine game = ParseCommandLine(3, named);
    EXPECT_TRUE(game.modernSearch);
    EXPECT_STREQ(game.gameFile, "game.gam");
    EXPECT_FALSE(game.deleteGameFile);
}

}  // namespace
