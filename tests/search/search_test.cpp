// The node search: mate and draw scores, cut-offs, the table, quiescence,
// repetitions along the line, history and the time test.
#include <gtest/gtest.h>

#include "search/clock.h"
#include "search/transtable.h"
#include "tests/search/fixture.h"

namespace {

// A leaf evaluator the tests control: a fixed score for every position.
Score fixedScore = 0;
Score FixedEval(EvalCounter& counter, ChessBoard&, int, Score, Score) {
    ++counter.evaluatedCount;
    return fixedScore;
}

struct Search : ::testing::Test, PlayerFixture {
    void SetUp() override {
        searcher->SetEvaluators(FixedEval, FixedEval);
        fixedScore = 0;
    }
    void UseRealEvaluators(const ChessBoard& board) { searcher->PickEvaluators(board); }
};

TEST_F(Search, MatedSideScoresByPly) {
    auto whiteMated = BoardFromFen("k7/8/8/8/8/8/5PPP/r5K1 w - - 0 1");
    searcher->SetIteration(5);
    EXPECT_EQ(searcher->SearchWhite(*whiteMated, 3, -31000, 31000, false), -29970);
    ASSERT_FALSE(ui.scoreTrace.empty());
    EXPECT_EQ(ui.scoreTrace.back().ply, 3);
    EXPECT_EQ(ui.scoreTrace.back().score, -29970);

    auto blackMated = BoardFromFen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    EXPECT_EQ(searcher->SearchBlack(*blackMated, 1, -31000, 31000, false), 29990);

    auto stalemate = BoardFromFen("k7/8/1Q6/8/8/8/8/7K b - - 0 1");
    fixedScore = 500;
    EXPECT_EQ(searcher->SearchBlack(*stalemate, 2, -31000, 31000, false), 0);
    EXPECT_EQ(ui.scoreTrace.back().ply, 2);
    EXPECT_EQ(ui.scoreTrace.back().score, 0);
}

// White (king and pawn) against a bare Black king: no Black reply ever
// captures or checks, so every child returns the evaluator's score.
constexpr char QUIET[] = "7k/8/8/8/8/8/P7/K7 w - - 0 1";
constexpr char QUIET_BLACK[] = "k7/p7/8/8/8/8/8/7K b - - 0 1";

TEST_F(Search, CutOffNeedsScoreBeyondTheWindowByTheBias) {
    struct Case {
        const char* fen;
        int bias, childScore;
        bool cut;
    };
    // White's window is (-100, 50), Black's (-50, 100).
    const Case cases[] = {
        {QUIET, 1, 50, false},       {QUIET, 1, 51, true},        {QUIET, 0, 50, true},
        {QUIET, 3, 52, false},       {QUIET, 3, 53, true},        {QUIET_BLACK, 1, -50, false},
        {QUIET_BLACK, 1, -51, true}, {QUIET_BLACK, 0, -50, true},
    };
    for (const Case& c : cases) {
        auto board = BoardFromFen(c.fen);
        MoveList legal;
        const int n = board->GenMoves(legal, nullptr);
        ASSERT_GT(n, 2);
        fixedScore = Score(c.childScore);
        searcher->ClearCounts();
        searcher->SetSearchBias(Score(c.bias));
        searcher->SetIteration(1);
        table.Clear();
        Score result = board->WhiteToMove() ? searcher->SearchWhite(*board, 1, -100, 50, false)
                                            : searcher->SearchBlack(*board, 1, -50, 100, false);
        EXPECT_EQ(result, c.childScore);
        EXPECT_EQ(searcher->VisitedAtPly(1), c.cut ? 1u : uint32_t(n))
            << c.fen << " bias " << c.bias << " child " << c.childScore;
    }
}

struct TableCutOff : Search {
    // Stores a result for the position (White to move) as a node at ply 1
    // of an iteration at the given level would.
    void Store(ChessBoard& board, int level, Move move, int score, int alpha, int beta) {
        move.score = Score(score);
        table.StoreWhite(board, level, 1, move, Score(alpha), Score(beta));
    }
    // Searches the node at ply 1 of a level-1 iteration; true if it was
    // answered from the table (no move searched).
    bool AnsweredFromTable(ChessBoard& board, int alpha, int beta, Score& result, int ply = 1,
                           int level = 1) {
        searcher->ClearCounts();
        searcher->SetIteration(level);
        result = searcher->SearchWhite(board, ply, Score(alpha), Score(beta), false);
        return searcher->VisitedAtPly(ply) == 0;
    }
};

TEST_F(TableCutOff, UsedOnlyWhenDeepEnoughLegalAndAnswering) {
    auto board = BoardFromFen(QUIET);
    Move legal = UciMove(*board, "a2a3");
    Move illegal = MakeMove(OffsetOf(0, 1), OffsetOf(1, 2));  // a2-b3: no capture there
    fixedScore = 7;
    Score result;

    table.Clear();
    Store(*board, 1, legal, 77, -31000, 31000);
    EXPECT_TRUE(AnsweredFromTable(*board, -100, 100, result));
    EXPECT_EQ(result, 77);
    EXPECT_EQ(ui.scoreTrace.back().score, 77);

    // The stored move is not legal here: searched, but the move is still
    // the table move for the ordering.
    table.Clear();
    Store(*board, 1, illegal, 77, -31000, 31000);
    EXPECT_FALSE(AnsweredFromTable(*board, -100, 100, result));
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(searcher->LastTableMove().SameMove(illegal));

    // Not deep enough: stored with nothing left below, needed 1.
    table.Clear();
    Store(*board, 1, legal, 77, -31000, 31000);
    EXPECT_FALSE(AnsweredFromTable(*board, -100, 100, result, 1, 2));
    EXPECT_TRUE(AnsweredFromTable(*board, -100, 100, result, 2, 2)) << "one ply further down";

    // An inexact result answers only a window inside its own.
    table.Clear();
    Store(*board, 1, legal, 150, -31000, 100);
    EXPECT_TRUE(AnsweredFromTable(*board, -50, 50, result));
    EXPECT_EQ(result, 150);
    EXPECT_FALSE(AnsweredFromTable(*board, -50, 200, result));

    // A mate score moves with the ply: stored at ply 1, found at ply 3.
    table.Clear();
    Store(*board, 3, legal, 29950, -31000, 31000);
    EXPECT_TRUE(AnsweredFromTable(*board, -100, 100, result, 3));
    EXPECT_EQ(result, 29930);
}

TEST_F(TableCutOff, NotUsedInAPositionThatOccurredTwice) {
    ChessBoard twice;
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) PlayMove(twice, m);
    ChessBoard once;
    ASSERT_EQ(twice.hashCode, once.hashCode);
    fixedScore = 3;
    Score result;
    table.Clear();
    Store(once, 1, UciMove(once, "e2e4"), 55, -31000, 31000);
    EXPECT_TRUE(AnsweredFromTable(once, -100, 100, result));
    EXPECT_FALSE(AnsweredFromTable(twice, -100, 100, result));
    EXPECT_EQ(result, 3);
}

TEST_F(Search, NodeStoresItsBestMoveAndRaisesItsHistory) {
    auto board = BoardFromFen(QUIET);
    for (int i = 0; i < HISTORY_SIZE; ++i) searcher->SetHistory(true, i, 2799);
    table.Clear();
    searcher->SetIteration(1);
    fixedScore = 5;
    searcher->SearchWhite(*board, 1, -100, 100, false);
    const TranspositionEntry* entry = table.LookupWhite(*board);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->move.score, 5);
    EXPECT_EQ(entry->alpha, 5) << "alpha as raised by the loop";
    EXPECT_EQ(entry->beta, 100);
    EXPECT_EQ(entry->depth, 0);
    EXPECT_EQ(entry->ply, 1);
    const int best = WhiteSquarePairIndex(entry->move);
    for (int i = 0; i < HISTORY_SIZE; ++i)
        ASSERT_EQ(searcher->History(true, i), i == best ? 2834 : 2799) << i;

    for (int i = 0; i < HISTORY_SIZE; ++i) searcher->SetHistory(true, i, 2800);
    searcher->SearchWhite(*board, 1, -100, 100, false);
    for (int i = 0; i < HISTORY_SIZE; ++i) ASSERT_EQ(searcher->History(true, i), 2800);

    // Black stores alpha as received and beta as lowered.
    auto black = BoardFromFen(QUIET_BLACK);
    fixedScore = -5;
    searcher->SearchBlack(*black, 1, -100, 100, false);
    entry = table.LookupBlack(*black);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->alpha, -100);
    EXPECT_EQ(entry->beta, -5);
}

TEST_F(Search, RepetitionAlongTheLine) {
    // The start position again, for the second time in the game.
    ChessBoard repeated;
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) PlayMove(repeated, m);
    ChessBoard fresh;
    searcher->PickEvaluators(fresh);
    struct Case {
        ChessBoard* board;
        int ply;
        bool drawn;
    };
    const Case cases[] = {
        {&repeated, 4, true},   // same position as ply 0, confirmed by the count
        {&fresh, 4, false},     // same hash, but the count says 1: a collision
        {&repeated, 2, false},  // two plies back is never compared
    };
    for (const Case& c : cases) {
        // A longer line left at this ply by an earlier node, in a line
        // with no repetition; it leaves nothing in the table.
        table.Clear();
        searcher->SetIteration(c.ply + 2);
        searcher->SetLineHash(0, 12345);
        searcher->SetLineHash(2, 12345);
        searcher->SearchWhite(*c.board, c.ply, -31000, 31000, false);
        ASSERT_GT(searcher->LineAt(c.ply).depth, c.ply);
        table.Clear();
        searcher->SetIteration(5);
        searcher->SetLineHash(0, c.board->hashCode);
        searcher->SetLineHash(2, 12345);
        searcher->ClearCounts();
        ui.scoreTrace.clear();
        Score s = searcher->SearchWhite(*c.board, c.ply, -31000, 31000, false);
        if (c.drawn) {
            EXPECT_EQ(s, 0);
            EXPECT_EQ(searcher->VisitedCount(), 0u);
            EXPECT_TRUE(ui.scoreTrace.empty()) << "no trace call";
            EXPECT_EQ(searcher->LineAt(c.ply).depth, c.ply - 1) << "the line ends here";
        } else {
            EXPECT_GT(searcher->VisitedCount(), 0u) << c.ply;
        }
    }
}

TEST_F(Search, StandPatCut) {
    // White can capture on d5, Black on e4.
    searcher->SetIteration(0);
    struct Case {
        bool white;
        int eval;
        bool standsPat;
    };
    const Case cases[] = {
        {true, 51, true}, {true, 50, false}, {false, -51, true}, {false, -50, false}};
    for (const Case& c : cases) {
        auto b = c.white ? BoardFromFen("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1")
                         : BoardFromFen("4k3/8/8/3p4/4P3/8/8/4K3 b - - 0 1");
        fixedScore = Score(c.eval);
        searcher->ClearCounts();
        Score s = c.white ? searcher->QuiesceWhite(*b, 3, -50, 50, false)
                          : searcher->QuiesceBlack(*b, 3, -50, 50, false);
        EXPECT_EQ(s, c.eval);
        EXPECT_EQ(searcher->GeneratedCount() == 0, c.standsPat) << c.eval;
        if (c.standsPat) {
            EXPECT_EQ(searcher->evaluatedCount, 1u);
        }
    }
    // No captures at all: the evaluator's score.
    auto quiet = BoardFromFen(QUIET);
    fixedScore = 12;
    EXPECT_EQ(searcher->QuiesceWhite(*quiet, 3, -50, 50, false), 12);
}

TEST_F(Search, QuietChecksOnlyRightAfterTheFullWidthPlies) {
    auto board = BoardFromFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    searcher->SetIteration(2);
    fixedScore = 0;
    for (int ply : {3, 4}) {
        searcher->ClearCounts();
        searcher->QuiesceWhite(*board, ply, -50, 50, false);
        if (ply == 3) {
            EXPECT_GT(searcher->VisitedAtPly(3), 0u);  // Ra8+ (and only checks)
            EXPECT_GT(searcher->VisitedAtPly(4), 0u);  // Black in check: all replies
        } else {
            EXPECT_EQ(searcher->VisitedAtPly(4), 0u);
        }
    }
}

TEST_F(Search, CheckingCaptureInQuiescenceFindsTheMate) {
    // Beyond the check ply only captures are tried; Rxa8 takes with check,
    // and the full-width node for Black finds no reply: mated at ply 4.
    auto board = BoardFromFen("r5k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    searcher->SetIteration(0);
    fixedScore = 0;
    EXPECT_EQ(searcher->QuiesceWhite(*board, 3, -31000, 31000, false), 29960);
    auto black = BoardFromFen(MirrorFen("r5k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1").c_str());
    EXPECT_EQ(searcher->QuiesceBlack(*black, 3, -31000, 31000, false), -29960);
}

// Polls the clock until it is read, as the nodes of a search would; the
// number of polls it took.
int PollsToARead(SearchClock& clock, SearchClock::Reading& reading) {
    int polls = 0;
    do {
        reading = clock.Poll();
        ++polls;
    } while (reading == SearchClock::Reading::NOT_READ);
    return polls;
}

TEST(SearchClock, ReadsEveryIntervalAndAdapts) {
    SearchClock clock;
    const int now = ElapsedHundredths();
    // Last read "later" than now: the clock has not moved since.
    clock.Start(now + 1000, now + 100000);
    SearchClock::Reading reading;
    EXPECT_EQ(PollsToARead(clock, reading), 100);
    EXPECT_EQ(reading, SearchClock::Reading::TIME_LEFT);
    EXPECT_EQ(clock.Interval(), 200);
    EXPECT_EQ(clock.Polls(), 0);

    // Read long ago: no change.
    clock.Start(now - 1000, now + 100000);
    EXPECT_EQ(PollsToARead(clock, reading), 200);
    EXPECT_EQ(reading, SearchClock::Reading::TIME_LEFT);
    EXPECT_EQ(clock.Interval(), 200);
    EXPECT_GE(clock.LastRead(), now);
}

TEST(SearchClock, TimeUpHalvesTheIntervalOnlyWhenReadLate) {
    struct Case {
        int sinceLastRead;
        int interval;
    };
    for (Case c : {Case{1000, 50}, Case{-1000, 100}}) {
        SearchClock clock;
        const int now = ElapsedHundredths();
        clock.Start(now - c.sinceLastRead, now - 5000);
        SearchClock::Reading reading;
        EXPECT_EQ(PollsToARead(clock, reading), 100);
        EXPECT_EQ(reading, SearchClock::Reading::TIME_UP);
        EXPECT_EQ(clock.Interval(), 100) << "the search decides";
        clock.Expire();
        EXPECT_EQ(clock.Interval(), c.interval);
    }
}

TEST_F(Search, TimeUpAbortsAndHalvesTheIntervalOnlyWhenReadLate) {
    struct Case {
        int sinceLastRead;
        int interval;
    };
    for (Case c : {Case{1000, 50}, Case{-1000, 100}}) {
        PlayerFixture f;
        Searcher& s = *f.searcher;
        s.SetTimeLimit(300);
        s.SetExtendedSearch(false);
        const int now = ElapsedHundredths();
        s.StartClock(now - c.sinceLastRead, now - 5000);
        for (int i = 1; i < 100; ++i) ASSERT_FALSE(s.TimeIsUp()) << "not read before poll 100";
        EXPECT_TRUE(s.TimeIsUp());
        EXPECT_TRUE(s.SearchAborted());
        EXPECT_EQ(s.Clock().Interval(), c.interval);
    }
    // Once aborted, every node returns its abort value at once.
    searcher->SetTimeLimit(300);
    searcher->StartClock(ElapsedHundredths() - 1000, ElapsedHundredths() - 5000);
    while (!searcher->TimeIsUp()) {
    }
    auto board = BoardFromFen(QUIET);
    searcher->ClearCounts();
    EXPECT_EQ(searcher->SearchWhite(*board, 1, -100, 100, false), -32000);
    EXPECT_EQ(searcher->QuiesceWhite(*board, 1, -100, 100, false), -32000);
    EXPECT_EQ(searcher->SearchBlack(*board, 1, -100, 100, false), 32000);
    EXPECT_EQ(searcher->QuiesceBlack(*board, 1, -100, 100, false), 32000);
    EXPECT_EQ(searcher->evaluatedCount, 0u);
}

TEST_F(Search, OverrunWhenTheBestScoreHasDropped) {
    struct Case {
        bool white;
        int previous, current;
        bool overrun;
    };
    const Case cases[] = {{true, 100, 69, true},
                          {true, 100, 70, false},
                          {false, -100, -69, true},
                          {false, -100, -70, false},
                          {true, 100, 200, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Searcher::Overruns(true, c.white, Score(c.previous), Score(c.current)),
                  c.overrun);
        EXPECT_FALSE(Searcher::Overruns(false, c.white, Score(c.previous), Score(c.current)))
            << "only an extended search overruns";

        PlayerFixture f;
        Searcher& s = *f.searcher;
        s.SetTimeLimit(300);
        s.SetExtendedSearch(true);
        s.SetIterationScores(c.white, Score(c.previous), Score(c.current));
        s.SetIteration(4);
        s.StartClock(ElapsedHundredths() - 1000, ElapsedHundredths() - 5000);
        for (int i = 1; i < s.Clock().Interval(); ++i) ASSERT_FALSE(s.TimeIsUp());
        EXPECT_EQ(s.TimeIsUp(), !c.overrun);
        // The user hears of the overrun once, when it starts.
        ASSERT_EQ(f.ui.overtimes.size(), c.overrun ? 1u : 0u);
        if (c.overrun) {
            EXPECT_EQ(f.ui.overtimes[0].depth, 4);
            EXPECT_EQ(f.ui.overtimes[0].previous, c.previous);
            EXPECT_EQ(f.ui.overtimes[0].current, c.current);
            EXPECT_FALSE(s.TimeIsUp());
            EXPECT_EQ(f.ui.overtimes.size(), 1u);
        }
        EXPECT_EQ(s.SearchAborted(), !c.overrun);
        EXPECT_EQ(s.TimedSearch(), !c.overrun);
        EXPECT_EQ(s.MaxLevel(), c.overrun ? 4 : 99);
        EXPECT_EQ(s.SavedTimeLimit(), c.overrun ? 300 : 0);
    }
}

TEST_F(Search, StopRequestEndsAnUntimedSearch) {
    searcher->SetMaxDepth(3);
    EXPECT_FALSE(searcher->TimeIsUp());
    searcher->RequestStop();
    EXPECT_TRUE(searcher->TimeIsUp());
    EXPECT_TRUE(searcher->SearchAborted());
    searcher->ClearStopRequest();
}

}  // namespace
