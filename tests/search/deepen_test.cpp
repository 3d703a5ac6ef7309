// The computer player's move choice: iterations, the top level, the bias,
// mate announcements, aborted iterations and the predicted reply.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <regex>

#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "search/clock.h"
#include "search/transtable.h"
#include "tests/search/fixture.h"

namespace {

constexpr char MIDDLEGAME[] =
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 4 5";

struct Deepen : ::testing::Test, PlayerFixture {
    void SetUp() override {
        computer->SetUseOpeningBook(false);
        computer->SetUseLearnTree(false);
    }
    Move Think(ChessBoard& board) {
        Move move;
        int time = 0;
        char before[120], after[120];
        board.WriteFen(before, sizeof before);
        const uint32_t hash = board.hashCode;
        const int plies = board.GetPlyCount();
        EXPECT_TRUE(computer->GetMove(board, move, time));
        board.WriteFen(after, sizeof after);
        EXPECT_STREQ(before, after) << "the board is left as it was";
        EXPECT_EQ(board.hashCode, hash);
        EXPECT_EQ(board.GetPlyCount(), plies);
        EXPECT_TRUE(board.IsConsistent());
        MoveList legal;
        board.GenMoves(legal, nullptr);
        EXPECT_TRUE(legal.ContainsMove(move)) << "a legal move";
        return move;
    }
    // The number of top-level iterations run: one top-level score trace each.
    int Iterations() const {
        return int(std::count_if(ui.scoreTrace.begin(), ui.scoreTrace.end(),
                                 [](const RecordingUI::ScoreAt& s) { return s.ply == 0; }));
    }
};

TEST_F(Deepen, FixedDepthRunsEveryIterationAndShowsProgressFromTheThird) {
    auto board = BoardFromFen(MIDDLEGAME);
    searcher->SetMaxDepth(3);
    Think(*board);
    EXPECT_EQ(Iterations(), 4);
    EXPECT_EQ(searcher->Level(), 4);
    EXPECT_EQ(searcher->LastCompletedLevel(), 3);
    ASSERT_FALSE(ui.currentMoveLevels.empty());
    for (int l : ui.currentMoveLevels) EXPECT_TRUE(l == 2 || l == 3);
    EXPECT_NE(std::find(ui.currentMoveLevels.begin(), ui.currentMoveLevels.end(), 2),
              ui.currentMoveLevels.end());
    ASSERT_FALSE(ui.bestSoFarLevels.empty());
    for (int l : ui.bestSoFarLevels) EXPECT_TRUE(l == 2 || l == 3);
    EXPECT_EQ(ui.paths.size(), ui.bestSoFarLevels.size());
    // The shown lines start with the top-level move and are legal.
    for (const BestPath& path : ui.paths) {
        ChessBoard copy = *board;
        for (int i = 0; i <= path.depth; ++i) {
            MoveList legal;
            copy.GenMoves(legal, nullptr);
            ASSERT_TRUE(legal.ContainsMove(path.m[i])) << "move " << i << " of the line";
            Move m = path.m[i];
            UnmoveInfo info;
            copy.MakeMoveForSide(m, info, true, true);
        }
    }
    // Every iteration searched every top-level move.
    MoveList legal;
    EXPECT_EQ(ui.rootTrace.size(), size_t(4 * board->GenMoves(legal, nullptr)));
    EXPECT_EQ(searcher->Clock().Polls(), 0) << "an untimed search never polls the clock";
    ASSERT_EQ(ui.stats.size(), 1u);
    EXPECT_EQ(ui.stats[0].depth, 5);
    EXPECT_EQ(ui.stats[0].visited, searcher->VisitedCount());
    EXPECT_EQ(ui.stats[0].evaluated, searcher->evaluatedCount);
    EXPECT_GT(ui.stats[0].generated, 0u);
}

TEST_F(Deepen, BiasZeroIsRepeatable) {
    auto board = BoardFromFen(MIDDLEGAME);
    uint32_t visited[2];
    std::string chosen[2];
    for (int run = 0; run < 2; ++run) {
        PlayerFixture fresh;
        fresh.computer->SetUseOpeningBook(false);
        fresh.searcher->SetSearchBias(0);
        fresh.searcher->SetMaxDepth(3);
        Move move;
        int time;
        fresh.computer->GetMove(*board, move, time);

        visited[run] = fresh.searcher->VisitedCount();
        chosen[run] = UciName(move, true);
        // With no bias the move is the first of the best.
        EXPECT_TRUE(move.SameMove(fresh.searcher->RootMoves().m[0]));
    }
    EXPECT_EQ(visited[0], visited[1]);
    EXPECT_EQ(chosen[0], chosen[1]);
}

TEST_F(Deepen, BiasPicksAmongTheMovesThatTieWithTheBest) {
    auto board = BoardFromFen(MIDDLEGAME);
    searcher->SetMaxDepth(2);
    Move move = Think(*board);
    int best = searcher->RootMoves().m[0].score;
    for (int i = 0; i < searcher->RootMoves().count; ++i)
        best = std::max(best, int(searcher->RootMoves().m[i].score));
    EXPECT_EQ(move.score, best);
    const Move* same = FindMove(searcher->RootMoves(), move);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->score, best);
}

TEST_F(Deepen, MateAnnouncementByScore) {
    // Mate in 1 (29990, the chosen move mates): no announcement; mate in 2
    // (29970): "Mate in 1"; and for Black the same with the signs turned.
    struct Case {
        const char* fen;
        int announced;  // 0: none
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 0},
        {"r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 0},
        {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 1},
        {"1r4k1/r7/8/8/8/8/8/7K b - - 0 1", 1},
    };
    for (const Case& c : cases) {
        PlayerFixture f;
        f.computer->SetUseOpeningBook(false);
        f.searcher->SetMaxDepth(3);
        auto board = BoardFromFen(c.fen);
        Move move;
        int time;
        f.computer->GetMove(*board, move, time);
        if (c.announced == 0) {
            EXPECT_TRUE(f.ui.mateIn.empty()) << c.fen;
        } else {
            ASSERT_EQ(f.ui.mateIn.size(), 1u) << c.fen;
            EXPECT_EQ(f.ui.mateIn[0], c.announced) << c.fen;
        }
        EXPECT_GE(std::abs(int(move.score)), 29000) << c.fen;
    }
}

TEST_F(Deepen, MateInTheFirstIterationEndsTheSearch) {
    auto board = BoardFromFen("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
    searcher->SetMaxDepth(5);
    Move move = Think(*board);
    EXPECT_EQ(UciName(move, true), "a1a8");
    EXPECT_EQ(move.score, 29990);
    EXPECT_EQ(Iterations(), 1);
}

// Scores of the top-level moves, in list order, at the end of iteration 1.
std::vector<Move> afterIterationOne;
void SnapshotIterationOne(void*, const Searcher& p, Move) {
    const MoveList& root = p.RootMoves();
    if (p.Level() == 1) afterIterationOne.assign(root.m, root.m + root.count);
}

TEST_F(Deepen, MovesLosingToMateAreNotSearchedAgain) {
    // Most rook moves up the b-file allow ...Ra1 mate.
    auto board = BoardFromFen("r5k1/5ppp/8/8/8/8/5PPP/1R4K1 w - - 0 1");
    searcher->SetMaxDepth(2);
    searcher->SetIterationHook(SnapshotIterationOne, nullptr);
    std::vector<Move> lastIteration;
    ui.onTraceMove = [&](int ply, const ChessBoard&, Move m) {
        if (ply == 0 && searcher->Level() == 2) lastIteration.push_back(m);
    };
    Think(*board);
    ASSERT_FALSE(afterIterationOne.empty());
    int skipped = 0;
    for (size_t i = 0; i < afterIterationOne.size(); ++i) {
        const Move m = afterIterationOne[i];
        const bool searched = std::any_of(lastIteration.begin(), lastIteration.end(),
                                          [&](Move t) { return t.SameMove(m); });
        const bool lost = m.score <= -29000;
        EXPECT_EQ(searched, i == 0 || !lost) << UciName(m, true) << " " << m.score;
        if (lost && i > 0) {
            ++skipped;
            const Move* now = FindMove(searcher->RootMoves(), m);
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(now->score, m.score) << "keeps its score";
        }
    }
    EXPECT_GT(skipped, 0);
}

TEST_F(Deepen, AbortedIterationKeepsTheScoresItCompleted) {
    for (int abortAt : {0, 2}) {
        PlayerFixture f;
        f.computer->SetUseOpeningBook(false);
        f.searcher->SetMaxDepth(3);
        f.searcher->SetSearchBias(0);
        auto board = BoardFromFen(MIDDLEGAME);
        std::map<std::string, int> afterFirst;
        std::vector<std::string> order;
        static std::map<std::string, int>* snapshot;
        static std::vector<std::string>* snapshotOrder;
        snapshot = &afterFirst;
        snapshotOrder = &order;
        f.searcher->SetIterationHook(
            [](void*, const Searcher& p, Move) {
                if (p.Level() != 1) return;
                snapshotOrder->clear();
                for (int i = 0; i < p.RootMoves().count; ++i) {
                    std::string name = UciName(p.RootMoves().m[i], true);
                    (*snapshot)[name] = p.RootMoves().m[i].score;
                    snapshotOrder->push_back(name);
                }
            },
            nullptr);
        int seen = 0;
        f.ui.onTraceMove = [&](int ply, const ChessBoard&, Move) {
            if (ply == 0 && f.searcher->Level() == 2 && seen++ == abortAt)
                f.searcher->RequestStop();
        };
        Move move;
        int time;
        f.computer->GetMove(*board, move, time);
        EXPECT_EQ(f.searcher->LastCompletedLevel(), 1);
        EXPECT_TRUE(f.searcher->SearchAborted());
        ASSERT_EQ(order.size(), size_t(f.searcher->RootMoves().count));
        for (int i = 0; i < f.searcher->RootMoves().count; ++i) {
            Move m = f.searcher->RootMoves().m[i];
            std::string name = UciName(m, true);
            int index = int(std::find(order.begin(), order.end(), name) - order.begin());
            if (abortAt == 0) {
                EXPECT_EQ(m.score, afterFirst[name]) << name;
            } else if (index >= abortAt) {
                EXPECT_EQ(m.score, -32000) << name << " at " << index;
            }
        }
        // The chosen move is one with a completed score.
        EXPECT_NE(move.score, -32000);
        // Nothing cut short by the stop went into the table.
        const TranspositionTable& searched = f.table;
        for (uint32_t i = 0; i < searched.Size(); ++i) {
            for (const TranspositionEntry* e : {&searched.WhiteSlot(i), &searched.BlackSlot(i)}) {
                if (e->hashCode != 0) {
                    ASSERT_LT(std::abs(int(e->move.score)), 31000);
                }
            }
        }
    }
}

TEST_F(Deepen, OverrunFinishesTheIterationAndRestoresTheTimeLimit) {
    auto board = BoardFromFen(MIDDLEGAME);
    searcher->SetTimeLimit(100000);
    searcher->SetExtendedSearch(true);
    bool forced = false;
    ui.onTraceMove = [&](int ply, const ChessBoard&, Move) {
        // In iteration 2, pretend the time is up and the best score has
        // fallen by far since iteration 1.
        if (ply == 0 && searcher->Level() == 2 && !forced) {
            forced = true;
            searcher->StartClock(ElapsedHundredths(), -100000);
            searcher->SetIterationScores(true, 20000, searcher->CurrentBestScore());
            // Polled as often as it takes the clock to be read, as the nodes
            // would poll it.
            const int polls = searcher->Clock().Interval();
            for (int i = 0; i < polls; ++i) searcher->TimeIsUp();
        }
    };
    Think(*board);
    EXPECT_TRUE(forced);
    ASSERT_EQ(ui.overtimes.size(), 1u);
    EXPECT_EQ(ui.overtimes[0].depth, 2);
    EXPECT_EQ(ui.overtimes[0].previous, 20000);
    EXPECT_EQ(searcher->LastCompletedLevel(), 2);
    EXPECT_FALSE(searcher->SearchAborted());
    EXPECT_TRUE(searcher->TimedSearch());
    EXPECT_EQ(searcher->MaxLevel(), 99);
    EXPECT_EQ(searcher->TimeLimit(), 100000);
    EXPECT_EQ(searcher->SavedTimeLimit(), 0);
}

TEST_F(Deepen, PredictedReplyStartsTheNextSearchDeeper) {
    auto board = BoardFromFen(MIDDLEGAME);
    searcher->SetMaxDepth(3);
    Move first = Think(*board);
    ASSERT_NE(searcher->ExpectedReplyHash(), 0u);
    BestPath line = searcher->FollowedLine();
    ASSERT_GE(line.depth, 2);
    ASSERT_TRUE(line.m[0].SameMove(first));

    for (Move m : {line.m[0], line.m[1]}) {
        UnmoveInfo info;
        board->MakeMoveForSide(m, info, true, true);
    }
    EXPECT_EQ(board->hashCode, searcher->ExpectedReplyHash());
    ui.scoreTrace.clear();
    ui.rootTrace.clear();
    Think(*board);
    EXPECT_EQ(Iterations(), 2) << "iterations 2 and 3 only";
    ASSERT_FALSE(ui.rootTrace.empty());
    EXPECT_TRUE(ui.rootTrace[0].SameMove(line.m[2])) << "the predicted line is searched first";
}

// The top-level moves of a move choice are scored as the last node of the
// search before left the ordering: at its ply, off the followed line, with
// the table's move of the last full-width node and the history as it stands
// before it is aged.
TEST_F(Deepen, TopLevelMovesAreScoredByThePickerTheLastSearchLeft) {
    auto board = BoardFromFen("r1bqkb1r/pp2pppp/2np1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 2 6");
    searcher->SetMaxDepth(4);
    searcher->SetSearchBias(0);
    Think(*board);
    const BestPath line = searcher->FollowedLine();
    ASSERT_GE(line.depth, 1);
    for (Move m : {line.m[0], line.m[1]}) {
        UnmoveInfo info;
        board->MakeMoveForSide(m, info, true, true);
    }
    MoveList expected, plain;
    MovePicker picker = searcher->RootPicker();
    board->GenMoves(expected, &picker);
    // The same history at ply 0 with no table move scores them otherwise.
    PickerInputs in;
    for (int i = 0; i < HISTORY_SIZE; ++i) {
        in.whiteHistory[size_t(i)] = searcher->History(true, i);
        in.blackHistory[size_t(i)] = searcher->History(false, i);
    }
    MovePicker fresh = in.Picker();
    board->GenMoves(plain, &fresh);
    int differ = 0;
    for (int i = 0; i < plain.count; ++i)
        differ += plain.m[i].score != expected.m[i].score || !plain.m[i].SameMove(expected.m[i]);
    ASSERT_GT(differ, 0) << "the fixture must tell the two pickers apart";

    searcher->BeginMoveChoice(*board);
    const MoveList& root = searcher->RootMoves();
    ASSERT_EQ(root.count, expected.count);
    for (int i = 0; i < root.count; ++i) {
        EXPECT_TRUE(root.m[i].SameMove(expected.m[i])) << i;
        EXPECT_EQ(root.m[i].score, expected.m[i].score) << i;
    }
}

// The predicted line's move goes to the front of the top-level moves as the
// line holds it, with the score the last search gave it: a search stopped
// before that move is done answers with that score, not an ordering score.
TEST_F(Deepen, ReusedLineMoveKeepsItsPredictedScore) {
    auto board = BoardFromFen(MIDDLEGAME);
    searcher->SetMaxDepth(3);
    searcher->SetSearchBias(0);
    Think(*board);
    const BestPath line = searcher->FollowedLine();
    ASSERT_GE(line.depth, 2);
    for (Move m : {line.m[0], line.m[1]}) {
        UnmoveInfo info;
        board->MakeMoveForSide(m, info, true, true);
    }
    // The top-level moves as the next move choice scores them.
    MoveList ordered;
    MovePicker picker = searcher->RootPicker();
    board->GenMoves(ordered, &picker);
    const Move* listed = FindMove(ordered, line.m[2]);
    ASSERT_NE(listed, nullptr);
    ASSERT_NE(listed->score, line.m[2].score) << "the fixture must tell the two scores apart";

    searcher->RequestStop();
    ui.rootTrace.clear();
    Move move = Think(*board);
    searcher->ClearStopRequest();
    EXPECT_TRUE(searcher->SearchAborted());
    ASSERT_EQ(ui.rootTrace.size(), 1u);
    EXPECT_TRUE(move.SameMove(line.m[2]));
    EXPECT_EQ(move.score, line.m[2].score);
    EXPECT_EQ(move.source, listed->source) << "the check mark is this position's";
}

TEST_F(Deepen, AnyOtherReplyStartsFromTheFirstIteration) {
    auto board = BoardFromFen(MIDDLEGAME);
    searcher->SetMaxDepth(3);
    Move first = Think(*board);
    BestPath line = searcher->FollowedLine();
    UnmoveInfo info;
    board->MakeMoveForSide(first, info, true, true);
    MoveList replies;
    board->GenMoves(replies, nullptr);
    Move other = replies.m[0].SameMove(line.m[1]) ? replies.m[1] : replies.m[0];
    board->MakeMoveForSide(other, info, true, true);
    ui.scoreTrace.clear();
    Think(*board);
    EXPECT_EQ(Iterations(), 4);
}

TEST_F(Deepen, ForcedMoveNeedsNoSearchAndPredictsNothing) {
    auto board = BoardFromFen(MIDDLEGAME);
    searcher->SetMaxDepth(2);
    Think(*board);
    ASSERT_NE(searcher->ExpectedReplyHash(), 0u);
    // Ageing of the history at every move choice.
    searcher->SetHistory(true, 5, 35);
    searcher->SetHistory(true, 6, 1);
    searcher->SetHistory(false, 7, 2800);

    auto forced = BoardFromFen("k7/8/8/8/8/8/1q6/K7 w - - 0 1");
    ui.stats.clear();
    ui.scoreTrace.clear();
    Move move = Think(*forced);
    EXPECT_EQ(UciName(move, true), "a1b2");
    ASSERT_EQ(ui.stats.size(), 1u);
    EXPECT_EQ(ui.stats[0].generated, 1u);
    EXPECT_EQ(ui.stats[0].visited, 0u);
    EXPECT_EQ(ui.stats[0].evaluated, 0u);
    EXPECT_EQ(Iterations(), 0);
    EXPECT_EQ(searcher->ExpectedReplyHash(), 0u)
        << "lines of the last search are not this position's";
    EXPECT_EQ(searcher->History(true, 5), 17);
    EXPECT_EQ(searcher->History(true, 6), 0);
    EXPECT_EQ(searcher->History(false, 7), 1400);
}

// A user interface that writes one letter per call, in call order: T/t
// thinking on/off, O a message, C current move, M and S a top-level trace of
// a move and of the score, B best move so far, P best line, R mate
// announcement, c chosen move, s statistics.
struct CallOrderUI : RecordingUI {
    std::string calls;
    void ComputerIsThinking(bool on) override { calls += on ? 'T' : 't'; }
    void ShowMessage(const char* text) override {
        calls += 'O';
        RecordingUI::ShowMessage(text);
    }
    void DisplayCurrentMove(const ChessBoard&, Move, int) override { calls += 'C'; }
    void DisplayBestMoveSoFar(const ChessBoard&, Move, int) override { calls += 'B'; }
    void DisplayBestPath(const ChessBoard&, const BestPath&) override { calls += 'P'; }
    void ReportMateIn(int) override { calls += 'R'; }
    void TraceSearchMove(int ply, const ChessBoard&, Move) override {
        if (ply == 0) calls += 'M';
    }
    void TraceSearchScore(int ply, const ChessBoard&, Score) override {
        if (ply == 0) calls += 'S';
    }
    void ReportChosenMove(const ChessBoard&, Move) override { calls += 'c'; }
    void ReportComputerStats(int, uint32_t, uint32_t, uint32_t, int, const uint32_t*,
                             const uint32_t*) override {
        calls += 's';
    }
};

TEST(DeepenCalls, UserInterfaceHearsOfTheMoveChoiceInOrder) {
    struct Case {
        const char* fen;
        int depth;
        bool book;
        const char* calls;
    };
    const Case cases[] = {
        // Iterations 0 and 1 trace only; from iteration 2 each top-level move
        // is shown before it is searched, and an improvement with its line.
        {MIDDLEGAME, 2, false, "T(M+S){2}CMBP(CM(BP)?)*Stcs"},
        // The mate in 2 is found in iteration 1 and announced after the search.
        {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 3, false, "T(M+S){2}Rtcs"},
        {"k7/8/8/8/8/8/1q6/K7 w - - 0 1", 2, true, "Ttcs"},  // the only legal move
        {nullptr, 2, true, "TOtcs"},                         // the game's start: a library move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen ? c.fen : "initial position");
        TranspositionTable table;
        CallOrderUI ui;
        ComputerChessPlayer player(ui, table);
        player.SetUseOpeningBook(c.book);
        player.SetUseLearnTree(false);
        player.SetMaxDepth(c.depth);
        auto board = c.fen ? BoardFromFen(c.fen) : std::make_unique<ChessBoard>();
        Move move;
        int time;
        player.GetMove(*board, move, time);
        EXPECT_TRUE(std::regex_match(ui.calls, std::regex(c.calls))) << ui.calls;
    }
}

TEST_F(Deepen, EvaluatorsForBareKings) {
    struct Case {
        const char* fen;
        bool endgame;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/3rK3 w - - 0 1", true},    // White bare against a rook
        {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1", true},    // Black bare against a queen
        {"4k3/8/8/8/8/8/8/3nK3 w - - 0 1", false},   // bare against a knight
        {"4k3/p7/8/8/8/8/8/3RK3 w - - 0 1", false},  // nobody bare
        {"4k3/8/8/8/8/8/8/1b1qK3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/P7/4K3 b - - 0 1", false},  // bare against a pawn
    };
    for (const Case& c : cases) {
        auto board = BoardFromFen(c.fen);
        searcher->PickEvaluators(*board);
        if (c.endgame) {
            EXPECT_EQ(searcher->WhiteEvaluator(), &EndgameEval) << c.fen;
            EXPECT_EQ(searcher->BlackEvaluator(), &EndgameEval) << c.fen;
        } else {
            EXPECT_EQ(searcher->WhiteEvaluator(), &EvaluateWhiteToMove) << c.fen;
            EXPECT_EQ(searcher->BlackEvaluator(), &EvaluateBlackToMove) << c.fen;
        }
    }
}

TEST_F(Deepen, SettingsAndTheirMessages) {
    // The settings print nothing; a refusal is the answer false.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(searcher->SetTimeLimit(5));
    EXPECT_TRUE(searcher->TimedSearch());
    EXPECT_EQ(searcher->TimeLimit(), 5);
    EXPECT_EQ(searcher->MaxLevel(), 99);
    EXPECT_TRUE(searcher->SetTimeLimit(1, 3));
    EXPECT_EQ(searcher->TimeLimit(), 1);
    EXPECT_EQ(searcher->MaxLevel(), 3);
    searcher->SetMaxDepth(2);
    for (int refused : {0, -100}) {
        EXPECT_FALSE(searcher->SetTimeLimit(refused)) << refused;
        EXPECT_FALSE(searcher->TimedSearch()) << refused;
        EXPECT_EQ(searcher->MaxLevel(), 2) << refused;
    }
    // A longer time than any reader of think times accepts is held at the
    // longest, whose hundredths still leave the clock room.
    searcher->SetTimeLimit(INT_MAX);
    EXPECT_EQ(searcher->TimeLimit(), MAX_TIME_LIMIT);

    EXPECT_TRUE(searcher->SetSearchBias(4));
    EXPECT_FALSE(searcher->SetSearchBias(-1));
    EXPECT_EQ(searcher->SearchBias(), 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    auto board = BoardFromFen(MIDDLEGAME);
    // A search stopped at once leaves its abort behind.
    auto abortOnce = [&] {
        searcher->RequestStop();
        Think(*board);
        searcher->ClearStopRequest();
        ASSERT_TRUE(searcher->SearchAborted());
    };
    abortOnce();
    searcher->SetMaxDepth(2);
    EXPECT_FALSE(searcher->TimedSearch());
    EXPECT_FALSE(searcher->SearchAborted());
    EXPECT_EQ(searcher->MaxLevel(), 2);

    // GetMove clears an abort left by the previous move.
    abortOnce();
    Think(*board);
    EXPECT_FALSE(searcher->SearchAborted());
    EXPECT_EQ(searcher->LastCompletedLevel(), 2);
}

TEST_F(Deepen, PlayersSearchOnlyInTheTableTheyAreHanded) {
    auto used = [](const TranspositionTable& t) {
        uint32_t n = 0;
        for (uint32_t i = 0; i < t.Size(); ++i)
            n += (t.WhiteSlot(i).hashCode != 0) + (t.BlackSlot(i).hashCode != 0);
        return n;
    };
    auto board = BoardFromFen(MIDDLEGAME);
    searcher->SetMaxDepth(2);
    Think(*board);
    const uint32_t filled = used(table);
    EXPECT_GT(filled, 0u);
    // Creating another player leaves this table as it was, and its searches
    // go into its own table only.
    PlayerFixture other;
    EXPECT_EQ(used(table), filled);
    other.computer->SetUseOpeningBook(false);
    other.searcher->SetMaxDepth(1);
    Move move;
    int time;
    auto second = BoardFromFen(MIDDLEGAME);
    other.computer->GetMove(*second, move, time);
    EXPECT_GT(used(other.table), 0u);
    EXPECT_EQ(used(table), filled);
}

}  // namespace
