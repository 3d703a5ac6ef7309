// A tree held in memory by its only writer must leave exactly the file that
// the same operations leave on a tree read from the file each time, also when
// a write fails part-way (a full disk).

#include <gtest/gtest.h>

#include "board/random.h"
#include "tests/learn/treefixture.h"

namespace {

struct Answers {
    std::vector<int> values;
    bool operator==(const Answers&) const = default;
};

// Games that share openings and one that leaves the tree at once, the
// results of some of them, and searches that improve, repeat and add moves.
Answers RunSession(LearnTree& tree) {
    Answers answers;
    const char* games[] = {
        "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6",
        "e2e4 e7e5 g1f3 g8f6",
        "d2d4 d7d5 c2c4",
        "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
    };
    int winner = 0;
    for (const char* game : games) {
        ChessBoard board;
        EXPECT_TRUE(PlayMoves(board, game));
        answers.values.push_back(tree.AbsorbGame(board));
        answers.values.push_back(tree.LearnFromGame(board, winner));
        winner = (winner + 1) % 3;
        answers.values.push_back(tree.RememberMove(board, Mv("h2h3", 5), 300, 1000));
        answers.values.push_back(tree.RememberMove(board, Mv("h2h3", 7), 300, 2000));
    }
    ChessBoard start;
    answers.values.push_back(tree.RememberMove(start, Mv("g1f3"), 500, 0));
    MoveList legal;
    start.GenMoves(legal, nullptr);
    Move chosen;
    // The same draw in both runs.
    SetChessRandomSeed(7);
    answers.values.push_back(tree.ChooseExperienceMove(start, chosen, 500, legal));
    return answers;
}

using HeldTree = TreeTest;

TEST_F(HeldTree, LeavesTheSameFileAsTheFileItselfWhateverWriteFails) {
    // Enough writes for the whole session, so that every one of them fails
    // in some round, and the last rounds fail none.
    for (int limit = 0; limit <= 140; ++limit) {
        std::filesystem::remove(treePath);
        SetTreeWriteLimit(limit);
        Answers fromFile;
        {
            LearnTree tree;
            fromFile = RunSession(tree);
        }
        const Bytes expected = TreeBytes();

        std::filesystem::remove(treePath);
        SetTreeWriteLimit(-1);
        // The hold creates the file; the limit counts from the first record.
        LearnTree tree;
        ASSERT_TRUE(tree.HoldInMemory(true));
        ASSERT_TRUE(tree.HeldInMemory());
        SetTreeWriteLimit(limit);
        const Answers held = RunSession(tree);
        SetTreeWriteLimit(-1);
        tree.CloseTreeFile();
        EXPECT_EQ(held, fromFile) << "limit " << limit;
        EXPECT_EQ(TreeBytes(), expected) << "limit " << limit;
    }
    SetTreeWriteLimit(-1);
}

}  // namespace
