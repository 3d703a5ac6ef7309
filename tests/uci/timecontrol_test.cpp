// Time controls from none left to an hour: the engine answers within the
// time it was given, by its own reckoning (the "time" of its last info line,
// measured from the arrival of "go") and, with a generous margin for a
// loaded machine, by the test's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include "tests/board/board_testutil.h"
#include "tests/uci/uciprocess.h"

namespace {

const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char* const KIWIPETE_BLACK =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1";
const char* const ENDGAME = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
const int LOADED_MACHINE_MARGIN_MS = 1000;
// Long enough for any answer on any machine; what the answer's time must be
// is checked apart, with a margin that grows with the load.
const int ANSWER_BOUND_MS = 30000;

// How much later than its limit the engine may report its answer: the time
// to notice the stop, unwind and write the last line, a little in a plain
// build and more in a sanitized one, which is many times slower; stretched
// by how busy the machine was meanwhile, as the engine's threads wait their
// turn for a core.
int StopMarginMs(const LoadWatch& load) { return load.MarginMs(boardtest::Sanitized() ? 40 : 15); }

// The greatest depth of the info lines.
int DeepestIteration(const std::vector<std::string>& before) {
    static const std::regex line("info depth ([0-9]+) .*");
    std::smatch match;
    int deepest = 0;
    for (const std::string& text : before)
        if (std::regex_match(text, match, line)) deepest = std::max(deepest, std::stoi(match[1]));
    return deepest;
}

}  // namespace

TEST(UciTime, AnswersWithinTheGivenTime) {
    struct Case {
        const char* fen;
        const char* go;
        int limitMs;    // never thought longer than this
        int atLeastMs;  // and, where there is time to use, used this much
        bool atOnce;    // no time worth a search: the first iteration at most
        // The modern search's limit where it differs: on a clock it plans
        // for a share of what is left and the increment, and may stop as
        // late as half of what is left.
        int modernLimitMs = 0;
    };
    const Case cases[] = {
        {KIWIPETE, "go wtime 0 btime 0", 50, 0, true},  // nothing left: an answer at once
        {KIWIPETE, "go wtime -20 btime 1000", 50, 0, true},
        {KIWIPETE, "go wtime 50 btime 50", 50, 0, true},
        {KIWIPETE_BLACK, "go wtime 100000 btime 50", 50, 0, true},
        // Under a second left: at once, or with a little of the increment.
        {KIWIPETE, "go wtime 400 btime 400", 100, 0, true},
        {ENDGAME, "go wtime 900 btime 900 winc 300 binc 300", 200, 0, false, 450},
        {KIWIPETE, "go wtime 2000 btime 2000 movestogo 1", 2000, 500, false},
        {KIWIPETE_BLACK, "go wtime 8000 btime 8000 winc 500 binc 500", 8000, 300, false},
        {KIWIPETE, "go movetime 1", 50, 0, true},
        {KIWIPETE, "go movetime 300", 300, 150, false},
        {ENDGAME, "go movetime 300 depth 3", 300, 0, false},  // the depth comes first
    };
    for (const char* search : {"Classic", "Modern"})
        for (Case c : cases) {
            if (std::string(search) == "Modern" && c.modernLimitMs > 0) c.limitMs = c.modernLimitMs;
            UciProcess engine;
            ASSERT_TRUE(engine.Started());
            engine.Send(std::string("setoption name Search value ") + search);
            engine.Send(std::string("position fen ") + c.fen);
            engine.Send("isready");
            ASSERT_TRUE(engine.WaitFor("readyok", ANSWER_BOUND_MS));
            LoadWatch load;
            const long long cpuBefore = engine.CpuMs();
            UciProcess::Clock::time_point sent = UciProcess::Clock::now();
            engine.Send(c.go);
            std::string answer;
            std::vector<std::string> before;
            ASSERT_TRUE(engine.WaitFor("bestmove", c.limitMs + ANSWER_BOUND_MS, &answer, &before))
                << c.go;
            long long wall = MillisecondsSince(sent);
            int reported = ReportedTime(before);
            ASSERT_GE(reported, 0) << c.go << ": " << (before.empty() ? "" : before.back());
            // Within the limit by the engine's clock, give or take a margin for
            // the load; or else the time past it was spent waiting for a core,
            // not searching: the engine's processor time stayed within it.
            const long long cpu = engine.CpuMs() - cpuBefore;
            EXPECT_TRUE(reported <= c.limitMs + StopMarginMs(load) ||
                        (cpuBefore >= 0 && cpu <= c.limitMs + UciProcess::CpuGrainMs()))
                << c.go << ": answered at " << reported << " ms, " << cpu
                << " ms of processor time, margin " << StopMarginMs(load);
            EXPECT_GE(reported, c.atLeastMs) << c.go;
            // What the classic player chose to do, whatever the machine's
            // speed: with no time to spend, no iteration beyond the first is
            // begun. (The modern search spends a share of what is left.)
            if (c.atOnce && std::string(search) == "Classic") {
                EXPECT_LE(DeepestIteration(before), 1) << c.go;
            }
            EXPECT_TRUE(wall < c.limitMs + load.MarginMs(LOADED_MACHINE_MARGIN_MS) ||
                        (cpuBefore >= 0 && cpu <= c.limitMs + UciProcess::CpuGrainMs()))
                << c.go << ": " << wall << " ms";
            ChessBoard board;
            ASSERT_TRUE(board.SetupFromFen(c.fen).ok);
            Move move;
            EXPECT_TRUE(LegalBestMove(board, answer, move)) << c.go << ": " << answer;
            EXPECT_EQ(AnswerHeadsLastLine(before, answer), "") << c.go;
            EXPECT_EQ(engine.Finish(), 0);
        }
}

// The modern search spends a fixed move time almost whole: it answers in
// the last few per cent of it, never after it.
TEST(UciTime, ModernSearchUsesTheMoveTime) {
    for (int moveTime : {300, 1000}) {
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        engine.Send(std::string("position fen ") + KIWIPETE);
        engine.Send("isready");
        ASSERT_TRUE(engine.WaitFor("readyok", ANSWER_BOUND_MS));
        LoadWatch load;
        const long long cpuBefore = engine.CpuMs();
        engine.Send("go movetime " + std::to_string(moveTime));
        std::string answer;
        std::vector<std::string> before;
        ASSERT_TRUE(engine.WaitFor("bestmove", moveTime + ANSWER_BOUND_MS, &answer, &before));
        const int reported = ReportedTime(before);
        EXPECT_GE(reported, moveTime - moveTime / 20) << moveTime;
        // As in AnswersWithinTheGivenTime: time past the limit spent waiting
        // for a core is the machine's.
        const long long cpu = engine.CpuMs() - cpuBefore;
        EXPECT_TRUE(reported <= moveTime + StopMarginMs(load) ||
                    (cpuBefore >= 0 && cpu <= moveTime + UciProcess::CpuGrainMs()))
            << moveTime << ": answered at " << reported << " ms, " << cpu
            << " ms of processor time";
        EXPECT_EQ(AnswerHeadsLastLine(before, answer), "") << moveTime;
        EXPECT_EQ(engine.Finish(), 0);
    }
}

// An hour on the clock: the engine takes its time rather than answering at
// once, and still answers "stop".
TEST(UciTime, LongControlThinksUntilStopped) {
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    engine.Send(std::string("position fen ") + KIWIPETE);
    engine.Send("go wtime 3600000 btime 3600000 winc 10000 binc 10000");
    std::string answer;
    EXPECT_FALSE(engine.WaitFor("bestmove", 1500, &answer)) << answer;
    engine.Send("stop");
    ASSERT_TRUE(engine.WaitFor("bestmove", 2000, &answer));
    ChessBoard board;
    ASSERT_TRUE(board.SetupFromFen(KIWIPETE).ok);
    Move move;
    EXPECT_TRUE(LegalBestMove(board, answer, move)) << answer;
    EXPECT_EQ(engine.Finish(), 0);
}

// go nodes: the search ends close to the count (the moves under way at each
// ply are still counted as they return), far below what the depth would take.
TEST(UciTime, NodeLimitEndsTheSearch) {
    const unsigned limits[] = {1, 1000, 20000};
    for (unsigned limit : limits) {
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        engine.Send(std::string("position fen ") + KIWIPETE);
        engine.Send("go depth 30 nodes " + std::to_string(limit));
        std::string answer;
        std::vector<std::string> before;
        ASSERT_TRUE(engine.WaitFor("bestmove", 20000, &answer, &before)) << limit;
        ASSERT_FALSE(before.empty());
        static const std::regex totals("info (?:depth .*)?nodes ([0-9]+) nps .*");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(before.back(), match, totals)) << before.back();
        unsigned long nodes = std::stoul(match[1]);
        EXPECT_GE(nodes, limit);
        EXPECT_LE(nodes, limit + 500) << limit;
        EXPECT_EQ(engine.Finish(), 0);
    }
}

// A big table costs nothing at the start of a move: with Hash 1024 a small
// search of a fixed depth takes its few milliseconds, move after move, not
// the time that going over a gigabyte would take. A sanitized build takes
// half that table: making a gigabyte costs it over a minute on a loaded
// machine, and going over half of one at the start of a move would still
// take far longer than the search.
TEST(UciTime, BigTableSearchesAsASmallOneDoes) {
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    engine.Send(boardtest::Sanitized() ? "setoption name Hash value 512"
                                       : "setoption name Hash value 1024");
    engine.Send("setoption name OwnBook value false");
    engine.Send("isready");
    ASSERT_TRUE(engine.WaitFor("readyok", 120000));
    const char* positions[] = {"position startpos moves e2e4 e7e5",
                               "position startpos moves d2d4 d7d5 c2c4",
                               "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"};
    for (const char* position : positions) {
        engine.Send(position);
        LoadWatch load;
        engine.Send("go depth 3");
        std::vector<std::string> before;
        ASSERT_TRUE(engine.WaitFor("bestmove", ANSWER_BOUND_MS, nullptr, &before)) << position;
        static const std::regex iteration("info depth ([0-9]+) .*");
        int depth = 0;
        std::smatch match;
        for (const std::string& line : before)
            if (std::regex_match(line, match, iteration))
                depth = std::max(depth, std::stoi(match[1]));
        EXPECT_EQ(depth, 3) << position;
        EXPECT_LE(ReportedTime(before), load.MarginMs(boardtest::Sanitized() ? 500 : 100))
            << position;
    }
    EXPECT_EQ(engine.Finish(), 0);
}
