// Training with several searchers at once must leave the tree, the counters
// and the progress reports exactly as one searcher does, whatever order the
// searches finish in.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "learn/trainer.h"
#include "tests/learn/fakes.h"
#include "tests/learn/treefixture.h"

namespace {

// A searcher whose answer depends on the position alone, so that it does not
// matter which searcher gets which position. With slow, a search takes
// longer the earlier the position comes, so that later positions finish
// first.
class PositionPlayer : public ChessPlayer, public EvalCounter {
public:
    PositionPlayer(ChessUI& ui, bool isSlow) : ChessPlayer(ui), slow(isSlow) {}

    bool GetMove(ChessBoard& board, Move& move, int& thinkTime) override {
        MoveList legal;
        board.GenMoves(legal, nullptr);
        if (legal.count == 0) {
            ADD_FAILURE() << "a search of a position without moves";
            return false;
        }
        move = legal.m[board.hashCode % uint32_t(legal.count)];
        move.score = Score(board.hashCode % 200);
        evaluatedCount = 100u + uint32_t(board.GetPlyCount());
        thinkTime = 0;
        if (slow)
            std::this_thread::sleep_for(std::chrono::microseconds(300 * (board.hashCode % 7)));
        std::lock_guard<std::mutex> lock(threadsMutex);
        threads.insert(std::this_thread::get_id());
        return true;
    }

    bool slow;
    static std::mutex threadsMutex;
    static std::set<std::thread::id> threads;
};
std::mutex PositionPlayer::threadsMutex;
std::set<std::thread::id> PositionPlayer::threads;

struct Outcome {
    Bytes tree;
    std::vector<std::string> reports;  // the ">>> " lines, in order
    unsigned long finished = 0;
};

class TrainingJobs : public TreeTest {
protected:
    // A tree of a few games: shared openings, a branch already searched for
    // the limit, and positions without replies.
    void MakeTree() {
        std::filesystem::remove(treePath);
        LearnTree tree;
        for (const char* game : {"e2e4 e7e5 g1f3", "d2d4 d7d5", "e2e4 c7c5 g1f3 d7d6"}) {
            ChessBoard board;
            ASSERT_TRUE(PlayMoves(board, game));
            ASSERT_TRUE(tree.AbsorbGame(board));
        }
        ChessBoard board;
        ASSERT_TRUE(PlayMoves(board, "d2d4"));
        ASSERT_EQ(tree.RememberMove(board, Mv("g8f6"), LIMIT, 5000), 2);
    }

    Outcome Train(int searchers, bool slow) {
        MakeTree();
        QuietUI ui;
        std::vector<std::unique_ptr<PositionPlayer>> players;
        for (int i = 0; i < 2 * searchers; ++i)
            players.push_back(std::make_unique<PositionPlayer>(ui, slow));
        testing::internal::CaptureStdout();
        unsigned long finished = 0;
        {
            LearnTree tree;
            tree.verbose = true;
            if (searchers == 0) {
                PositionPlayer white(ui, slow), black(ui, slow);
                ChessBoard board;
                TrainTree(tree, white, black, board, ui, LIMIT);
            } else {
                std::vector<TrainerPlayers> pairs;
                for (int i = 0; i < searchers; ++i)
                    pairs.push_back(TrainerPlayers{*players[2 * i], *players[2 * i],
                                                   *players[2 * i + 1], *players[2 * i + 1]});
                TrainTreeWithJobs(tree, pairs, ui, LIMIT);
            }
            finished = tree.training.finished;
        }
        const std::string out = testing::internal::GetCapturedStdout();
        Outcome run;
        run.tree = TreeBytes();
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(">>> ", 0) == 0) run.reports.push_back(line);
        run.finished = finished;
        return run;
    }

    static constexpr int LIMIT = 300;
};

TEST_F(TrainingJobs, StoreWhatOneSearcherStoresInTheSameOrder) {
    const Outcome one = Train(0, false);
    // Every depth down to the last is trained: a search below each leaf.
    EXPECT_GT(one.finished, 90u);
    for (int searchers : {1, 2, 5}) {
        PositionPlayer::threads.clear();
        const Outcome many = Train(searchers, true);
        EXPECT_EQ(many.tree, one.tree) << searchers << " searchers";
        EXPECT_EQ(many.reports, one.reports) << searchers << " searchers";
        EXPECT_EQ(many.finished, one.finished) << searchers << " searchers";
        // The searches ran on threads of their own, never the writer's.
        EXPECT_EQ(PositionPlayer::threads.count(std::this_thread::get_id()), 0u);
        EXPECT_EQ(PositionPlayer::threads.size() > 1, searchers > 1) << searchers;
    }
}

TEST_F(TrainingJobs, AFailingWriteGoesAsWithOneSearcher) {
    testing::internal::CaptureStdout();
    for (int limit : {0, 1, 7, 40, 95}) {
        SetTreeWriteLimit(-1);
        MakeTree();
        // The limit counts from the start of training.
        SetTreeWriteLimit(limit);
        Outcome one;
        {
            QuietUI ui;
            PositionPlayer white(ui, false), black(ui, false);
            ChessBoard board;
            LearnTree tree;
            TrainTree(tree, white, black, board, ui, LIMIT);
            one.tree = TreeBytes();
            one.finished = tree.training.finished;
        }
        SetTreeWriteLimit(-1);
        MakeTree();
        SetTreeWriteLimit(limit);
        QuietUI ui;
        PositionPlayer a(ui, true), b(ui, true), c(ui, true), d(ui, true);
        LearnTree tree;
        TrainTreeWithJobs(tree, {TrainerPlayers{a, a, b, b}, TrainerPlayers{c, c, d, d}}, ui,
                          LIMIT);
        SetTreeWriteLimit(-1);
        EXPECT_EQ(TreeBytes(), one.tree) << "limit " << limit;
        EXPECT_EQ(tree.training.finished, one.finished) << "limit " << limit;
    }
    testing::internal::GetCapturedStdout();
}

// The position after a mate is drawn like every untrained position but never
// searched, by one searcher or by several, and nothing is stored below it.
TEST_F(TrainingJobs, AMatedPositionIsShownButNotSearched) {
    const std::string mate = "f2f3 e7e5 g2g4 d8h4";
    for (int searchers : {0, 2}) {
        std::filesystem::remove(treePath);
        {
            LearnTree tree;
            ChessBoard board;
            ASSERT_TRUE(PlayMoves(board, mate));
            ASSERT_TRUE(tree.AbsorbGame(board));
        }
        QuietUI ui;
        PositionPlayer a(ui, false), b(ui, false), c(ui, false), d(ui, false);
        LearnTree tree;
        testing::internal::CaptureStdout();
        if (searchers == 0) {
            ChessBoard board;
            TrainTree(tree, a, b, board, ui, LIMIT);
        } else {
            TrainTreeWithJobs(tree, {TrainerPlayers{a, a, b, b}, TrainerPlayers{c, c, d, d}}, ui,
                              LIMIT);
        }
        testing::internal::GetCapturedStdout();
        EXPECT_GT(tree.training.finished, 4u) << searchers;
        EXPECT_EQ(ui.boardsDrawn, int(tree.training.finished) + 1) << searchers;
        for (const std::string& path : Paths())
            EXPECT_NE(path.rfind(mate + " ", 0), 0u) << searchers << ": " << path;
    }
}

TEST_F(TrainingJobs, ADamagedTreeIsLeftAlone) {
    WriteRecords({Branch("e2e4", 0, 0, 9)});
    const Bytes before = TreeBytes();
    QuietUI ui;
    PositionPlayer a(ui, false), b(ui, false);
    LearnTree tree;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    TrainTreeWithJobs(tree, {TrainerPlayers{a, a, b, b}}, ui, LIMIT);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("damaged"), std::string::npos);
    EXPECT_EQ(TreeBytes(), before);
}

}  // namespace
