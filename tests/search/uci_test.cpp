// zarvell-uci's search commands, run as the program itself.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "computer/ucisearch.h"
#include "tests/search/fixture.h"
#include "tests/ui/tempdir.h"

namespace {

// The program's output lines for the given input.
std::vector<std::string> RunUci(const std::string& input, const std::string& arguments = "") {
    TempDir dir;
    EXPECT_TRUE(dir.Ok());
    {
        // The inner block closes the stream at its end, so the text is flushed to disk before the
        // shell opens the file as the program's input.
        std::ofstream in(dir.File("in.txt"));
        in << input;
    }
    // Error output is folded into the same file, so a stray message adds a line and upsets the
    // tests that count them.
    const std::string command = "cd '" + dir.path + "' && '" + ZARVELL_BINARY_DIR +
                                "/zarvell-uci' " + arguments + " <in.txt >out.txt 2>&1";
    const int status = std::system(command.c_str());
    // std::system gives back a wait status, not an exit code, so a normal exit has to be checked
    // before the code is read. The check is not fatal: the lines are still returned for the
    // caller's own checks.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream out(dir.File("out.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

TEST(UciCommands, GoDepthPrintsEachIterationThenTheMove) {
    // No quit: it would stop the search; the end of input lets it finish.
    auto lines = RunUci("position startpos moves e2e4\ngo depth 3\n");
    // Three iterations and the bestmove line. It is fatal because lines[3] is read below.
    ASSERT_EQ(lines.size(), 4u);
    // info depth D seldepth S score cp X nodes N nps N hashfull H time T pv ...
    for (int d = 1; d <= 3; ++d) {
        auto w = Words(lines[d - 1]);
        // Index 17 is the first move after pv, so a usable line has at least 18 words.
        ASSERT_GE(w.size(), 18u) << lines[d - 1];
        const char* names[] = {"info", "depth",    "seldepth", "score", "nodes",
                               "nps",  "hashfull", "time",     "pv"};
        // Where each name stands among the words. A name and its value take two places, but score
        // is followed by both cp and a number, so nodes comes at 8 and not 7.
        const int at[] = {0, 1, 3, 5, 8, 10, 12, 14, 16};
        for (int i = 0; i < 9; ++i) EXPECT_EQ(w[at[i]], names[i]) << lines[d - 1];
        EXPECT_EQ(w[2], std::to_string(d));
        EXPECT_GE(std::stoi(w[4]), d) << "the quiescence goes deeper than the iteration";
        EXPECT_EQ(w[6], "cp");
        EXPECT_GE(std::stoi(w[13]), 0);
        EXPECT_LE(std::stoi(w[13]), 1000);
    }
    auto last = Words(lines[2]);
    auto best = Words(lines[3]);
    ASSERT_EQ(best.size(), 4u);
    EXPECT_EQ(best[0], "bestmove");
    EXPECT_EQ(best[1], last[17]) << "the move that heads the last line";
    EXPECT_EQ(best[2], "ponder");
    EXPECT_EQ(best[3], last[18]) << "the reply the line expects";
    ChessBoard board;
    PlayMove(board, "e2e4");
    PlayMove(board, best[1].c_str());
}

TEST(UciCommands, MateAndMoveTimeAndBadArguments) {
    auto lines = RunUci(
        "position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\ngo depth 4\n"
        "setoption name OwnBook value false\nposition startpos\ngo movetime 50\n"
        "go depth x\ngo movetime -5\n");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("info depth 1 seldepth ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" score mate 1 nodes "), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "bestmove a1a8");
    // Then one bestmove for each go, legal in the initial position: the
    // timed one's after its iterations, each refused one's after its info
    // string and a search of depth 1.
    std::vector<size_t> answers;
    for (size_t i = 2; i < lines.size(); ++i) {
        if (lines[i].rfind("bestmove ", 0) == 0) {
            answers.push_back(i);
            ChessBoard board;
            // With "bestmove e2e4 ponder e7e5" the second space is at 13 and 13 - 9 = 4 characters
            // are taken. Without a ponder move find returns npos, and the huge count that leaves
            // makes substr take the rest.
            const std::string move = lines[i].substr(9, lines[i].find(' ', 9) - 9);
            PlayMove(board, move.c_str());
        } else {
            EXPECT_EQ(lines[i].rfind("info ", 0), 0u) << lines[i];
        }
    }
    ASSERT_EQ(answers.size(), 3u);
    const char* refusals[] = {"info string go: depth needs a number",
                              "info string go: movetime needs a positive number"};
    for (int k = 0; k < 2; ++k) {
        const size_t refusal = answers[k] + 1;
        EXPECT_EQ(lines[refusal].rfind(refusals[k], 0), 0u) << lines[refusal];
        ASSERT_EQ(answers[k + 1], refusal + 2) << "one iteration between refusal and bestmove";
        EXPECT_EQ(lines[refusal + 1].rfind("info depth 1 ", 0), 0u) << lines[refusal + 1];
    }
}

TEST(UciCommands, BenchPrintsCountsAndTheTotal) {
    auto lines = RunUci("setoption name Search value Classic\nbench 2\n");
    BenchResult expected = RunBench(2);
    // One line for each position and three more, of which the last two hold the total and the
    // speed.
    ASSERT_EQ(lines.size(), size_t(BENCH_POSITIONS + 3));
    for (int i = 0; i < BENCH_POSITIONS; ++i) {
        auto w = Words(lines[i]);
        ASSERT_EQ(w.size(), 3u);
        EXPECT_EQ(w[2], std::to_string(expected.visited[i]));
    }
    EXPECT_EQ(lines[BENCH_POSITIONS + 1], "Nodes searched  : " + std::to_string(expected.total));
    // Only the label is compared, as the speed differs from run to run.
    EXPECT_EQ(lines[BENCH_POSITIONS + 2].rfind("Nodes/second    : ", 0), 0u);
}

}  // namespace
