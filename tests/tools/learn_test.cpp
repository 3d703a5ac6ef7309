// zarvell-tool learn: PGN games into the learning tree, exactly as absorbing
// their game files and ending them at the console would put them there.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "board/san.h"
#include "learn/lrntree.h"
#include "tests/tools/toolrun.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Games of random legal moves in PGN, each 20 to 60 plies with a decisive
// result, so that most of their first 31 plies are new to the tree.
std::string RandomGames(int games, unsigned seed) {
    std::mt19937 random(seed);
    std::string pgn;
    for (int g = 0; g < games; ++g) {
        ChessBoard board;
        const int plies = 20 + int(random() % 41);
        for (int ply = 0; ply < plies; ++ply) {
            MoveList legal;
            if (board.GenMoves(legal, nullptr) == 0) break;
            Move move = legal.m[random() % unsigned(legal.count)];
            char san[SAN_SIZE];
            WriteSan(board, move, san);
            if (ply % 2 == 0) pgn += std::to_string(ply / 2 + 1) + ". ";
            pgn += std::string(san) + " ";
            UnmoveInfo info;
            board.MakeMoveForSide(move, info, true, true);
        }
        pgn += g % 2 ? "1-0\n\n" : "0-1\n\n";
    }
    return pgn;
}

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

class ToolLearn : public ToolTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ToolTest::SetUp());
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
                EXPECT_TRUE(
                    ReadGameFileRecords(dir.File(name).c_str(), moves, MAX_GAME_PLIES, &count));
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

// A game from a set-up position is stored under the path that leads to the
// position in the tree, its result only along its own moves; one from a
// position the tree does not know is refused with why and what to do.
TEST_F(ToolLearn, ASetUpGameIsTakenWhereTheTreeKnowsItsPosition) {
    WriteText(dir.File("line.pgn"), "1. e4 e5 2. Nf3 *\n");
    ASSERT_EQ(RunTool(dir, "learn line.pgn").status, 0);
    WriteText(dir.File("setups.pgn"),
              "[SetUp \"1\"]\n[FEN \"rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 "
              "2\"]\n\n2... Nc6 3. Bb5 0-1\n\n"
              "[SetUp \"1\"]\n[FEN \"rnbqkbnr/pppp1ppp/8/4p3/3PP3/8/PPP2PPP/RNBQKBNR b KQkq - 0 "
              "2\"]\n\n2... exd4 1-0\n");
    ToolRun run = RunTool(dir, "learn setups.pgn");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "setups.pgn: 1 games learned, 1 refused, 2 records added\n");
    EXPECT_NE(run.err.find("game 2: it starts from a set-up position that the learning tree does "
                           "not know; game skipped (learn first a game that reaches the position"),
              std::string::npos)
        << run.err;
    const Bytes tree = ReadBytes(dir.File("zarvell.tre"));
    ASSERT_EQ(tree.size(), 5u * LEARN_BRANCH_FILE_SIZE);
    // e4, e5, Nf3 from the line, then Nc6 and Bb5 below Nf3; Black's win
    // counts on the set-up game's own moves only.
    const int balances[] = {0, 0, 0, -1, -1};
    for (int i = 0; i < 5; ++i) {
        LearnBranch b;
        DecodeBranch(tree.data() + i * LEARN_BRANCH_FILE_SIZE, b);
        EXPECT_EQ(b.winBalance, balances[i]) << i;
    }
    LearnBranch nf3;
    DecodeBranch(tree.data() + 2 * LEARN_BRANCH_FILE_SIZE, nf3);
    EXPECT_EQ(nf3.child, 3);
}

// A result with no moves before it is no game: refused by number, nothing
// learned and nothing counted, the games around it learned as ever.
TEST_F(ToolLearn, GamesWithoutMovesAreRefusedByNumber) {
    WriteText(dir.File("results.pgn"), "1-0 1-0 0-1 * *\n");
    ToolRun run = RunTool(dir, "learn results.pgn");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "results.pgn: 0 games learned, 5 refused, 0 records added\n");
    for (int game = 1; game <= 5; ++game)
        EXPECT_NE(run.err.find("game " + std::to_string(game) + " (line 1): it has no moves"),
                  std::string::npos)
            << run.err;
    EXPECT_EQ(ReadBytes(dir.File("zarvell.tre")), Bytes());

    WriteText(dir.File("mixed.pgn"), "[Event \"a\"]\n\n1-0\n\n1. e4 e5 1-0\n\n[Event \"b\"]\n");
    run = RunTool(dir, "learn mixed.pgn");
    EXPECT_EQ(run.out, "mixed.pgn: 1 games learned, 2 refused, 2 records added\n");
    EXPECT_NE(run.err.find("game 1 (line 3): it has no moves"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("game 3 (line"), std::string::npos) << run.err;
}

// A game longer than a game file holds is learned like any other: its first
// 31 plies and its result; every move of it is still checked.
TEST_F(ToolLearn, GamesLongerThanAGameFileAreLearned) {
    std::string shuffle;
    for (int i = 0; i < MAX_GAME_PLIES / 4 + 10; ++i) shuffle += "Nf3 Nf6 Ng1 Ng8 ";
    WriteText(dir.File("long.pgn"), shuffle + "1-0\n\n" + shuffle + "Nf3 Ke7 0-1\n");
    ToolRun run = RunTool(dir, "learn long.pgn");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "long.pgn: 1 games learned, 1 refused, 31 records added\n");
    EXPECT_NE(run.err.find("game 2 (line 3): move 771... Ke7 is not a legal move for Black"),
              std::string::npos)
        << run.err;
    LearnTree tree;
    SetLearnTreeFileName(dir.File("zarvell.tre").c_str());
    ASSERT_TRUE(tree.OpenTreeFile());
    EXPECT_EQ(tree.FileLength(), 31 * LEARN_BRANCH_FILE_SIZE);
    LearnBranch branch;
    for (int32_t index = 0; index < 31; ++index) {
        ASSERT_TRUE(tree.ReadBranch(index, branch));
        EXPECT_EQ(branch.winBalance, 1) << index;
    }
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

namespace {

class ToolTrain : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.Ok());
        ChessBoard board;
        ASSERT_TRUE(PlayUciMoves(board, {"e2e4"}));
        ASSERT_TRUE(SaveHistory(board, dir.File("e4.gam")));
        WriteText(dir.File("one.pgn"), "1. d4 d5 1-0\n");
    }

    // The numbers between the brackets of the trainer's counts line.
    static std::vector<long> Counts(const std::string& out) {
        std::vector<long> counts;
        const size_t open = out.find("[ "), close = out.find(" ]", open);
        if (open == std::string::npos || close == std::string::npos) return counts;
        std::istringstream numbers(out.substr(open + 2, close - open - 2));
        for (long n; numbers >> n;) counts.push_back(n);
        return counts;
    }

    TempDir dir;
};

TEST_F(ToolTrain, TwoSearchersTrainEveryDepthAndReportAsTrainingModeDoes) {
    ToolRun run = RunTool(dir, "train -t 0.02 -j 2 e4.gam one.pgn");
    ASSERT_EQ(run.status, 0) << run.err;
    // The files first: the game file as training mode absorbs it, the PGN
    // file as learn reports it.
    EXPECT_NE(run.out.find("Game file: e4.gam opened...\n{ e2-e4@ }"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("one.pgn: 1 games learned, 0 refused, 2 records added\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("Number of nodes in tree = 3\n"), std::string::npos);
    EXPECT_EQ(Counts(run.out), (std::vector<long>{1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const size_t best = run.out.find(">>> Best move = [");
    EXPECT_NE(best, std::string::npos);
    EXPECT_NE(run.out.find("Remaining nodes at this depth: "), std::string::npos);
    EXPECT_NE(run.out.find("###  Examining depth 30\n"), std::string::npos);
    // One report per search, and the last total counts them all.
    size_t searches = 0;
    for (size_t at = best; at != std::string::npos; at = run.out.find(">>> Best move", at + 1))
        ++searches;
    const size_t last = run.out.rfind(">>> finished=");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(std::atol(run.out.c_str() + last + 13), long(searches));
    // Every position down to depth 30 has its search (each search below the
    // deepest leaf adds the next position, so the lines go all the way down).
    EXPECT_GE(searches, 31u);
    // The whole run's progress after each position, and the summary: every
    // position known was searched in the end.
    const std::string all = "### all depths: searched " + std::to_string(searches) + " of the " +
                            std::to_string(searches) + " positions known so far, ";
    EXPECT_NE(run.out.find(all), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("### all depths: searched " + std::to_string(searches + 1)),
              std::string::npos);
    EXPECT_NE(run.out.find("\nTraining finished: " + std::to_string(searches) +
                           " positions searched in "),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("not yet searched"), std::string::npos);
    ToolRun check = RunTool(dir, "tree --check");
    EXPECT_EQ(check.status, 0) << check.out << check.err;

    // A second run at the same time finds nothing left above depth 31.
    ToolRun again = RunTool(dir, "train -t 0.02 -j 2");
    ASSERT_EQ(again.status, 0) << again.err;
    const std::vector<long> counts = Counts(again.out);
    ASSERT_EQ(counts.size(), 32u) << again.out;
    for (int d = 0; d <= 30; ++d) EXPECT_EQ(counts[size_t(d)], 0) << "depth " << d;
    EXPECT_EQ(again.out.find(">>> Best move"), std::string::npos);
}

// The tool started in the fixture's folder, its standard output going to a
// file there; the signal is sent once the output holds the text.
int RunUntilTextThenSignal(const TempDir& dir, const std::vector<std::string>& arguments,
                           const std::string& text, int signal, std::string& out) {
    const std::string outFile = dir.File("signal.out");
    std::filesystem::remove(outFile);  // no text of an earlier run is taken for this one's
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path.c_str()) != 0) _exit(120);
        FILE* file = std::freopen(outFile.c_str(), "w", stdout);
        if (file == nullptr) _exit(121);
        std::vector<char*> argv;
        const std::string tool = ToolPath();
        argv.push_back(const_cast<char*>(tool.c_str()));
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        _exit(122);
    }
    // Bounded only against a hang; the text comes after the first search.
    bool seen = false;
    for (int waited = 0; waited < 120000 && !seen; waited += 10) {
        seen = ReadText(outFile).find(text) != std::string::npos;
        if (!seen) usleep(10000);
    }
    EXPECT_TRUE(seen) << text;
    kill(pid, signal);
    int raw = 0;
    waitpid(pid, &raw, 0);
    out = ReadText(outFile);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The first number after the text, or -1.
long NumberAfter(const std::string& out, const std::string& text) {
    const size_t at = out.find(text);
    return at == std::string::npos ? -1 : std::atol(out.c_str() + at + text.size());
}

// Ctrl+C or kill end a training between two results, with its summary: the
// search under way is dropped (not stored as a search of the full time),
// the tree stays whole, and the next run finds exactly the positions the
// summary said were left.
TEST_F(ToolTrain, ASignalEndsTheTrainingCleanlyWithItsSummary) {
    const struct {
        int signal;
        const char* name;
    } cases[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}};
    for (const auto& c : cases) {
        std::filesystem::remove(dir.File("zarvell.tre"));
        std::string out;
        const int status = RunUntilTextThenSignal(dir, {"train", "-t", "1", "-j", "1", "e4.gam"},
                                                  "### all depths: searched 1 ", c.signal, out);
        EXPECT_EQ(status, 128 + c.signal) << out;
        const std::string stopped = std::string("\nTraining stopped by ") + c.name + ": ";
        const long searched = NumberAfter(out, stopped);
        EXPECT_GE(searched, 1) << out;
        const long left = NumberAfter(out, " known moves); ");
        EXPECT_GE(left, 1) << out;
        EXPECT_NE(out.find(" positions known and not yet searched, about "), std::string::npos)
            << out;
        EXPECT_EQ(ReadBytes(dir.File("zarvell.tre")).size() % LEARN_BRANCH_FILE_SIZE, 0u);
        ToolRun check = RunTool(dir, "tree --check");
        EXPECT_EQ(check.status, 0) << check.out << check.err;

        // The positions left are still untrained at the same time.
        std::string again;
        RunUntilTextThenSignal(dir, {"train", "-t", "1", "-j", "1"}, "Starting training", SIGTERM,
                               again);
        // Depths 0 to 30 are trained; the count of depth 31 is there to be seen.
        std::vector<long> counts = Counts(again);
        ASSERT_EQ(counts.size(), 32u) << again;
        long untrained = 0;
        for (int d = 0; d <= 30; ++d) untrained += counts[size_t(d)];
        EXPECT_EQ(untrained, left) << c.name << "\n" << out << "\n" << again;
    }
}

// Training on a full disk (here a file size limit, which fails the write
// the way a full disk does, part of a record written) says once that the
// tree cannot be written, stops and fails; the next run with room cuts the
// partial record off, says so apart, and trains on.
TEST_F(ToolTrain, AFullDiskStopsTheRunAndTheNextRunRecovers) {
    // The shell's file size limit counts blocks of 512 or 1024 bytes,
    // whichever it uses.
    const std::string probe =
        "cd '" + dir.path + "' && (trap '' XFSZ; ulimit -f 1; head -c 2000 /dev/zero >block)";
    std::system(probe.c_str());
    const long block = long(ReadBytes(dir.File("block")).size());
    ASSERT_TRUE(block == 512 || block == 1024) << block;
    // A tree of first moves only, 8 bytes short of the block, so that the
    // first search's new move (the initial position's best, none of these)
    // is cut after 8 bytes.
    const char* firsts[] = {"a3", "a4",  "b3",  "b4", "c3", "f3", "f4",  "g3", "g4", "h3",
                            "h4", "Na3", "Nh3", "c4", "d3", "e3", "Nc3", "d4", "e4", "Nf3"};
    const int records = block == 512 ? 14 : 28;
    std::string pgn;
    for (int i = 0; i < records; ++i)
        pgn += std::string("1. ") + (i < 20 ? firsts[i] : firsts[i - 20]) +
               (i < 20 ? "" : (i % 2 ? " a6" : " h6")) + " *\n\n";
    WriteText(dir.File("firsts.pgn"), pgn);
    ASSERT_EQ(RunTool(dir, "learn firsts.pgn").status, 0);
    ASSERT_EQ(long(ReadBytes(dir.File("zarvell.tre")).size()), 36 * records);

    const std::string run = "cd '" + dir.path + "' && ( (trap '' XFSZ; ulimit -f 1; exec '" +
                            ToolPath() +
                            "' train -t 0.01 -j 1); echo $? >full.status ) 2>full.err | cat "
                            ">full.out";
    ASSERT_EQ(std::system(run.c_str()), 0);
    EXPECT_EQ(std::atoi(ReadText(dir.File("full.status")).c_str()), 1);
    EXPECT_EQ(long(ReadBytes(dir.File("zarvell.tre")).size()), block);
    const std::string err = ReadText(dir.File("full.err"));
    const std::string said = "cannot be written (File too large); nothing more is learned";
    EXPECT_NE(err.find(said), std::string::npos) << err;
    EXPECT_EQ(err.find(said), err.rfind(said)) << err;
    // It stopped at the failure: no search came after the result it could
    // not store.
    const std::string out = ReadText(dir.File("full.out"));
    const size_t search = out.find(">>> Best move");
    ASSERT_NE(search, std::string::npos) << out;
    EXPECT_EQ(out.find(">>> Best move", search + 1), std::string::npos) << out;
    // Its summary says it stopped, never that it finished.
    EXPECT_NE(out.find("\nTraining stopped, the tree cannot be written: "), std::string::npos)
        << out;
    EXPECT_EQ(out.find("Training finished"), std::string::npos) << out;

    // The next run with room cuts the partial record off and says so, apart
    // from any failure; the tree is sound again.
    WriteText(dir.File("one.pgn"), "1. e4 e5 1-0\n");
    ToolRun again = RunTool(dir, "learn one.pgn");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("ended in a partial record"), std::string::npos) << again.err;
    EXPECT_EQ(again.err.find("cannot be written"), std::string::npos) << again.err;
    EXPECT_EQ(RunTool(dir, "tree --check").status, 0);
}

TEST_F(ToolTrain, RefusesBadCommandLinesAndLeavesADamagedTreeAlone) {
    const char* bad[] = {"train",        "train e4.gam",    "train -t",        "train -t 0",
                         "train -t abc", "train -t 1 -j 0", "train -t 1 -j x", "train -x 1"};
    for (const char* arguments : bad) {
        ToolRun run = RunTool(dir, arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_FALSE(FileExists(dir.File("zarvell.tre"))) << arguments;
    }
    ToolRun none = RunTool(dir, "train -t 0.02 -j 2");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.out.find("Cannot open training file 'zarvell.tre'"), std::string::npos);

    WriteBytes(dir.File("zarvell.tre"), Bytes(37, 0));
    ToolRun damaged = RunTool(dir, "train -t 0.02 -j 2 e4.gam");
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("damaged"), std::string::npos) << damaged.err;
    EXPECT_EQ(ReadBytes(dir.File("zarvell.tre")), Bytes(37, 0));
}

}  // namespace

namespace {

class ToolShare : public ToolTest {
protected:
    // Runs the two command lines at once in the folder, each with its
    // output in NAME.out, NAME.err and its exit status in NAME.status.
    void RunTogether(const std::string& folder, const std::string& a, const std::string& b) {
        const std::string tool = "'" + ToolPath() + "' ";
        std::string command = "cd '" + folder + "' && { ";
        for (const auto& [name, arguments] : {std::pair{"a", a}, std::pair{"b", b}})
            command += std::string("( ") + tool + arguments + " >" + name + ".out 2>" + name +
                       ".err; echo $? >" + name + ".status ) & ";
        command += "wait; }";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static int Status(const std::string& path) { return std::atoi(ReadText(path).c_str()); }
};

// Two learn runs started together in one folder take turns: the tree they
// leave is sound and holds both files' games, as learning one file after the
// other builds it.
TEST_F(ToolShare, TwoLearnRunsTogetherLeaveBothFilesGames) {
    WriteText(dir.File("a.pgn"), RandomGames(300, 1));
    WriteText(dir.File("b.pgn"), RandomGames(300, 2));
    ASSERT_EQ(RunTool(dir, "learn a.pgn b.pgn").status, 0);
    const std::string alone = ReadText(dir.File("zarvell.tre"));
    ASSERT_GT(alone.size(), 300u * 20 * LEARN_BRANCH_FILE_SIZE);
    for (int round = 0; round < 3; ++round) {
        std::filesystem::remove(dir.File("zarvell.tre"));
        RunTogether(dir.path, "learn a.pgn", "learn b.pgn");
        for (const char* name : {"a", "b"}) {
            EXPECT_EQ(Status(dir.File(std::string(name) + ".status")), 0)
                << ReadText(dir.File(std::string(name) + ".err"));
        }
        EXPECT_NE(ReadText(dir.File("a.out")).find("a.pgn: 300 games learned, 0 refused"),
                  std::string::npos);
        EXPECT_NE(ReadText(dir.File("b.out")).find("b.pgn: 300 games learned, 0 refused"),
                  std::string::npos)
            << ReadText(dir.File("b.out")) << ReadText(dir.File("b.err"));
        ToolRun check = RunTool(dir, "tree --check");
        EXPECT_EQ(check.status, 0) << check.out;
        // The same records, in another order: as many.
        EXPECT_EQ(ReadText(dir.File("zarvell.tre")).size(), alone.size()) << "round " << round;
    }
}

// A reader waits for a writer's whole run, saying who holds the tree, and
// then reads the tree the run left.
TEST_F(ToolShare, TreeCheckWaitsForALearnRun) {
    WriteText(dir.File("a.pgn"), RandomGames(2000, 3));
    ASSERT_EQ(RunTool(dir, "learn a.pgn").status, 0);
    for (int round = 0; round < 3; ++round) {
        RunTogether(dir.path, "learn a.pgn", "tree --check");
        EXPECT_EQ(Status(dir.File("a.status")), 0) << ReadText(dir.File("a.err"));
        EXPECT_EQ(Status(dir.File("b.status")), 0) << ReadText(dir.File("b.out"));
        EXPECT_NE(ReadText(dir.File("b.out")).find("no damage found"), std::string::npos);
    }
}

}  // namespace
