// The modern search for analysis and for weaker play: several best lines,
// a root restricted to some moves, and the playing levels (fewer nodes, a
// choice among the best few that never gives a piece away).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/random.h"
#include "computer/modern/ucimodern.h"
#include "search/modern/strength.h"
#include "tests/search/fixture.h"

namespace {

struct Lines {
    std::vector<UciIteration> reports;
    std::string answer;
    uint64_t nodes = 0;
};

Lines Analyse(const std::string& fen, const UciSearchLimits& limits) {
    auto board = BoardFromFen(fen.c_str());
    modern::ModernUciSearcher searcher(4);
    Lines lines;
    auto keep = [](void* context, const UciIteration& it) {
        static_cast<Lines*>(context)->reports.push_back(it);
    };
    const Move m = searcher.Search(*board, limits, keep, &lines);
    lines.answer = m.IsNull() ? "" : UciName(m, board->WhiteToMove());
    lines.nodes = searcher.LastNodes();
    return lines;
}

std::string FirstMove(const UciIteration& it) {
    const std::string pv = it.pv;
    return pv.substr(0, pv.find(' '));
}

// The moves of a FEN's side to move as UCI text.
std::set<std::string> LegalMoves(const std::string& fen) {
    auto board = BoardFromFen(fen.c_str());
    MoveList legal;
    board->GenMoves(legal, nullptr);
    std::set<std::string> names;
    for (int i = 0; i < legal.count; ++i) names.insert(UciName(legal.m[i], board->WhiteToMove()));
    return names;
}

UciSearchLimits DepthLimits(int depth, int multiPv) {
    UciSearchLimits limits;
    limits.depth = depth;
    limits.multiPv = multiPv;
    return limits;
}

}  // namespace

// Each iteration shows its lines ranked 1 to N, best first, each headed by
// a different legal move; the answer is the first line's move and the last
// line is the answer's own. With fewer legal moves than lines asked for,
// each iteration shows one line per move.
TEST(ModernAnalysis, SeveralLinesBestFirst) {
    struct Case {
        const char* fen;
        int depth;
        int asked;
        int shown;          // lines per iteration
        const char* first;  // the best line's move, when there is one to expect
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 3, 3, nullptr},
        // A queen for nothing is the best line by far, whatever comes next.
        {"4k3/8/n7/3q4/8/8/1R1R4/4K3 w - - 0 1", 5, 4, 4, "d2d5"},
        {"4k3/1r1r4/8/8/3Q4/N7/8/4K3 b - - 0 1", 5, 2, 2, "d7d4"},
        // Fewer legal moves than lines: three, and one.
        {"k7/8/8/8/8/8/8/4K3 b - - 0 1", 4, 5, 3, nullptr},
        {"k7/8/8/8/8/8/8/1R2K3 b - - 0 1", 4, 8, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const std::set<std::string> legal = LegalMoves(c.fen);
        const Lines lines = Analyse(c.fen, DepthLimits(c.depth, c.asked));
        ASSERT_FALSE(lines.reports.empty());
        // The iterations' lines, then the answer's line.
        // Ranked whenever several lines are asked for.
        const bool ranked = c.asked > 1;
        size_t at = 0;
        for (int depth = 1; depth <= c.depth; ++depth) {
            std::set<std::string> heads;
            int previous = 1 << 30;
            for (int k = 1; k <= c.shown; ++k, ++at) {
                ASSERT_LT(at, lines.reports.size()) << "depth " << depth << " line " << k;
                const UciIteration& it = lines.reports[at];
                EXPECT_EQ(it.depth, depth);
                EXPECT_EQ(it.multiPv, ranked ? k : 0);
                EXPECT_FALSE(it.last);
                EXPECT_LE(it.scoreCp, previous) << "depth " << depth << " line " << k;
                previous = it.scoreCp;
                const std::string head = FirstMove(it);
                EXPECT_TRUE(legal.count(head)) << head;
                EXPECT_TRUE(heads.insert(head).second) << head << " heads two lines";
            }
        }
        const UciIteration& best = lines.reports[at - size_t(c.shown)];
        EXPECT_EQ(lines.answer, FirstMove(best));
        if (c.first) {
            EXPECT_EQ(lines.answer, c.first);
            if (c.shown > 1) {
                EXPECT_GT(best.scoreCp, lines.reports[at - size_t(c.shown) + 1].scoreCp + 300)
                    << "the queen is worth more than what the next line wins";
            }
        }
        // Several lines shown: the answer's own line comes last.
        if (c.shown > 1) {
            ASSERT_EQ(lines.reports.size(), at + 1);
            EXPECT_TRUE(lines.reports.back().last);
            EXPECT_EQ(lines.reports.back().multiPv, 0);
            EXPECT_EQ(FirstMove(lines.reports.back()), lines.answer);
        }
    }
}

// The root holds only the moves given, even when a better one is left out;
// moves not legal in the position are no part of it; an empty list is no
// restriction.
TEST(ModernAnalysis, SearchMovesRestrictTheRoot) {
    const char* fen = "4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1";  // d2d5 wins the queen
    struct Case {
        std::vector<const char*> given;
        std::set<std::string> allowed;
    };
    const Case cases[] = {
        {{"e1f1", "e1f2"}, {"e1f1", "e1f2"}},
        {{"d2d3"}, {"d2d3"}},
        {{"d2d4", "e1e2", "e1d1"}, {"d2d4", "e1e2", "e1d1"}},
        {{}, {"d2d5"}},
    };
    auto board = BoardFromFen(fen);
    MoveList legal;
    board->GenMoves(legal, nullptr);
    for (const Case& c : cases) {
        UciSearchLimits limits = DepthLimits(6, 1);
        for (const char* text : c.given) {
            Move m;
            ASSERT_EQ(FindUciMove(legal, true, text, m), UciMoveStatus::OK) << text;
            limits.searchMoves.AddMove(m);
        }
        const Lines lines = Analyse(fen, limits);
        EXPECT_TRUE(c.allowed.count(lines.answer)) << lines.answer;
        for (const UciIteration& it : lines.reports)
            EXPECT_TRUE(c.allowed.count(FirstMove(it))) << it.pv;
    }
    // Several lines of a restricted root: never more lines than moves given.
    UciSearchLimits two = DepthLimits(4, 5);
    Move m;
    ASSERT_EQ(FindUciMove(legal, true, "e1f1", m), UciMoveStatus::OK);
    two.searchMoves.AddMove(m);
    ASSERT_EQ(FindUciMove(legal, true, "d2d4", m), UciMoveStatus::OK);
    two.searchMoves.AddMove(m);
    const Lines lines = Analyse(fen, two);
    for (const UciIteration& it : lines.reports) {
        EXPECT_LE(it.multiPv, 2);
        const std::string head = FirstMove(it);
        EXPECT_TRUE(head == "e1f1" || head == "d2d4") << head;
    }
}

// Weaker ratings think less and may settle for a worse move, never by much:
// the nodes grow with the rating, the spread and the largest loss shrink,
// and no level gives away as much as a minor piece.
TEST(ModernStrength, LevelsGrowWithTheRating) {
    modern::Strength before = modern::StrengthFor(modern::STRENGTH_MIN_ELO);
    EXPECT_EQ(modern::StrengthFor(100).nodes, before.nodes) << "held to the lowest rating";
    EXPECT_EQ(modern::StrengthFor(9999).nodes, modern::StrengthFor(modern::STRENGTH_MAX_ELO).nodes);
    for (int elo = modern::STRENGTH_MIN_ELO + 50; elo <= modern::STRENGTH_MAX_ELO; elo += 50) {
        SCOPED_TRACE(elo);
        const modern::Strength s = modern::StrengthFor(elo);
        EXPECT_GT(s.nodes, before.nodes);
        EXPECT_LE(s.spreadCp, before.spreadCp);
        EXPECT_LE(s.maxLossCp, before.maxLossCp);
        // Below a minor piece less a pawn: a piece left behind for a pawn's
        // sake is never chosen.
        EXPECT_LE(s.maxLossCp, 150);
        EXPECT_GE(s.lines, 2);
        EXPECT_LE(s.lines, modern::MAX_ROOT_CHOICES);
        before = s;
    }
}

// The choice among the best few: the best most often, a slightly worse move
// sometimes, a move beyond the largest loss or into a mate never; a mate
// found is always played.
TEST(ModernStrength, ChoosesAmongTheBestFewOnly) {
    using modern::RootChoice;
    auto choice = [](int score) {
        RootChoice c;
        c.score = score;
        return c;
    };
    const modern::Strength weak = modern::StrengthFor(modern::STRENGTH_MIN_ELO);
    const modern::Strength strong = modern::StrengthFor(modern::STRENGTH_MAX_ELO);
    const RootChoice spread[] = {choice(40), choice(25), choice(40 - weak.maxLossCp - 1),
                                 choice(-modern::MATE + 5)};
    const RootChoice mating[] = {choice(modern::MATE - 3), choice(modern::MATE - 5), choice(300)};
    SetChessRandomSeed(12345);
    int picked[4] = {};
    int strongWorse = 0;
    for (int i = 0; i < 2000; ++i) {
        ++picked[modern::ChooseAtStrength(spread, 4, weak)];
        strongWorse += modern::ChooseAtStrength(spread, 4, strong) != 0;
        EXPECT_EQ(modern::ChooseAtStrength(mating, 3, weak), 0);
    }
    EXPECT_GT(picked[0], picked[1]) << "the best move is chosen most often";
    EXPECT_GT(picked[1], 0) << "a weak player sometimes settles for a little less";
    EXPECT_EQ(picked[2], 0) << "beyond the largest loss";
    EXPECT_EQ(picked[3], 0) << "a move into a mate";
    EXPECT_LT(strongWorse, picked[1]) << "the strongest level settles less often";
    // One move to choose from, or full strength: the best.
    EXPECT_EQ(modern::ChooseAtStrength(spread, 1, weak), 0);
    EXPECT_EQ(modern::ChooseAtStrength(spread, 4, modern::Strength()), 0);
}

// A weak player searched for real: it stays within its nodes and, where any
// move but the recapture leaves a piece behind, always recaptures; in the
// opening it does not always play the same move.
TEST(ModernStrength, WeakPlayerRecapturesAndVaries) {
    const char* recapture = "r1bqkbnr/1ppp1ppp/p1B5/4p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 0 4";
    const char* open = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    const modern::Strength weak = modern::StrengthFor(modern::STRENGTH_MIN_ELO);
    UciSearchLimits limits;
    limits.elo = modern::STRENGTH_MIN_ELO;
    std::set<std::string> openingMoves;
    for (int i = 0; i < 12; ++i) {
        SetChessRandomSeed(uint32_t(1000 + 77 * i));
        for (const std::string& fen : {std::string(recapture), MirrorFen(recapture)}) {
            const Lines lines = Analyse(fen, limits);
            const bool white = fen != recapture;
            const std::set<std::string> takes = white ? std::set<std::string>{"d2c3", "b2c3"}
                                                      : std::set<std::string>{"d7c6", "b7c6"};
            EXPECT_TRUE(takes.count(lines.answer)) << fen << ": " << lines.answer;
            EXPECT_LE(lines.nodes, weak.nodes + weak.nodes / 10);
            ASSERT_FALSE(lines.reports.empty());
            EXPECT_EQ(FirstMove(lines.reports.back()), lines.answer) << "the answer's line last";
        }
        openingMoves.insert(Analyse(open, limits).answer);
    }
    EXPECT_GT(openingMoves.size(), 1u) << "a weak player varies its moves";
}
