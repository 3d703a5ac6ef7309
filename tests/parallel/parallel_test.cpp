// The modern search on several threads: which iterations the helpers leave
// out, whose line the answer comes from, the shared table under writers on
// several threads, and whole searches with helpers (answers, node counts,
// stop, and a return to one thread that searches exactly as before). These
// tests run under the thread sanitizer too (make test-tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "computer/modern/ucimodern.h"
#include "search/modern/table.h"
#include "search/modern/threads.h"
#include "tests/search/fixture.h"

namespace {

const char* const MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R2QK2R w KQ - 0 8";

struct Found {
    Move move;
    std::string uci;
    std::vector<UciIteration> lines;
    uint64_t nodes = 0;
    int depth = 0;
};

void Keep(void* context, const UciIteration& it) {
    static_cast<Found*>(context)->lines.push_back(it);
}

Found SearchWith(modern::ModernUciSearcher& searcher, const std::string& fen,
                 const UciSearchLimits& limits) {
    auto board = BoardFromFen(fen.c_str());
    Found f;
    f.move = searcher.Search(*board, limits, Keep, &f);
    f.uci = f.move.IsNull() ? "" : UciName(f.move, board->WhiteToMove());
    f.nodes = searcher.LastNodes();
    f.depth = searcher.LastDepth();
    return f;
}

Found SearchDepth(modern::ModernUciSearcher& searcher, const std::string& fen, int depth) {
    UciSearchLimits limits;
    limits.depth = depth;
    return SearchWith(searcher, fen, limits);
}

// The answer heads the last line reported, and that line counts every node.
void ExpectAnswerHeadsLastLine(const Found& f) {
    ASSERT_FALSE(f.lines.empty());
    const UciIteration& last = f.lines.back();
    EXPECT_EQ(std::string(last.pv).substr(0, f.uci.size()), f.uci) << last.pv;
    EXPECT_EQ(last.nodes, f.nodes);
    for (size_t i = 1; i < f.lines.size(); ++i)
        EXPECT_GE(f.lines[i].nodes, f.lines[i - 1].nodes) << "line " << i;
}

}  // namespace

// The main searcher and the first depth are never left out; the two
// helpers of the first group share the depths between them; in every group
// each depth beyond the first is searched by half of its helpers, so that
// helpers are spread over the next depths instead of crowding one.
TEST(ModernThreads, HelpersShareOutTheDepths) {
    for (int depth = 1; depth <= 40; ++depth) EXPECT_FALSE(modern::HelperSkipsDepth(0, depth));
    for (int helper = 0; helper <= 255; ++helper) EXPECT_FALSE(modern::HelperSkipsDepth(helper, 1));
    for (int depth = 2; depth <= 40; ++depth)
        EXPECT_NE(modern::HelperSkipsDepth(1, depth), modern::HelperSkipsDepth(2, depth)) << depth;
    // Group g: helpers g(g-1)+1 .. g(g+1).
    for (int group = 1; group <= 4; ++group) {
        const int first = group * (group - 1) + 1, last = group * (group + 1);
        for (int depth = 2; depth <= 40; ++depth) {
            int searching = 0;
            for (int h = first; h <= last; ++h) searching += !modern::HelperSkipsDepth(h, depth);
            EXPECT_EQ(searching, group) << "group " << group << " depth " << depth;
        }
        // And every helper searches some depths and leaves out others.
        for (int h = first; h <= last; ++h) {
            int left = 0;
            for (int depth = 2; depth <= 40; ++depth) left += modern::HelperSkipsDepth(h, depth);
            EXPECT_GT(left, 0) << h;
            EXPECT_LT(left, 39) << h;
        }
    }
}

// The main searcher's line stands unless a helper's was searched deeper
// and promises more; a helper with no finished iteration never counts.
TEST(ModernThreads, AnswerIsTheBestFinishedLine) {
    using modern::FinishedLine;
    struct Case {
        std::vector<FinishedLine> lines;  // the main searcher's first
        int best;
        const char* why;
    };
    const Case cases[] = {
        {{{12, 30}}, 0, "alone"},
        {{{12, 30}, {13, 45}}, 1, "deeper and better"},
        {{{12, 30}, {13, 10}}, 0, "deeper but worse"},
        {{{12, 30}, {12, 90}}, 0, "better at the same depth"},
        {{{12, 30}, {11, 90}}, 0, "better but shallower"},
        {{{12, 30}, {0, 500}}, 0, "no iteration finished"},
        {{{12, 30}, {13, 40}, {14, 50}}, 2, "each deeper and better"},
        {{{12, 30}, {14, 50}, {13, 40}}, 1, "the deepest first"},
        {{{12, 30}, {13, 29}, {14, 31}}, 2, "better than the main one, deeper still"},
        {{{12, -29000}, {13, 29990}}, 1, "a mate found by a helper"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modern::BestFinishedLine(c.lines.data(), int(c.lines.size())), c.best) << c.why;
}

// Writers on several threads storing two positions into the same entries
// over and over: whatever a reader finds is one writer's whole entry for
// that very position, never the key of one and the data of another.
TEST(ModernThreads, TableNeverAnswersWithATornEntry) {
    modern::ModernTable table(1);
    // Keys that differ only in their lowest 16 bits share a cluster.
    constexpr int KEYS = 6;
    uint64_t keys[KEYS];
    for (int i = 0; i < KEYS; ++i) keys[i] = 0x9E3779B97F4A0000ull + uint64_t(i) * 0x1111;
    auto scoreOf = [](int i) { return 100 * i - 250; };
    auto evalOf = [](int i) { return -37 * i; };
    auto moveOf = [](int i) { return MakeMove(OFFSET_E1 + i, OFFSET_E1 + 12 + i); };
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < 3; ++w)
        threads.emplace_back([&, w] {
            for (int round = 0; round < 40000; ++round) {
                const int i = (round + w) % KEYS;
                table.Store(keys[i], moveOf(i), scoreOf(i), evalOf(i), (round * 7 + w) % 30,
                            modern::BOUND_EXACT);
            }
        });
    threads.emplace_back([&] {
        while (!done.load()) {
            for (int i = 0; i < KEYS; ++i) {
                modern::TableHit hit;
                if (!table.Probe(keys[i], hit)) continue;
                if (hit.score != scoreOf(i) || hit.eval != evalOf(i) ||
                    !hit.move.SameMove(moveOf(i)) || hit.bound != modern::BOUND_EXACT)
                    ++torn;
            }
        }
    });
    for (int w = 0; w < 3; ++w) threads[size_t(w)].join();
    done = true;
    threads.back().join();
    EXPECT_EQ(torn.load(), 0);
    // After the writers, every position is there whole (the cluster holds
    // four of the six: the others gave way).
    int found = 0;
    for (int i = 0; i < KEYS; ++i) {
        modern::TableHit hit;
        if (!table.Probe(keys[i], hit)) continue;
        ++found;
        EXPECT_EQ(hit.score, scoreOf(i));
    }
    EXPECT_GE(found, 1);
}

// A table cleared by several threads is as empty as one cleared by one.
TEST(ModernThreads, ClearingWithThreadsEmptiesEveryEntry) {
    modern::ModernTable table(128);  // large enough to be shared out
    std::vector<uint64_t> keys;
    for (uint64_t i = 1; i <= 4000; ++i) keys.push_back(i * 0x9E3779B97F4A7C15ull);
    for (uint64_t key : keys) table.Store(key, Move(), 7, 7, 3, modern::BOUND_LOWER);
    int before = 0;
    modern::TableHit hit;
    for (uint64_t key : keys) before += table.Probe(key, hit);
    EXPECT_GT(before, 3000);
    table.Clear(5);
    for (uint64_t key : keys) EXPECT_FALSE(table.Probe(key, hit));
    EXPECT_EQ(table.HashFull(), 0);
}

// With helpers the search still finds what one thread finds, answers with
// the move of its last line and counts every thread's nodes in it.
TEST(ModernThreads, HelpersFindTheSameTactics) {
    struct Case {
        std::string fen;
        const char* best;
    };
    const Case cases[] = {
        {"4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1", "d2d5"},       // a queen for nothing
        {"r3k3/8/8/1N6/8/8/8/4K3 w - - 0 1", "b5c7"},        // a knight's fork
        {"6k1/5ppp/8/8/8/8/r4PPP/3R2K1 w - - 0 1", "d1d8"},  // mate first
        {MirrorFen("6k1/5ppp/8/8/8/8/r4PPP/3R2K1 w - - 0 1"), "d1d8"},
    };
    modern::ModernUciSearcher searcher(4);
    searcher.SetThreads(4);
    ASSERT_EQ(searcher.Threads(), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const bool mirrored = c.fen.find(" b ") != std::string::npos;
        std::string want = c.best;
        if (mirrored) want[1] = char('9' - (want[1] - '0')), want[3] = char('9' - (want[3] - '0'));
        searcher.NewGame();
        const Found f = SearchDepth(searcher, c.fen, 8);
        EXPECT_EQ(f.uci, want);
        ExpectAnswerHeadsLastLine(f);
        // A mate in one ends the search at once; the rest go to the depth.
        if (f.uci == "d1d8" || f.uci == "d8d1")
            EXPECT_EQ(f.lines.back().mateIn, 1);
        else
            EXPECT_GE(f.depth, 8);
    }
}

// Helpers made and ended again leave one searcher that searches exactly as
// a searcher that never had any: same move, score and nodes.
TEST(ModernThreads, BackToOneThreadSearchesAsBefore) {
    const int depth = 9;
    modern::ModernUciSearcher alone(4);
    const Found a = SearchDepth(alone, MIDDLEGAME, depth);

    modern::ModernUciSearcher changed(4);
    changed.SetThreads(3);
    const Found helped = SearchDepth(changed, MIDDLEGAME, depth);
    EXPECT_GE(helped.depth, depth);
    ExpectAnswerHeadsLastLine(helped);
    changed.SetThreads(1);
    changed.NewGame();
    const Found b = SearchDepth(changed, MIDDLEGAME, depth);
    EXPECT_EQ(a.uci, b.uci);
    EXPECT_EQ(a.nodes, b.nodes);
    ASSERT_FALSE(a.lines.empty());
    ASSERT_FALSE(b.lines.empty());
    EXPECT_EQ(a.lines.back().scoreCp, b.lines.back().scoreCp);
    EXPECT_EQ(a.lines.size(), b.lines.size());
}

// A node limit: one thread stops at that count (the root's own node may
// come after it); with helpers, every thread's nodes count towards it and
// the search does stop.
TEST(ModernThreads, NodeLimitCountsEveryThread) {
    UciSearchLimits limits;
    limits.nodes = 30000;
    modern::ModernUciSearcher one(4);
    const Found a = SearchWith(one, MIDDLEGAME, limits);
    EXPECT_GE(a.nodes, 30000u);
    EXPECT_LE(a.nodes, 30001u);

    modern::ModernUciSearcher four(4);
    four.SetThreads(4);
    const Found b = SearchWith(four, MIDDLEGAME, limits);
    EXPECT_GE(b.nodes, 30000u);
    EXPECT_FALSE(b.move.IsNull());
    ExpectAnswerHeadsLastLine(b);
}

// A stop from another thread ends a search with no limit on every thread:
// the search returns (a helper left running would keep it waiting) with a
// legal move, and the next search, once the stop is forgotten, runs again.
TEST(ModernThreads, StopReachesEveryThread) {
    modern::ModernUciSearcher searcher(4);
    searcher.SetThreads(4);
    auto board = BoardFromFen(MIDDLEGAME);
    for (int round = 0; round < 2; ++round) {
        searcher.ForgetStop();
        UciSearchLimits limits;  // none: until stopped
        std::atomic<int> lines{0};
        auto count = [](void* context, const UciIteration&) {
            ++*static_cast<std::atomic<int>*>(context);
        };
        Move move;
        std::thread search([&] { move = searcher.Search(*board, limits, count, &lines); });
        // Some iterations first, however slow the machine.
        while (lines.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        searcher.Stop();
        search.join();
        MoveList legal;
        board->GenMoves(legal, nullptr);
        EXPECT_TRUE(legal.ContainsMove(move)) << "round " << round;
        EXPECT_GT(searcher.LastNodes(), 0u);
    }
}

// The modern bench with helpers searches every position; with one thread
// it counts the same nodes before and after a bench with helpers (which
// leave nothing behind in the process).
TEST(ModernThreads, BenchWithThreads) {
    const BenchResult one = modern::RunModernBench(6, 1);
    const BenchResult four = modern::RunModernBench(6, 4);
    const BenchResult again = modern::RunModernBench(6, 1);
    EXPECT_EQ(one.total, again.total);
    for (int i = 0; i < BENCH_POSITIONS; ++i) EXPECT_GT(four.visited[i], 0u) << i;
}
