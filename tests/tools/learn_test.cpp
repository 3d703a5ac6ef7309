// zarvell-tool learn: PGN games into the learning tree, exactly as absorbing
// their game files and ending them at the console would put them there.
#include <gtest/gtest.h>

#include "learn/lrntree.h"
#include "tests/tools/toolrun.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Forty plies, more than the tree takes of a game.
const char* const LONG_GAME =
    "1. c4 e6 2. Nc3 c6 3. d4 d5 4. Nf3 Nf6 5. Qb3 a5 6. a4 Bb4 7. Bg5 h6 8. Bh4\n"
    "dxc4 9. Qxc4 Qe7 10. Ne5 g5 11. Bg3 Ne4 12. e3 h5 13. Qd3 Nxc3 14. bxc3 h4 15.\n"
    "Nxf7 Kxf7 16. Be5 Rf8 17. Be2 Bxc3 18. Qxc3 Nd7 19. O-O Nxe5 20. dxe5 h3\n";

struct PgnGame {
    const char* movetext;  // with its result, if it has one
    int winner;            // what the result tells the tree: 0, 1 White, 2 Black
    bool refused;
};

// Every kind of ending, games that share an opening, and one refused game
// between good ones.
const PgnGame GAMES[] = {
    {"1-0", 1, false},  // LONG_GAME is put in front of this one
    {"1. c4 e6 2. Nc3 c6 3. e4 d5 0-1", 2, false},
    {"1. c4 e6 2. Nc3 c6 3. e4 d5 1/2-1/2", 0, false},
    {"1. e4 e5 2. Ke3 Nc6 0-1", 0, true},
    {"1. e4 c5 2. Nf3 *", 0, false},
    {"1. e4 c5 2. Nf3 d6 0-1", 2, false},
    {"1. d4 Nf6", 0, false},  // the file ends without a result
};

class ToolLearn : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.Ok());
        ASSERT_TRUE(FileExists(ToolPath())) << "zarvell-tool is not built: " << ToolPath();
        std::string pgn;
        for (const PgnGame& game : GAMES) {
            pgn += "[Event \"test\"]\n\n";
            if (&game == &GAMES[0]) pgn += LONG_GAME;
            pgn += std::string(game.movetext) + "\n\n";
        }
        WriteText(dir.File("games.pgn"), pgn);
        ASSERT_EQ(RunTool(dir, "import games.pgn gam").status, 1);
    }
    void TearDown() override { SetLearnTreeFileName("zarvell.tre"); }

    // The tree that absorbing the games' files and then telling the tree
    // each game's result builds, the whole collection times over.
    Bytes ExpectedTree(int times) {
        const std::string path = dir.File("expected.tre");
        std::filesystem::remove(path);
        SetLearnTreeFileName(path.c_str());
        for (int round = 0; round < times; ++round) {
            for (size_t i = 0; i < std::size(GAMES); ++i) {
                if (GAMES[i].refused) continue;
                char name[32];
                std::snprintf(name, sizeof name, "gam/%05zu.gam", i + 1);
                LearnTree tree;
                EXPECT_TRUE(tree.AbsorbGameFile(dir.File(name).c_str())) << name;
                Move moves[MAX_GAME_PLIES];
                int count = 0;
                EXPECT_TRUE(ReadGameFileRecords(dir.File(name).c_str(), moves, MAX_GAME_PLIES,
                                                &count));
                ChessBoard board;
                for (int k = 0; k < count; ++k) {
                    UnmoveInfo info;
                    board.MakeMoveForSide(moves[k], info, true, true);
                }
                EXPECT_TRUE(tree.LearnFromGame(board, GAMES[i].winner));
            }
        }
        SetLearnTreeFileName("zarvell.tre");
        return ReadBytes(path);
    }

    TempDir dir;
};

TEST_F(ToolLearn, StoresTheGamesAndTheirResultsAsAbsorbingAndPlayingThemWould) {
    const Bytes expected = ExpectedTree(1);
    // The long game stops at 31 plies, and the openings are shared.
    ASSERT_EQ(expected.size() % LEARN_BRANCH_FILE_SIZE, 0u);
    const long records = long(expected.size() / LEARN_BRANCH_FILE_SIZE);
    EXPECT_EQ(records, 31 + 2 + 0 + 3 + 1 + 2);

    ToolRun run = RunTool(dir, "learn games.pgn");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(ReadBytes(dir.File("zarvell.tre")), expected);
    EXPECT_EQ(run.out, "games.pgn: 6 games learned, 1 refused, " + std::to_string(records) +
                           " records added\n");
    // The refusal as import words it: by number, with the reason.
    EXPECT_NE(run.err.find("game 4 (line"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("move 2. Ke3 is not a legal move for White"), std::string::npos)
        << run.err;
}

TEST_F(ToolLearn, LearningAGameAgainCountsItsResultAgain) {
    const Bytes twice = ExpectedTree(2);
    ASSERT_EQ(RunTool(dir, "learn games.pgn").status, 1);
    ToolRun again = RunTool(dir, "learn games.pgn");
    EXPECT_EQ(again.out, "games.pgn: 6 games learned, 1 refused, 0 records added\n");
    EXPECT_EQ(ReadBytes(dir.File("zarvell.tre")), twice);
    // Two files in one run add up the same way.
    std::filesystem::remove(dir.File("zarvell.tre"));
    ToolRun both = RunTool(dir, "learn games.pgn games.pgn");
    EXPECT_EQ(ReadBytes(dir.File("zarvell.tre")), twice);
    EXPECT_NE(both.out.find("records added\ngames.pgn: 6 games learned, 1 refused, 0 records"),
              std::string::npos)
        << both.out;
}

TEST_F(ToolLearn, AllGoodIsStatusZero) {
    WriteText(dir.File("good.pgn"), "1. e4 e5 1-0\n\n1. d4 d5 2. c4 0-1\n");
    ToolRun run = RunTool(dir, "learn good.pgn");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "good.pgn: 2 games learned, 0 refused, 5 records added\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(ToolLearn, ADamagedTreeIsReportedAndLeftAsItIs) {
    LearnBranch pastTheEnd;
    pastTheEnd.move = MakeMove(OffsetOf(4, 1), OffsetOf(4, 3), 0);  // e2-e4
    pastTheEnd.child = 9;
    uint8_t record[LEARN_BRANCH_FILE_SIZE];
    EncodeBranch(pastTheEnd, record);
    const struct {
        const char* name;
        Bytes bytes;
    } damaged[] = {
        {"37 bytes", Bytes(37, 0)},
        {"a child past the end", Bytes(record, record + LEARN_BRANCH_FILE_SIZE)},
    };
    for (const auto& tree : damaged) {
        WriteBytes(dir.File("zarvell.tre"), tree.bytes);
        ToolRun run = RunTool(dir, "learn games.pgn");
        EXPECT_EQ(run.status, 1) << tree.name;
        EXPECT_NE(run.err.find("damaged"), std::string::npos) << tree.name << ": " << run.err;
        EXPECT_EQ(ReadBytes(dir.File("zarvell.tre")), tree.bytes) << tree.name;
    }
}

TEST_F(ToolLearn, CommandLineAndFileErrors) {
    const struct {
        const char* arguments;
        int status;
        const char* message;
    } cases[] = {
        {"learn", 2, "learn needs one or more PGN files"},
        {"learn missing.pgn", 1, "cannot open PGN file 'missing.pgn'"},
        {"learn gam", 1, "'gam' is a directory"},
    };
    for (const auto& c : cases) {
        ToolRun run = RunTool(dir, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
    }
}

}  // namespace
