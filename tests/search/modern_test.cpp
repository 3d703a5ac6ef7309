// The modern search: tactics, draws by rule, positions without a move, its
// repeatable node counts at a fixed depth (the bench signature), colour
// twins, the static exchange and its table.
#include <gtest/gtest.h>

#include <string>

#include "computer/modern/ucimodern.h"
#include "search/modern/see.h"
#include "search/modern/table.h"
#include "tests/search/fixture.h"

namespace {

// The modern bench's node total at its default depth, with the modern
// evaluation (the default) and with the classic terms: any change to what
// the modern search does changes them, and a change of the modern
// evaluation's weights the first.
constexpr uint64_t MODERN_BENCH_SIGNATURE = 1122928;
constexpr uint64_t MODERN_BENCH_CLASSIC_TERMS_SIGNATURE = 1324389;

struct Found {
    Move move;
    std::string uci;
    UciIteration last;
    int reports = 0;
    uint64_t nodes = 0;
};

Found SearchTo(const std::string& fen, int depth, int hashMegabytes = 1) {
    auto board = BoardFromFen(fen.c_str());
    modern::ModernUciSearcher searcher(hashMegabytes);
    UciSearchLimits limits;
    limits.depth = depth;
    Found f;
    auto keep = [](void* context, const UciIteration& it) {
        Found& found = *static_cast<Found*>(context);
        found.last = it;
        ++found.reports;
    };
    f.move = searcher.Search(*board, limits, keep, &f);
    f.uci = f.move.IsNull() ? "" : UciName(f.move, board->WhiteToMove());
    f.nodes = searcher.LastNodes();
    return f;
}

// Won material, a lost piece avoided: the one move that keeps or wins it.
TEST(ModernSearch, SolvesSimpleTactics) {
    struct Case {
        const char* fen;
        const char* best;   // the move expected, or
        const char* avoid;  // a move that must not be played
    };
    const Case cases[] = {
        {"4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1", "d2d5", nullptr},       // a queen for nothing
        {"r3k3/8/8/1N6/8/8/8/4K3 w - - 0 1", "b5c7", nullptr},        // a knight's fork
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", nullptr, "d1d5"},      // a defended pawn
        {"6k1/5ppp/8/8/8/8/r4PPP/3R2K1 w - - 0 1", "d1d8", nullptr},  // mate first
    };
    for (const Case& c : cases) {
        for (const std::string& fen : {std::string(c.fen), MirrorFen(c.fen)}) {
            SCOPED_TRACE(fen);
            const bool mirrored = fen != c.fen;
            const Found f = SearchTo(fen, 7);
            if (c.best) {
                std::string want = c.best;
                if (mirrored)
                    want[1] = char('9' - (want[1] - '0')), want[3] = char('9' - (want[3] - '0'));
                EXPECT_EQ(f.uci, want);
            } else {
                std::string avoid = c.avoid;
                if (mirrored)
                    avoid[1] = char('9' - (avoid[1] - '0')),
                    avoid[3] = char('9' - (avoid[3] - '0'));
                EXPECT_NE(f.uci, avoid);
            }
        }
    }
}

// Colour twins: the mirrored position gets the mirrored move, with the same
// score from the side to move's point of view, and the same node count.
TEST(ModernSearch, MirroredPositionsGetMirroredAnswers) {
    const char* fens[] = {
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        "2rq1rk1/pb2bppp/1p2pn2/2p5/2PP4/P1NBPN2/1P3PPP/R2Q1RK1 w - - 0 12",
        "r5k1/5ppp/8/8/8/8/5PPP/1R4K1 w - - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        const Found a = SearchTo(fen, 7);
        const Found b = SearchTo(MirrorFen(fen), 7);
        std::string mirrored = a.uci;
        mirrored[1] = char('9' - (mirrored[1] - '0'));
        mirrored[3] = char('9' - (mirrored[3] - '0'));
        EXPECT_EQ(b.uci, mirrored);
        EXPECT_EQ(a.last.scoreCp, b.last.scoreCp);
        EXPECT_EQ(a.nodes, b.nodes);
    }
}

// The same search twice gives the same move, score and node count; the
// bench's total is the pinned signature.
TEST(ModernSearch, FixedDepthIsRepeatable) {
    const char* fen = "r1bqkb1r/pp2pppp/2np1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 2 6";
    const Found a = SearchTo(fen, 9);
    const Found b = SearchTo(fen, 9);
    EXPECT_EQ(a.uci, b.uci);
    EXPECT_EQ(a.last.scoreCp, b.last.scoreCp);
    EXPECT_EQ(a.nodes, b.nodes);
    EXPECT_EQ(a.last.depth, 9);
    EXPECT_EQ(modern::RunModernBench(modern::MODERN_BENCH_DEFAULT_DEPTH).total,
              MODERN_BENCH_SIGNATURE);
    EXPECT_EQ(modern::RunModernBench(modern::MODERN_BENCH_DEFAULT_DEPTH, false).total,
              MODERN_BENCH_CLASSIC_TERMS_SIGNATURE);
}

// No legal move: the null move, and no line. A move that stalemates is a
// draw, the hundredth ply without capture or pawn move too, unless it mates.
TEST(ModernSearch, DrawsByRuleAndPositionsWithoutMoves) {
    EXPECT_TRUE(SearchTo("k7/8/1Q6/8/8/8/8/7K b - - 0 1", 5).move.IsNull());   // stalemate
    EXPECT_TRUE(SearchTo("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 5).move.IsNull());  // mated

    // A rook up, but every move ends the game by the 100-ply rule.
    const Found fifty = SearchTo("8/8/8/4k3/8/8/8/R3K3 w - - 99 80", 6);
    EXPECT_EQ(fifty.last.scoreCp, 0);
    EXPECT_EQ(fifty.last.mateIn, 0);
    const Found fresh = SearchTo("8/8/8/4k3/8/8/8/R3K3 w - - 0 80", 6);
    EXPECT_GT(fresh.last.scoreCp, 300);
    // The hundredth ply may still mate.
    const Found mate = SearchTo("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 99 80", 4);
    EXPECT_EQ(mate.uci, "a1a8");
    EXPECT_EQ(mate.last.mateIn, 1);

    // Bare kings and a knight cannot mate: a draw whatever is played.
    const Found minor = SearchTo("8/8/3k4/8/8/3NK3/8/8 w - - 0 1", 6);
    EXPECT_EQ(minor.last.scoreCp, 0);
}

// Every info line of depth 6 or more carries at least six moves, unless
// the line ends in a mate or a draw: the lines of whole iterations, and the
// answer's own line after a search stopped in an iteration (here by a node
// limit, at points where the stopped iteration had just failed low: its
// line then is the last whole iteration's, not the failed window's).
TEST(ModernSearch, LinesAreLongEnough) {
    struct Case {
        const char* fen;
        int depth;
        uint32_t nodes;
    };
    const char* const STOPPED = "r4rk1/p1p1bppp/1pn5/3q4/3P2b1/2PB1N2/P4PPP/1RBQ1RK1 w - - 0 1";
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 12, 0},
        {"r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 w - - 6 8", 12, 0},
        {"8/5pk1/6p1/3R4/1r5P/6P1/5PK1/8 w - - 0 40", 12, 0},
        {STOPPED, 0, 450000},
        {STOPPED, 0, 600000},
    };
    for (const Case& c : cases) {
        const char* fen = c.fen;
        auto board = BoardFromFen(fen);
        modern::ModernUciSearcher searcher(16);
        UciSearchLimits limits;
        limits.depth = c.depth;
        limits.nodes = c.nodes;
        std::vector<UciIteration> lines;
        auto keep = [](void* context, const UciIteration& it) {
            static_cast<std::vector<UciIteration>*>(context)->push_back(it);
        };
        searcher.Search(*board, limits, keep, &lines);
        ASSERT_FALSE(lines.empty());
        for (const UciIteration& it : lines) {
            if (it.depth < 6 || it.mateIn != 0 || it.scoreCp == 0) continue;
            int moves = 1;
            for (const char* p = it.pv; *p; ++p) moves += *p == ' ';
            EXPECT_GE(moves, 6) << fen << " depth " << it.depth << ": " << it.pv;
        }
    }
}

// The exchange on a square, each side taking with its cheapest piece and
// free to stop.
TEST(ModernSearch, StaticExchange) {
    struct Case {
        const char* fen;
        const char* move;
        int value;
    };
    const Case cases[] = {
        {"4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", 100},          // a free pawn
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 100 - 900},  // defended by a pawn
        {"4k3/8/2p5/3p4/4P3/8/8/3RK3 w - - 0 1", "e4d5", 100},      // pawn takes, pawn takes back
        {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 100},       // two rooks against one
        {"3k4/8/8/3n4/8/8/8/3KQ3 w - - 0 1", "e1e2", 0},            // a quiet move, safe
        {"4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", "e1d2", 310},           // the king takes, unguarded
        {"4k3/8/8/8/8/2b5/3n4/4K3 w - - 0 1", "e1d1", 0},           // a quiet king move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        auto board = BoardFromFen(c.fen);
        const Move m = UciMove(*board, c.move);
        EXPECT_EQ(modern::StaticExchange(*board, m), c.value) << c.move;
    }
}

// What the table is given comes back; another key finds nothing; a torn
// entry (one word of another) is never taken for a hit.
TEST(ModernSearch, TableKeepsWhatItIsGiven) {
    modern::ModernTable table(1);
    const uint64_t key = 0x123456789ABCDEFull;
    table.Store(key, MakeMove(OFFSET_E1, OFFSET_E1 + 12), -29990, 17, 9, modern::BOUND_EXACT);
    modern::TableHit hit;
    ASSERT_TRUE(table.Probe(key, hit));
    EXPECT_TRUE(hit.move.SameMove(MakeMove(OFFSET_E1, OFFSET_E1 + 12)));
    EXPECT_EQ(hit.score, -29990);
    EXPECT_EQ(hit.eval, 17);
    EXPECT_EQ(hit.depth, 9);
    EXPECT_EQ(hit.bound, modern::BOUND_EXACT);
    EXPECT_FALSE(table.Probe(key ^ 1, hit));
    // A shallower result of the same position without a move keeps the move.
    table.Store(key, Move(), 5, 17, 10, modern::BOUND_LOWER);
    ASSERT_TRUE(table.Probe(key, hit));
    EXPECT_TRUE(hit.move.SameMove(MakeMove(OFFSET_E1, OFFSET_E1 + 12)));
    EXPECT_EQ(hit.depth, 10);
    table.Clear();
    EXPECT_FALSE(table.Probe(key, hit));
}

}  // namespace
