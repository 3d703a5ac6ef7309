// Sharing the tree file with other processes: every operation holds the
// file's lock, a short one goes without the tree when another holds it too
// long, a whole run waits for it and keeps it.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "board/filelock.h"
#include "tests/learn/treefixture.h"

namespace {

class TreeLock : public TreeTest {
protected:
    void TearDown() override {
        if (held >= 0) close(held);
        SetTreeLockWait(TREE_LOCK_WAIT_MS);
        TreeTest::TearDown();
    }
    // Takes the tree's lock as another process would: through an open of
    // its own.
    void HoldLock() {
        held = open(treePath.c_str(), O_RDWR);
        ASSERT_GE(held, 0);
        ASSERT_TRUE(LockFile(held, true, 0));
    }
    void LetGo() {
        close(held);
        held = -1;
    }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    int held = -1;
};

TEST_F(TreeLock, ShortOperationsWaitABoundedTimeThenGoWithoutTheTree) {
    ChessBoard game;
    ASSERT_TRUE(PlayMoves(game, "e2e4 e7e5"));
    {
        LearnTree tree;
        ASSERT_EQ(tree.RememberMove(game, Mv("g1f3"), 1000, 5000), 2);
    }
    const Bytes before = TreeBytes();
    HoldLock();
    SetTreeLockWait(60);
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    LearnTree tree;
    EXPECT_EQ(tree.RememberMove(game, Mv("b1c3"), 1000, 9000), 0);
    MoveList legal;
    game.GenMoves(legal, nullptr);
    Move move;
    EXPECT_FALSE(tree.ChooseExperienceMove(game, move, 100, legal));
    EXPECT_FALSE(tree.LearnFromGame(game, 1));
    const auto waited = std::chrono::steady_clock::now() - start;
    const std::string err = testing::internal::GetCapturedStderr();
    // Each waited its time (at least; a busy machine adds to it) and the
    // tree is as it was; the busy tree is said once.
    EXPECT_GE(waited, std::chrono::milliseconds(3 * 60));
    EXPECT_EQ(TreeBytes(), before);
    EXPECT_EQ(Count(err,
                    "is in use by another process; what this program learns while it is "
                    "held is not stored."),
              1u)
        << err;

    // Once the lock is free the next operation has the tree again, and
    // lets the lock go when it is done.
    LetGo();
    EXPECT_EQ(tree.RememberMove(game, Mv("b1c3"), 1000, 9000), 2);
    HoldLock();
    LetGo();
}

TEST_F(TreeLock, AWholeRunWaitsForTheHolderAndKeepsTheTreeToItself) {
    ChessBoard game;
    ASSERT_TRUE(PlayMoves(game, "d2d4"));
    {
        LearnTree tree;
        ASSERT_EQ(tree.RememberMove(game, Mv("d7d5"), 0, 0), 2);
    }
    HoldLock();
    std::thread letGo([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        LetGo();
    });
    testing::internal::CaptureStderr();
    LearnTree run;
    const bool heldInMemory = run.HoldInMemory(false);
    letGo.join();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(heldInMemory);
    EXPECT_EQ(Count(err, "' is in use by another process; waiting until it is done."), 1u) << err;

    // While the run holds the tree, a short operation of another goes
    // without it.
    SetTreeLockWait(20);
    testing::internal::CaptureStderr();
    {
        LearnTree other;
        EXPECT_EQ(other.RememberMove(game, Mv("g8f6"), 100, 10), 0);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.RememberMove(game, Mv("g8f6"), 100, 10), 2);
    run.CloseTreeFile();
    {
        LearnTree other;
        EXPECT_EQ(other.RememberMove(game, Mv("c7c5"), 100, 10), 2);
    }
}

// A lookup sees what another writer appended and linked since its last
// look: every operation reads the file afresh under the lock, never a copy
// of an earlier state.
TEST_F(TreeLock, ALookupSeesWhatAnotherWriterAddedMeanwhile) {
    ChessBoard game;
    ASSERT_TRUE(PlayMoves(game, "e2e4 e7e5"));
    MoveList legal;
    game.GenMoves(legal, nullptr);
    LearnTree reader;
    {
        LearnTree writer;
        ASSERT_EQ(writer.RememberMove(game, Mv("a2a3"), 0, 0), 2);
    }
    Move move;
    ASSERT_FALSE(reader.ChooseExperienceMove(game, move, 1000, legal));
    {
        // Another writer's search of ten seconds, appended and linked.
        LearnTree writer;
        ASSERT_EQ(writer.RememberMove(game, Mv("g1f3"), 1000, 5000), 2);
    }
    ASSERT_TRUE(reader.ChooseExperienceMove(game, move, 1000, legal));
    EXPECT_TRUE(move.SameMove(Mv("g1f3")));
}

}  // namespace
