// Playing from experience: the weighted choice among stored moves.

#include <gtest/gtest.h>

#include "board/random.h"
#include "tests/learn/treefixture.h"

namespace {

using Experience = TreeTest;

MoveList LegalMoves(ChessBoard& board) {
    MoveList legal;
    board.GenMoves(legal, nullptr);
    return legal;
}

// Asks for an experience move in the board's position; "" when none.
std::string Choose(ChessBoard& board, int minSearchTime, Score* score = nullptr) {
    LearnTree tree;
    Move move;
    if (!tree.ChooseExperienceMove(board, move, minSearchTime, LegalMoves(board))) return "";
    if (score) *score = move.score;
    std::string s;
    for (int o : {move.From(), int(move.dest)}) {
        s += char('a' + FileOf(o));
        s += char('1' + RankOf(o));
    }
    return s;
}

TEST_F(Experience, WeightsBySearchSecondsSplitTheDraw) {
    // e4 searched 10 s, d4 5 s: weights 10 and 5; draws 0..9 give e4.
    WriteRecords({Branch("e2e4", 1000, 0, -1, 1), Branch("d2d4", 500)});
    ChessBoard board;
    int e4 = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        SetChessRandomSeed(seed);
        const bool expectE4 = ChessRandom(15) < 10;
        SetChessRandomSeed(seed);
        const std::string move = Choose(board, 1000);
        EXPECT_EQ(move, expectE4 ? "e2e4" : "d2d4") << seed;
        e4 += move == "e2e4";
    }
    EXPECT_NEAR(e4 / 300.0, 2.0 / 3.0, 0.08);
    // A caller that searches longer than any stored search gets nothing.
    const Bytes before = TreeBytes();
    EXPECT_EQ(Choose(board, 1500), "");
    EXPECT_EQ(TreeBytes(), before);
}

TEST_F(Experience, GameResultsWeighForTheSideToMove) {
    // Root: e4 lost three games for White; d4 even. Replies to e4: e5 lost
    // three for Black, c5 even.
    WriteRecords({Branch("e2e4", 1000, -3, 2, 1), Branch("d2d4", 1000),
                  Branch("e7e5", 1000, -3, -1, 3), Branch("c7c5", 1000)});
    ChessBoard board;
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        SetChessRandomSeed(seed);
        EXPECT_EQ(Choose(board, 1000), "d2d4");  // 10 - 15 counts as 0
    }
    ChessBoard afterE4;
    ASSERT_TRUE(PlayMoves(afterE4, "e2e4"));
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        SetChessRandomSeed(seed);
        const bool expectE5 = ChessRandom(35) < 25;  // 10 + 15 against 10
        SetChessRandomSeed(seed);
        EXPECT_EQ(Choose(afterE4, 1000), expectE5 ? "e7e5" : "c7c5") << seed;
    }
}

TEST_F(Experience, ChosenMoveCarriesItsScoreAndCountsAUse) {
    WriteRecords({Branch("e2e4", 1000, 0, -1, 1, 33), Branch("d2d4", 0)});
    const Bytes before = TreeBytes();
    ChessBoard board;
    Score score = 0;
    EXPECT_EQ(Choose(board, 1000, &score), "e2e4");  // d4 weighs nothing
    EXPECT_EQ(score, 33);
    auto r = Records();
    EXPECT_EQ(r[0].useCount, 2);
    EXPECT_EQ(r[1].useCount, 1);
    r[0].useCount = 1;  // and nothing else changed
    WriteRecords(r);
    EXPECT_EQ(TreeBytes(), before);
}

TEST_F(Experience, NothingWhenTheTreeCannotAnswer) {
    struct Case {
        const char* name;
        std::vector<LearnBranch> tree;
        const char* game;
    } cases[] = {
        {"path not in the tree", {Branch("e2e4", 1000)}, "d2d4"},
        {"position without replies", {Branch("e2e4", 1000)}, "e2e4"},
        {"only unsearched moves", {Branch("e2e4"), Branch("d2d4")}, ""},
        {"stored move not legal here", {Branch("e2e5", 1000)}, ""},
        {"empty file", {}, ""},
    };
    for (const Case& c : cases) {
        WriteRecords(c.tree);
        const Bytes before = TreeBytes();
        ChessBoard board;
        ASSERT_TRUE(PlayMoves(board, c.game));
        EXPECT_EQ(Choose(board, 0), "") << c.name;
        EXPECT_EQ(TreeBytes(), before) << c.name;
    }
    std::filesystem::remove(treePath);
    ChessBoard board;
    EXPECT_EQ(Choose(board, 0), "");
    EXPECT_FALSE(TreeExists());
}

TEST_F(Experience, OnlyTheFirst128MovesOfAPositionCount) {
    // 128 one-second searches, then one of 50 s that lies beyond the cap.
    std::vector<LearnBranch> records;
    for (int i = 0; i < 129; ++i) records.push_back(Branch("a2a3", 100, 0, -1, i + 1));
    records.back().sibling = -1;
    records.back().searchTime = 5000;
    records.back().move = Mv("e2e4");
    WriteRecords(records);
    ChessBoard board;
    EXPECT_EQ(Choose(board, 200), "");
    SetChessRandomSeed(5);
    EXPECT_EQ(Choose(board, 100), "a2a3");
}

TEST_F(Experience, EveryWeightedMoveCanBeChosenWhenWeightsAreLarge) {
    // Weights of 32768 each: one 15-bit draw alone could never reach d4.
    WriteRecords({Branch("e2e4", 3276800, 0, -1, 1), Branch("d2d4", 3276800)});
    ChessBoard board;
    int d4 = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SetChessRandomSeed(seed);
        d4 += Choose(board, 0) == "d2d4";
    }
    EXPECT_GT(d4, 50);
    EXPECT_LT(d4, 150);
}

}  // namespace
