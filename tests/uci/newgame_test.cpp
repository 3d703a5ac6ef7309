// A new game leaves nothing of the one before: the same search after
// "ucinewgame" visits exactly the nodes it visited the first time.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/uci/uciprocess.h"

namespace {

// The search's progress: depth, score and node count of every iteration,
// without the clock readings (time, nps), which differ from run to run, and
// without the line and the chosen move, which the engine picks at random
// among moves of the same score.
std::vector<std::string> SearchLines(UciProcess& engine, const std::string& go) {
    engine.Send(go);
    std::vector<std::string> before;
    std::string best;
    EXPECT_TRUE(engine.WaitFor("bestmove", 60000, &best, &before)) << go;
    static const std::regex clock(" (time|nps) [0-9]+| pv .*");
    std::vector<std::string> lines;
    for (const std::string& line : before)
        if (line.rfind("info depth", 0) == 0) lines.push_back(std::regex_replace(line, clock, ""));
    return lines;
}

TEST(UciNewGame, TheSameSearchAfterANewGameVisitsTheSameNodes) {
    // Kiwipete's quiescence searches are long: depth 4 there visits some
    // 300000 nodes, depth 5 two million, too slow under the sanitizers on a
    // machine running every suite at once.
    struct Case {
        const char* position;
        int depth;
    };
    const Case cases[] = {
        {"position startpos moves e2e4 e7e5 g1f3", 5},
        {"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
    };
    for (const Case& c : cases) {
        const char* position = c.position;
        const std::string go = "go depth " + std::to_string(c.depth);
        SCOPED_TRACE(position);
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        engine.Send("setoption name OwnBook value false");
        engine.Send("setoption name Learning value false");
        engine.Send("ucinewgame");
        engine.Send(position);
        const std::vector<std::string> first = SearchLines(engine, go);
        ASSERT_EQ(first.size(), size_t(c.depth));
        // Without a new game the table and the history of the first search
        // are still there and change what the second one visits.
        engine.Send(position);
        const std::vector<std::string> warm = SearchLines(engine, go);
        EXPECT_NE(warm, first);
        engine.Send("ucinewgame");
        engine.Send(position);
        EXPECT_EQ(SearchLines(engine, go), first);
    }
}

}  // namespace
