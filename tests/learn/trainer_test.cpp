// The tree trainer: its counts, its searches and every progress line.

#include "learn/trainer.h"

#include <gtest/gtest.h>

#include "board/notation.h"
#include "tests/learn/fakes.h"
#include "tests/learn/treefixture.h"

namespace {

class Trainer : public TreeTest {
protected:
    // Runs the trainer and returns what it printed.
    std::string Train(int timeLimit) {
        testing::internal::CaptureStdout();
        LearnTree tree;
        tree.verbose = verbose;
        TrainTree(tree, white, black, board, ui, timeLimit);
        training = tree.training;
        return testing::internal::GetCapturedStdout();
    }
    unsigned long Count(int target, int timeLimit) {
        LearnTree tree;
        EXPECT_TRUE(tree.OpenForOperation(false));
        LearnTree::Walk walk;
        return CountUntrained(tree, walk, 0, target, 0, timeLimit);
    }

    QuietUI ui;
    InstantPlayer white{ui}, black{ui};
    ChessBoard board;
    bool verbose = true;
    TrainerProgress training;  // the counters of the last run's tree
};

std::string DepthHeaders(int from) {
    std::string s;
    for (int d = from; d <= 30; ++d) s += "###  Examining depth " + std::to_string(d) + "\n";
    return s;
}

TEST_F(Trainer, WithoutAFileOnlyGreetsAndComplains) {
    EXPECT_EQ(Train(1000),
              "Entering tree trainer!\n\nCannot open training file '" + treePath + "'\n");
    EXPECT_FALSE(TreeExists());
}

TEST_F(Trainer, AnEmptyFileCountsNothingAndSearchesNothing) {
    WriteTree({});
    std::string zeros;
    for (int d = 0; d < 32; ++d) zeros += "0 ";
    EXPECT_EQ(Train(1000), "Entering tree trainer!\n\nNumber of nodes in tree = 0\n[ " + zeros +
                               "]\n\nStarting training...\n\n" + DepthHeaders(0));
    EXPECT_EQ(white.movesAsked + black.movesAsked, 0);
    EXPECT_EQ(ui.boardsDrawn, 0);
    EXPECT_TRUE(TreeBytes().empty());
}

TEST_F(Trainer, ATreeOfOneAbsorbedMoveIsDeepenedDepthByDepth) {
    WriteRecords({Branch("e2e4")});
    white.choose = [](const ChessBoard& b, Move& m) {
        if (b.GetPlyCount() == 0) m = Mv("e2e4", 25);
    };
    const std::string out = Train(1000);

    // Depth 0 (the initial position, e4 not yet searched) and depth 1 (after
    // e4, no reply) are untrained.
    std::string counts = "1 1 ";
    for (int d = 2; d < 32; ++d) counts += "0 ";
    const std::string progress =
        "\r###  depth=0 --- Remaining nodes at this depth: 1         "
        "(00:00:10)\n";
    const std::string head = "Entering tree trainer!\n\nNumber of nodes in tree = 1\n[ " + counts +
                             "]\n\nStarting training...\n\n###  Examining depth 0\n" + progress +
                             ">>> Best move = [";
    ASSERT_EQ(out.substr(0, head.size()), head);

    // The search of the initial position improved e4; every later depth
    // then holds one new position, whose search adds a branch.
    EXPECT_NE(out.find("]    score = 25\n>>> Just modified an existing branch.\n"
                       ">>> finished=1  branches=0  updates=1\n###  Examining depth 1\n"
                       "\r###  depth=1 --- Remaining nodes at this depth: 1         (00:00:10)\n"),
              std::string::npos);
    EXPECT_NE(out.find(">>> Just added a new branch!\n>>> finished=2  branches=1  updates=1\n"
                       "###  Examining depth 2\n"),
              std::string::npos);
    const std::string tail =
        ">>> Just added a new branch!\n>>> finished=31  branches=30  "
        "updates=1\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);

    EXPECT_EQ(white.movesAsked + black.movesAsked, 31);
    EXPECT_EQ(ui.boardsDrawn, 31);
    for (size_t i = 0; i < white.plyCounts.size(); ++i) EXPECT_EQ(white.plyCounts[i] % 2, 0);
    for (size_t i = 0; i < black.plyCounts.size(); ++i) EXPECT_EQ(black.plyCounts[i] % 2, 1);
    EXPECT_EQ(training.remainingAtDepth[31], 1u);

    // One line of 31 moves, each searched for the limit with the player's
    // evaluation count; the board is back where it started.
    const auto r = Records();
    ASSERT_EQ(r.size(), 31u);
    EXPECT_EQ(Paths().size(), 31u);
    EXPECT_EQ(r[0].searchTime, 1000);
    EXPECT_EQ(r[0].move.score, 25);
    EXPECT_EQ(r[0].useCount, 2);
    EXPECT_EQ(r[1].nodesEvaluated, 1000);  // Black's first search
    EXPECT_EQ(board.GetPlyCount(), 0);
    EXPECT_EQ(board.hashCode, ChessBoard().hashCode);

    // A second run at the same limit finds everything trained; the position
    // after the 31st move is counted but lies beyond the deepest depth.
    white.movesAsked = black.movesAsked = 0;
    const std::string again = Train(1000);
    // The counters belong to the run's tree: nothing of the first run's.
    EXPECT_EQ(training.finished, 0u);
    EXPECT_EQ(training.branches, 0u);
    std::string trained;
    for (int d = 0; d < 31; ++d) trained += "0 ";
    EXPECT_NE(again.find("[ " + trained + "1 ]"), std::string::npos);
    EXPECT_EQ(white.movesAsked + black.movesAsked, 0);
    EXPECT_EQ(Records().size(), 31u);
}

TEST_F(Trainer, APositionSearchedForTheLimitIsTrained) {
    WriteRecords({Branch("e2e4", 1000, 0, 2, 1), Branch("d2d4", 0), Branch("e7e5", 999)});
    struct Case {
        int target, timeLimit;
        unsigned long untrained;
    } cases[] = {
        {0, 1000, 0}, {0, 1001, 1},  // one root branch reaches the limit
        {1, 1000, 2},                // after e4 (e5 short of it) and after d4 (no reply)
        {1, 999, 1},  {2, 1000, 1},  // after e4 e5: no reply
        {3, 1000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Count(c.target, c.timeLimit), c.untrained)
            << "depth " << c.target << " limit " << c.timeLimit;
}

// The time of the positions left, shared out among the searchers working at
// once.
TEST_F(Trainer, TimeEstimateIsSharedOutAndShowsDaysOnlyFromADayOn) {
    struct Case {
        unsigned long positions;
        int timeLimit;
        int searchers;
        const char* text;
    } cases[] = {
        {3, 1000, 1, "(00:00:30)"},
        {9000, 1000, 1, "(1 day + 01:00:00)"},
        {20000, 1000, 1, "(2 days + 07:33:20)"},
        {0, 1000, 1, "(00:00:00)"},
        {8640, 1000, 1, "(1 day + 00:00:00)"},
        {7, 150, 1, "(00:00:10)"},  // 10.5 seconds, cut to 10
        {9000, 1000, 4, "(06:15:00)"},
        {3, 1000, 2, "(00:00:15)"},
        {20000, 1000, 8, "(06:56:40)"},
    };
    for (const Case& c : cases) {
        TrainerProgress progress;
        progress.remainingAtDepth[4] = c.positions;
        testing::internal::CaptureStdout();
        PrintTimeEstimate(progress, 4, c.timeLimit, c.searchers);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text)
            << c.positions << " positions, " << c.searchers << " searchers";
    }
}

TEST_F(Trainer, AMoveTheTreeCannotPlayStopsTheTraining) {
    // e2-e5 is no move of the initial position; only a damaged file has it.
    WriteRecords({Branch("e2e5", 1000, 0, 1), Branch("e7e5", 1000)});
    const Bytes before = TreeBytes();
    testing::internal::CaptureStderr();
    const std::string out = Train(1000);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("damaged"), std::string::npos);
    EXPECT_EQ(out.find("###  Examining depth 2"), std::string::npos);
    EXPECT_EQ(TreeBytes(), before);
    EXPECT_EQ(board.GetPlyCount(), 0);
}

TEST_F(Trainer, QuietWithoutVerboseOutput) {
    WriteRecords({Branch("e2e4", 1000)});
    verbose = false;
    const std::string out = Train(1000);
    EXPECT_EQ(out.find(">>>"), std::string::npos);
    EXPECT_EQ(out.find("depth="), std::string::npos);
    EXPECT_GT(white.movesAsked + black.movesAsked, 0);
}

}  // namespace
