// The learning tree through the real console program: the updates at the end
// of a game and training mode.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/learn/treefixture.h"

namespace {

struct ProgramRun {
    std::string out, err;
    int status = -1;
};

class Console : public TreeTest {
protected:
    // Runs build/zarvell in the scratch directory, where its tree file is
    // "zarvell.tre".
    ProgramRun Program(const std::vector<std::string>& args, const std::string& input) {
        const std::string program = std::string(ZARVELL_BINARY_DIR) + "/zarvell";
        EXPECT_EQ(access(program.c_str(), X_OK), 0) << "build the console program first";
        const std::string in = dir + "/.in", out = dir + "/.out", err = dir + "/.err";
        WriteFile(in, Bytes(input.begin(), input.end()));
        ProgramRun run;
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            const int fin = open(in.c_str(), O_RDONLY);
            const int fout = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int ferr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fin < 0 || fout < 0 || ferr < 0) _exit(127);
            dup2(fin, 0);
            dup2(fout, 1);
            dup2(ferr, 2);
            std::vector<char*> argv{const_cast<char*>("zarvell")};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            alarm(60);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        const Bytes o = ReadFile(out), e = ReadFile(err);
        run.out.assign(o.begin(), o.end());
        run.err.assign(e.begin(), e.end());
        return run;
    }
};

// 1.e4 e5 2.Nf3 beside 1.d4.
std::vector<LearnBranch> KnownGame() {
    return {Branch("e2e4", 0, 0, 2, 1), Branch("d2d4", 0, 7), Branch("e7e5", 0, 0, 3),
            Branch("g1f3")};
}

TEST_F(Console, AGameGivenUpReachesTheTreeOnceWithTheRightWinner) {
    // KnownGame's records: 0 e4, 1 d4, 2 e5, 3 Nf3; the balances afterwards
    // of e4 and e5 (White wins count +1, Black wins -1).
    struct Case {
        const char* input;  // after the two player answers
        int32_t e4, e5;
    } cases[] = {
        {"e2e4\ne7e5\nresign\n", -1, -1},  // White resigns: Black wins once
        {"e2e4\nresign\n", 1, 0},          // Black resigns: White wins once
        {"e2e4\ne7e5\niwin\n", 1, 1},      // White claims the win
        {"e2e4\niwin\n", -1, 0},           // Black claims the win
        {"e2e4\ne7e5\nquit\n", 0, 0},      // no result: the game can go on
        {"e2e4\ne7e5\n", 0, 0},            // the end of input is no result either
    };
    for (const Case& c : cases) {
        WriteRecords(KnownGame());
        const ProgramRun run = Program({}, std::string("h\nh\n") + c.input);
        EXPECT_EQ(run.status, 0) << c.input << "\n" << run.out << run.err;
        auto expected = KnownGame();
        expected[0].winBalance = c.e4;
        expected[2].winBalance = c.e5;
        EXPECT_EQ(TreeBytes(), Encode(expected)) << c.input;
    }
}

TEST_F(Console, AGameStoppedWithQuitIsSavedAndCanBeContinued) {
    WriteRecords(KnownGame());
    ProgramRun run = Program({"game.gam"}, "h\nh\ne2e4\ne7e5\nquit\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(ReadFile(dir + "/game.gam"), (Bytes{42, 66, 0, 0, 102, 78, 0, 0}));
    // Continued, and Black resigns after 2.Nf3: White's win is learned once,
    // along the whole game.
    run = Program({"game.gam"}, "h\nh\ng1f3\nresign\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    auto expected = KnownGame();
    expected[0].winBalance = expected[2].winBalance = expected[3].winBalance = 1;
    EXPECT_EQ(TreeBytes(), Encode(expected));
}

// A tree that cannot be written (on /dev/full every write fails as on a
// full disk) is said once, and the game goes on without learning: the
// computer answers both moves, and the result is not learned either.
TEST_F(Console, ATreeThatCannotBeWrittenIsSaidOnceAndTheGameGoesOn) {
    ASSERT_EQ(symlink("/dev/full", treePath.c_str()), 0);
    ProgramRun run = Program({}, "h\nc\n0.1\na2a4\nh2h4\nresign\n");
    EXPECT_EQ(run.status, 0) << run.err;
    size_t answers = 0;
    for (size_t at = run.out.find("Black: "); at != std::string::npos;
         at = run.out.find("Black: ", at + 1))
        ++answers;
    EXPECT_EQ(answers, 2u) << run.out;
    const std::string said =
        "cannot be written (No space left on device); nothing more is "
        "learned in this run.";
    EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(said), run.err.rfind(said)) << run.err;
}

// A tree left with part of a record at its end (the disk was full) is cut
// back by the next game that learns from it, which says so; a tree whose
// links run past its end stays as it is and the game says it is damaged.
TEST_F(Console, TheNextGameRecoversATreeEndingInAPartialRecord) {
    const Bytes junk(PARTIAL_WRITE_BYTES, 0x5A);
    Bytes bytes = Encode(KnownGame());
    bytes.insert(bytes.end(), junk.begin(), junk.end());
    WriteTree(bytes);
    ProgramRun run = Program({}, "h\nh\ne2e4\ne7e5\nresign\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("ended in a partial record, left by a write that did not finish (a "
                           "full disk or a crash); its last 12 bytes were cut off"),
              std::string::npos)
        << run.err;
    auto expected = KnownGame();
    expected[0].winBalance = expected[2].winBalance = -1;
    EXPECT_EQ(TreeBytes(), Encode(expected));

    // Cut at a record boundary: Nf3's record is gone but e5 still links to
    // it.
    auto cut = KnownGame();
    cut.pop_back();
    bytes = Encode(cut);
    WriteTree(bytes);
    run = Program({}, "h\nh\nd2d4\nd7d5\nresign\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("damaged"), std::string::npos) << run.err;
    EXPECT_EQ(TreeBytes(), bytes);
}

TEST_F(Console, AGameToMateIsLearnedOnceForTheMatingSide) {
    struct Case {
        const char* moves;
        int32_t balance;  // of every branch on the path afterwards
    } cases[] = {
        {"f2f3 e7e5 g2g4 d8h4", -1},                // Black mates
        {"e2e4 e7e5 d1h5 b8c6 f1c4 g8f6 h5f7", 1},  // White mates
    };
    for (const Case& c : cases) {
        // The game's moves as one line of the tree, each the child of the one
        // before.
        std::vector<LearnBranch> line;
        std::string input = "h\nh\n";
        const std::string moves = c.moves;
        for (size_t at = 0; at < moves.size(); at += 5) {
            const std::string move = moves.substr(at, 4);
            line.push_back(Branch(move.c_str()));
            input += move + "\n";
        }
        for (size_t i = 0; i + 1 < line.size(); ++i) line[i].child = int32_t(i + 1);
        WriteRecords(line);
        const ProgramRun run = Program({}, input);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find(c.balance > 0 ? "White wins." : "Black wins."), std::string::npos)
            << run.out;
        const auto records = Records();
        ASSERT_EQ(records.size(), line.size());
        for (const LearnBranch& b : records) EXPECT_EQ(b.winBalance, c.balance) << c.moves;
    }
}

TEST_F(Console, TrainingAbsorbsTheGameFilesAndOpensTheTrainer) {
    // Without a tree file and with no game to absorb, the trainer has
    // nothing to open and creates nothing.
    ProgramRun run = Program({"-t5", "missing.gam"}, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Game file: missing.gam NOT opened!\nEntering tree trainer!\n\n"
                           "Cannot open training file 'zarvell.tre'\n"),
              std::string::npos)
        << run.out;
    EXPECT_FALSE(TreeExists());

    // An empty tree has nothing to search.
    WriteTree({});
    run = Program({"-time"}, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Number of nodes in tree = 0\n[ 0 0 0"), std::string::npos);
    EXPECT_NE(run.out.find("###  Examining depth 30\n"), std::string::npos);
    EXPECT_EQ(run.out.find(">>> Best move"), std::string::npos);

    // A damaged tree takes no game and trains nothing, and stays as it was.
    const Bytes damaged(37, 0);
    WriteTree(damaged);
    const std::string game = dir + "/game.gam";
    WriteFile(game, {42, 66, 0, 0});
    run = Program({"-t1", "game.gam"}, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("{ e2-e4\nWARNING:  could not add move to tree.\n }\n\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("damaged"), std::string::npos);
    EXPECT_EQ(run.out.find("Starting training"), std::string::npos);
    EXPECT_EQ(TreeBytes(), damaged);
}

}  // namespace
