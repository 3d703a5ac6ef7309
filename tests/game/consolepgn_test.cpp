// The "pgn" command of the real program writes the game it is playing and
// auto-saving as zarvell-tool pgn writes that game file.
#include <gtest/gtest.h>

#include "tests/game/transcript.h"
#include "tests/tools/toolrun.h"

namespace {

TEST(ConsolePgn, EqualsTheToolsPgnOfTheAutoSavedGame) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    TranscriptRun run =
        RunProgram(dir.path, {"game.gam"}, "h\nh\ne4\ne5\nNf3\nNc6\nBb5\npgn out.pgn\nquit\n");
    ASSERT_NE(run.out.find("Game written as PGN to file 'out.pgn'\n"), std::string::npos)
        << run.out;
    ToolRun tool = RunTool(dir, "pgn game.gam");
    ASSERT_EQ(tool.status, 0) << tool.err;
    EXPECT_EQ(ReadText(dir.File("out.pgn")), tool.out);
    EXPECT_NE(tool.out.find("1. e4 e5 2. Nf3 Nc6 3. Bb5 *\n"), std::string::npos) << tool.out;
}

}  // namespace
