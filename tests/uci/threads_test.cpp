// The Threads option: the modern search on several threads answers within
// its time with a legal move at the head of its last line, stops on "stop"
// and "ponderhit" at once, refuses counts it cannot take, and leaves the
// classic search alone. Under the thread sanitizer (make test-tsan) these
// are the engine's parallel searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <thread>

#include "tests/board/board_testutil.h"
#include "tests/uci/uciprocess.h"

namespace {

const char* const MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R2QK2R w KQ - 0 8";
const char* const SHARP_BLACK =
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P3/2NP1N2/PPP1QPPP/R4RK1 b - - 0 10";
const int ANSWER_BOUND_MS = 30000;
const int PROMPT_MS = boardtest::Sanitized() ? 10000 : 2000;

int StopMarginMs(const LoadWatch& load) { return load.MarginMs(boardtest::Sanitized() ? 40 : 15); }

// The most threads the engine offers on this machine.
int MostThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores < 1 ? 1 : (cores < 256 ? int(cores) : 256);
}

// The node counts of the info lines, in order.
std::vector<unsigned long long> NodeCounts(const std::vector<std::string>& before) {
    static const std::regex counted("info .* nodes ([0-9]+) .*");
    std::vector<unsigned long long> counts;
    std::smatch match;
    for (const std::string& line : before)
        if (std::regex_match(line, match, counted)) counts.push_back(std::stoull(match[1]));
    return counts;
}

void Prepare(UciProcess& engine, int threads, const char* fen) {
    engine.Send("setoption name Threads value " + std::to_string(threads));
    engine.Send(std::string("position fen ") + fen);
    engine.Send("isready");
    ASSERT_TRUE(engine.WaitFor("readyok", ANSWER_BOUND_MS));
}

}  // namespace

// A move time on 4 threads, and on 8 where the machine has the cores: the
// answer comes within the time, legal, at the head of a whole last line,
// with node counts that only grow. A second search on the same threads
// answers as well.
TEST(UciThreads, MoveTimeOnSeveralThreads) {
    const int moveTime = 400;
    for (int threads : {4, std::min(8, MostThreads())}) {
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        for (const char* fen : {MIDDLEGAME, SHARP_BLACK}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, " + fen);
            Prepare(engine, threads, fen);
            LoadWatch load;
            engine.Send("go movetime " + std::to_string(moveTime));
            std::string answer;
            std::vector<std::string> before;
            ASSERT_TRUE(engine.WaitFor("bestmove", moveTime + ANSWER_BOUND_MS, &answer, &before));
            const int reported = ReportedTime(before);
            ASSERT_GE(reported, 0);
            EXPECT_LE(reported, moveTime + StopMarginMs(load));
            EXPECT_EQ(AnswerHeadsLastLine(before, answer), "");
            ChessBoard board;
            ASSERT_TRUE(board.SetupFromFen(fen).ok);
            Move move;
            EXPECT_TRUE(LegalBestMove(board, answer, move)) << answer;
            const std::vector<unsigned long long> counts = NodeCounts(before);
            ASSERT_FALSE(counts.empty());
            EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
        }
        EXPECT_EQ(engine.Finish(), 0);
    }
}

// "stop" after "go infinite" and "ponderhit" after "go ponder" end the
// search on every thread: the answer comes at once, and the engine then
// searches again.
TEST(UciThreads, StopAndPonderhitReachEveryThread) {
    struct Case {
        const char* go;
        const char* end;
    };
    const Case cases[] = {{"go infinite", "stop"}, {"go ponder", "ponderhit"}};
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    Prepare(engine, 4, MIDDLEGAME);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        engine.Send(c.go);
        std::string line;
        std::vector<std::string> before;
        EXPECT_FALSE(engine.WaitFor("bestmove", 300, &line, &before)) << line;
        const UciProcess::Clock::time_point sent = UciProcess::Clock::now();
        engine.Send(c.end);
        ASSERT_TRUE(engine.WaitFor("bestmove", PROMPT_MS, &line, &before));
        EXPECT_LT(MillisecondsSince(sent), PROMPT_MS);
        EXPECT_EQ(AnswerHeadsLastLine(before, line), "");
    }
    engine.Send("go depth 6");
    std::string line;
    EXPECT_TRUE(engine.WaitFor("bestmove", ANSWER_BOUND_MS, &line));
    EXPECT_EQ(engine.Finish(), 0);
}

// Counts out of range or not numbers are refused with a message and change
// nothing.
TEST(UciThreads, RefusesCountsItCannotTake) {
    const std::string most = std::to_string(MostThreads());
    const char* refused[] = {"0", "-3", "257", "100000", "four", "2.5"};
    for (const char* value : refused) {
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        engine.Send(std::string("setoption name Threads value ") + value);
        engine.Send("isready");
        std::vector<std::string> before;
        ASSERT_TRUE(engine.WaitFor("readyok", ANSWER_BOUND_MS, nullptr, &before)) << value;
        ASSERT_EQ(before.size(), 1u) << value;
        EXPECT_EQ(before[0].rfind("info string option Threads", 0), 0u) << before[0];
        EXPECT_EQ(engine.Finish(), 0);
    }
    // A count the machine has is taken in silence.
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    engine.Send("setoption name Threads value " + most);
    engine.Send("isready");
    std::vector<std::string> before;
    ASSERT_TRUE(engine.WaitFor("readyok", ANSWER_BOUND_MS, nullptr, &before));
    EXPECT_TRUE(before.empty()) << before[0];
    EXPECT_EQ(engine.Finish(), 0);
}

// The classic search searches alone whatever Threads says: its bench
// signature stays, and no thread count is shown. The modern bench shows
// the threads it ran with.
TEST(UciThreads, ClassicSearchIgnoresThreads) {
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    auto benchLines = [&engine](const char* search, const char* bench) {
        engine.Send(std::string("setoption name Search value ") + search);
        engine.Send(bench);
        engine.Send("isready");
        std::vector<std::string> lines;
        EXPECT_TRUE(engine.WaitFor("readyok", ANSWER_BOUND_MS, nullptr, &lines)) << bench;
        return lines;
    };
    auto has = [](const std::vector<std::string>& lines, const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    engine.Send("setoption name Threads value 2");
    const std::vector<std::string> classic = benchLines("Classic", "bench 3");
    EXPECT_TRUE(has(classic, "Nodes searched  : 40869"));
    for (const std::string& line : classic) EXPECT_NE(line.rfind("Threads", 0), 0u) << line;
    const std::vector<std::string> modern = benchLines("Modern", "bench 4");
    EXPECT_TRUE(has(modern, "Threads         : 2"));
    EXPECT_EQ(engine.Finish(), 0);
}
