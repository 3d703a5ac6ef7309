// Damaged and hostile tree files: every operation says once that the file is
// damaged, changes nothing, and the program goes on.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "learn/trainer.h"
#include "tests/learn/fakes.h"
#include "tests/learn/treefixture.h"

namespace {

Bytes Encode(const std::vector<LearnBranch>& records) {
    Bytes bytes;
    for (const LearnBranch& r : records) {
        uint8_t one[LEARN_BRANCH_FILE_SIZE];
        EncodeBranch(r, one);
        bytes.insert(bytes.end(), one, one + LEARN_BRANCH_FILE_SIZE);
    }
    return bytes;
}

Bytes RandomBytes(size_t length, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(length);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
}

struct Hostile {
    const char* name;
    Bytes bytes;
    const char* game;  // a game whose path runs into the damage
};

std::vector<Hostile> HostileFiles() {
    const Bytes sound = Encode({Branch("e2e4", 0, 0, 2, 1), Branch("d2d4"), Branch("e7e5")});
    // Knights out and back make a path whose records a child link can lead
    // back to; the unreachable filler keeps the file longer than the loop.
    std::vector<LearnBranch> knightLoop = {Branch("e2e4", 0, 0, 1), Branch("g8f6", 0, 0, 2),
                                           Branch("g1f3", 0, 0, 3), Branch("f6g8", 0, 0, 4),
                                           Branch("f3g1", 0, 0, 1)};
    for (int i = 0; i < 30; ++i) knightLoop.push_back(Branch("a2a3"));
    return {
        {"truncated", Bytes(sound.begin(), sound.end() - 10), "e2e4 e7e5"},
        {"37 bytes", Bytes(37, 0), "e2e4"},
        {"random records", RandomBytes(36 * 20, 7), "e2e4 e7e5"},
        {"random odd length", RandomBytes(1001, 8), "e2e4 e7e5"},
        {"sibling cycle",
         Encode({Branch("e2e4", 0, 0, -1, 1), Branch("d2d4", 0, 0, -1, 2),
                 Branch("c2c4", 0, 0, -1, 1)}),
         "g1f3 g8f6"},
        {"child cycle", Encode(knightLoop), "e2e4 g8f6 g1f3 f6g8 f3g1 g8f6 g1f3 f6g8"},
        {"child past the end", Encode({Branch("e2e4", 0, 0, 9), Branch("d2d4")}), "e2e4 e7e5"},
        {"negative sibling", Encode({Branch("e2e4", 0, 0, -1, -5)}), "d2d4"},
        {"child to record 0", Encode({Branch("e2e4", 0, 0, 0)}), "e2e4 e7e5"},
        {"missing records", Bytes(sound.begin(), sound.end() - 36), "e2e4 e7e5"},
    };
}

using Operation = std::function<void(LearnTree&, ChessBoard&)>;

struct NamedOperation {
    const char* name;
    Operation run;
};

// A legal move of the side to move, for the operations that need one.
Move SomeMove(ChessBoard& board) {
    MoveList legal;
    board.GenMoves(legal, nullptr);
    return legal.m[legal.count - 1];
}

std::vector<NamedOperation> Operations() {
    return {
        {"RememberMove",
         [](LearnTree& tree, ChessBoard& board) {
             EXPECT_EQ(tree.RememberMove(board, SomeMove(board), 1000, 10), 0);
         }},
        {"LearnFromGame", [](LearnTree& tree, ChessBoard& board) { tree.LearnFromGame(board, 2); }},
        {"TrainTree",
         [](LearnTree& tree, ChessBoard&) {
             QuietUI ui;
             InstantPlayer white(ui), black(ui);
             ChessBoard initial;
             testing::internal::CaptureStdout();
             TrainTree(tree, white, black, initial, ui, 100);
             testing::internal::GetCapturedStdout();
             EXPECT_EQ(white.movesAsked + black.movesAsked, 0);
         }},
    };
}

using DamagedTree = TreeTest;

TEST_F(DamagedTree, EveryOperationReportsOnceAndChangesNothing) {
    for (const Hostile& file : HostileFiles()) {
        for (const NamedOperation& op : Operations()) {
            WriteTree(file.bytes);
            ChessBoard board;
            ASSERT_TRUE(PlayMoves(board, file.game)) << file.name;
            LearnTree tree;
            testing::internal::CaptureStderr();
            op.run(tree, board);
            const std::string err = testing::internal::GetCapturedStderr();
            const auto first = err.find("damaged");
            EXPECT_NE(first, std::string::npos) << op.name << " on " << file.name;
            EXPECT_EQ(err.find("damaged", first + 1), std::string::npos)
                << op.name << " on " << file.name << ": " << err;
            EXPECT_NE(err.find(treePath), std::string::npos) << op.name << " on " << file.name;
            EXPECT_EQ(TreeBytes(), file.bytes) << op.name << " on " << file.name;
        }
    }
}

TEST_F(DamagedTree, TheNextOperationReportsAgain) {
    WriteTree(Bytes(37, 0));
    ChessBoard board;
    LearnTree tree;
    for (int i = 0; i < 2; ++i) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(tree.RememberMove(board, Mv("e2e4"), 100, 0), 0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("damaged"), std::string::npos);
    }
}

}  // namespace
