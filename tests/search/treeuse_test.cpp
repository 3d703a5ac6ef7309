// The learning tree inside the modern search: which stored move is played
// without a search, where the library gives way, what goes into the table,
// and what a search stores afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/modern/treeuse.h"
#include "computer/modern/ucimodern.h"
#include "search/modern/key.h"
#include "search/modern/table.h"
#include "tests/learn/treefixture.h"

namespace {

using namespace modern;

KnownMove Known(const char* move, int hundredths, int winBalance, int score = 0) {
    KnownMove k;
    k.move = Mv(move, score);
    k.searchTime = hundredths;
    k.winBalance = winBalance;
    return k;
}

PositionExperience Experience(const std::vector<KnownMove>& moves) {
    PositionExperience e;
    for (const KnownMove& k : moves) e.moves[e.count++] = k;
    e.paths = 1;
    return e;
}

TEST(TreeMoveToPlay, OnlyALongEnoughSearchWhoseGamesDoNotLose) {
    struct Case {
        const char* what;
        std::vector<KnownMove> moves;
        bool white;
        int budget;
        const char* played;  // nullptr: search
    };
    const Case cases[] = {
        {"four times the budget", {Known("e2e4", 120, 0)}, true, 30, "e2e4"},
        {"less than four times", {Known("e2e4", 119, 0)}, true, 30, nullptr},
        {"the longer of two", {Known("e2e4", 120, 0), Known("d2d4", 400, 0)}, true, 30, "d2d4"},
        // Results count a second a game, from the side to move's view.
        {"a won game outweighs a little time",
         {Known("e2e4", 200, 1), Known("d2d4", 250, 0)},
         true,
         30,
         "e2e4"},
        {"a lost game rules a move out",
         {Known("e2e4", 900, -1), Known("d2d4", 130, 0)},
         true,
         30,
         "d2d4"},
        {"every move loses: search", {Known("e2e4", 900, -1)}, true, 30, nullptr},
        // The balance counts from White's side: -1 is a win for Black.
        {"Black's win", {Known("e7e5", 900, -1), Known("d7d5", 900, 0)}, false, 30, "e7e5"},
        {"Black's loss", {Known("e7e5", 900, 1)}, false, 30, nullptr},
        {"a game move has no search", {Known("e2e4", 0, 5)}, true, 30, nullptr},
    };
    for (const Case& c : cases) {
        const PositionExperience e = Experience(c.moves);
        const KnownMove* chosen = TreeMoveToPlay(e, c.white, c.budget);
        if (c.played == nullptr) {
            EXPECT_EQ(chosen, nullptr) << c.what;
        } else {
            ASSERT_NE(chosen, nullptr) << c.what;
            EXPECT_TRUE(chosen->move.SameMove(Mv(c.played))) << c.what;
        }
    }
}

TEST(TreeRefutesBookMove, WhenItLosesAndASoundMoveIsKnown) {
    struct Case {
        std::vector<KnownMove> moves;
        bool refuted;
    };
    const Case cases[] = {
        {{Known("e2e4", 0, -2), Known("d2d4", 50, 0)}, true},
        {{Known("e2e4", 0, -2), Known("d2d4", 50, -1)}, false},  // no sound alternative
        {{Known("e2e4", 0, 0), Known("d2d4", 50, 3)}, false},    // the library's move is sound
        {{Known("d2d4", 50, 3)}, false},                         // the tree does not know it
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(TreeRefutesBookMove(Experience(cases[i].moves), true, Mv("e2e4")),
                  cases[i].refuted)
            << i;
}

class TreeInSearch : public TreeTest {
protected:
    static ChessBoard After(const std::string& moves) { return BoardAfter(moves); }
};

TEST_F(TreeInSearch, TheTableGetsTheStoredMovesAndBoundsWhereTheyWereLonger) {
    // 1.e4 searched for 2 s (+30 for White), 1...e5 below it for 1 s (-10).
    WriteRecords({Branch("e2e4", 200, 0, 1, -1, 30), Branch("e7e5", 100, 0, -1, -1, -10)});
    struct Case {
        int budget;
        Bound rootBound;
        Bound replyBound;
    };
    const Case cases[] = {
        {30, BOUND_LOWER, BOUND_LOWER},  // both at least twice the budget
        {60, BOUND_LOWER, BOUND_NONE},   // 1 s is less than twice 0.6 s
        {150, BOUND_NONE, BOUND_NONE},
    };
    for (const Case& c : cases) {
        ModernTable table(1);
        ModernShared shared;
        shared.table = &table;
        ModernSearcher searcher(shared, true);
        ChessBoard root;
        ChessBoard scratch;
        Move first;
        EXPECT_EQ(SeedTableFromTree(root, table, searcher, c.budget, scratch, first), 2);
        EXPECT_TRUE(first.SameMove(Mv("e2e4")));
        TableHit hit;
        ASSERT_TRUE(table.Probe(PositionKey(root), hit)) << c.budget;
        EXPECT_TRUE(hit.move.SameMove(Mv("e2e4")));
        EXPECT_EQ(hit.bound, c.rootBound) << c.budget;
        if (c.rootBound == BOUND_LOWER) {
            EXPECT_EQ(hit.score, 30);
            EXPECT_EQ(hit.depth, TREE_BOUND_DEPTH);
        }
        // Black's score, -10 for White, is +10 for Black to move.
        const ChessBoard reply = After("e2e4");
        ASSERT_TRUE(table.Probe(PositionKey(reply), hit)) << c.budget;
        EXPECT_TRUE(hit.move.SameMove(Mv("e7e5")));
        EXPECT_EQ(hit.bound, c.replyBound) << c.budget;
        if (c.replyBound == BOUND_LOWER) {
            EXPECT_EQ(hit.score, 10);
        }
        // The static evaluation stored is the position's own.
        searcher.SetRoot(reply);
        EXPECT_EQ(hit.eval, -searcher.RootEval());
    }
}

TEST_F(TreeInSearch, AGameMoveNeverSearchedIsSeededOnlyWhenItsGamesWin) {
    for (int balance : {0, 2}) {
        WriteRecords({Branch("e2e4", 0, balance)});
        ModernTable table(1);
        ModernShared shared;
        shared.table = &table;
        ModernSearcher searcher(shared, true);
        ChessBoard root, scratch;
        Move first;
        EXPECT_EQ(SeedTableFromTree(root, table, searcher, 30, scratch, first),
                  balance > 0 ? 1 : 0);
        EXPECT_EQ(first.IsNull(), balance == 0);
    }
}

TEST_F(TreeInSearch, AMoveWhoseGamesLoseIsNotSeeded) {
    WriteRecords({Branch("e2e4", 200, -3, -1, 1, 30), Branch("d2d4", 10, 0, -1, -1, 5)});
    ModernTable table(1);
    ModernShared shared;
    shared.table = &table;
    ModernSearcher searcher(shared, true);
    ChessBoard root, scratch;
    Move first;
    SeedTableFromTree(root, table, searcher, 30, scratch, first);
    EXPECT_TRUE(first.SameMove(Mv("d2d4")));
    TableHit hit;
    ASSERT_TRUE(table.Probe(PositionKey(root), hit));
    EXPECT_TRUE(hit.move.SameMove(Mv("d2d4")));
    EXPECT_EQ(hit.bound, BOUND_NONE);  // 0.1 s is no bound at a 0.3 s budget
}

struct Messages {
    static void Take(void* context, const char* text) {
        static_cast<std::vector<std::string>*>(context)->push_back(text);
    }
};

TEST_F(TreeInSearch, ATimedSearchPlaysFromTheTreeOrSearchesAndStoresItsEffort) {
    // After 1.e4 e5 2.Nf3 the tree holds 2...Nc6, searched 4 s.
    ChessBoard path = After("e2e4 e7e5 g1f3");
    {
        LearnTree tree;
        ASSERT_EQ(tree.RememberMove(path, Mv("b8c6", -15), 400, 0), 2);
    }
    ModernUciSearcher searcher(1);
    std::vector<std::string> said;
    searcher.SetMessageReport(Messages::Take, &said);
    UciSearchLimits limits;
    limits.useLearnTree = true;
    limits.moveTimeMs = 100;
    limits.optimumMs = 100;
    limits.fixedMoveTime = true;
    // Reached by another move order: 4 s is more than four times 0.1 s.
    ChessBoard transposed = After("g1f3 e7e5 e2e4");
    Move played = searcher.Search(transposed, limits, nullptr, nullptr);
    EXPECT_TRUE(played.SameMove(Mv("b8c6")));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "experience: move from the tree, searched 4.00 s, results +0");
    // The move played counts as one more use of its record, nothing else changes.
    int uses = 0, searchTime = 0;
    for (const LearnBranch& r : Records())
        if (r.move.SameMove(Mv("b8c6"))) {
            uses = r.useCount;
            searchTime = r.searchTime;
        }
    EXPECT_EQ(uses, 2);
    EXPECT_EQ(searchTime, 400);

    // With 1.5 s to think, the tree's 4 s is no longer worth a move: the
    // search runs, with the tree's positions in its table, and its own
    // effort is stored under the game's path.
    said.clear();
    limits.moveTimeMs = limits.optimumMs = 1500;
    limits.depth = 2;  // ends the search long before its time
    played = searcher.Search(transposed, limits, nullptr, nullptr);
    ASSERT_FALSE(played.IsNull());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "experience: 1 position from the tree in the table");
    const std::vector<std::string> paths = Paths();
    const std::string mine = "g1f3 e7e5 e2e4 ";
    bool stored = false;
    for (const LearnBranch& r : Records())
        if (r.nodesEvaluated > 0 && r.searchTime > 0 && r.searchTime < 400) stored = true;
    EXPECT_TRUE(stored);
    bool underOwnPath = false;
    for (const std::string& p : paths)
        if (p.rfind(mine, 0) == 0 && p.size() == mine.size() + 4) underOwnPath = true;
    EXPECT_TRUE(underOwnPath);

    // Without the tree asked for, nothing is said and nothing stored.
    said.clear();
    const size_t before = Records().size();
    limits.useLearnTree = false;
    ChessBoard other = After("d2d4");
    searcher.Search(other, limits, nullptr, nullptr);
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(Records().size(), before);
}

// A search that ran out of time leaves the next one its whole time: the
// time-out is not a stop asked for.
TEST(ModernUciStop, ATimeOutDoesNotEndTheNextSearch) {
    ModernUciSearcher searcher(1);
    ChessBoard board;
    UciSearchLimits timed;
    timed.moveTimeMs = timed.optimumMs = 20;
    timed.fixedMoveTime = true;
    searcher.Search(board, timed, nullptr, nullptr);
    UciSearchLimits deep;
    deep.depth = 4;
    searcher.Search(board, deep, nullptr, nullptr);
    EXPECT_EQ(searcher.LastDepth(), 4);
    // A stop asked for still ends the next search after its first iteration.
    searcher.Stop();
    searcher.Search(board, deep, nullptr, nullptr);
    EXPECT_LE(searcher.LastDepth(), 1);
    searcher.ForgetStop();
    searcher.Search(board, deep, nullptr, nullptr);
    EXPECT_EQ(searcher.LastDepth(), 4);
}

}  // namespace
