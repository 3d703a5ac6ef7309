// The tree file's records and links, checked byte by byte.

#include <gtest/gtest.h>

#include "tests/learn/treefixture.h"

namespace {

// Checks how a branch record becomes 36 bytes and back, and how records in the file are linked
// into chains. The first two tests work in memory. The others put a file in place with WriteTree
// or WriteRecords, open it through a LearnTree and compare what Records or TreeBytes then finds. A
// move enters the tree in two steps: AppendBranch puts the record at the end and returns its
// index, then LinkBranch hangs that index under a parent, with -1 standing for the root chain.
TEST(TreeRecord, EncodesEveryFieldLittleEndianAtItsOffset) {
    LearnBranch b;
    // 0x80 | 52 is 180, the 0xB4 expected as the first byte; the score -2 is stored in two's
    // complement as FE FF.
    b.move = MakeMove(0x80 | 52, 76, -2);  // a move with the check bit, score -2
    b.searchTime = 0x01020304;
    b.winBalance = -3;
    b.child = 7;
    b.sibling = -1;
    b.nodesEvaluated = 0x7FFFFFFF;
    b.useCount = 258;
    // Not initialized, so the zeros expected in the eight reserved bytes have to be written by
    // EncodeBranch.
    uint8_t bytes[LEARN_BRANCH_FILE_SIZE];
    EncodeBranch(b, bytes);
    const uint8_t expected[LEARN_BRANCH_FILE_SIZE] = {
        0xB4, 76,   0xFE, 0xFF,              // move: source, dest, score
        0x04, 0x03, 0x02, 0x01,              // searchTime
        0xFD, 0xFF, 0xFF, 0xFF,              // winBalance
        7,    0,    0,    0,                 // child
        0xFF, 0xFF, 0xFF, 0xFF,              // sibling
        0xFF, 0xFF, 0xFF, 0x7F,              // nodesEvaluated
        2,    1,    0,    0,                 // useCount
        0,    0,    0,    0,    0, 0, 0, 0,  // reserved
    };
    EXPECT_EQ(Bytes(bytes, bytes + 36), Bytes(expected, expected + 36));

    LearnBranch back;
    DecodeBranch(bytes, back);
    EXPECT_EQ(back.move.source, b.move.source);
    EXPECT_EQ(back.move.dest, b.move.dest);
    EXPECT_EQ(back.move.score, -2);
    EXPECT_EQ(back.searchTime, b.searchTime);
    EXPECT_EQ(back.winBalance, -3);
    EXPECT_EQ(back.child, 7);
    EXPECT_EQ(back.sibling, -1);
    EXPECT_EQ(back.nodesEvaluated, b.nodesEvaluated);
    EXPECT_EQ(back.useCount, 258);
}

// The stored score is 55, so the second case differs in both ignored parts at once. The castling
// case shares the source square and must still differ by its destination code.
TEST(TreeRecord, MatchIgnoresCheckBitAndScoreOnly) {
    const LearnBranch stored = Branch("e2e4", 0, 0, -1, -1, 55);
    struct Case {
        Move move;
        bool matches;
    } cases[] = {
        {Mv("e2e4"), true},
        {MakeMove(0x80 | Square("e2"), Square("e4"), -300), true},
        {Mv("e2e3"), false},
        {Mv("d2e4"), false},
        {MakeMove(Square("e2"), CASTLE_KINGSIDE), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BranchMatches(stored, c.move), c.matches)
            << int(c.move.source) << "-" << int(c.move.dest);
}

using TreeFile = TreeTest;

// After the failed open the same object is used on: reading and writing report false and appending
// gives -1, the value that is no index.
TEST_F(TreeFile, OpenNeverCreatesTheFile) {
    LearnTree tree;
    EXPECT_FALSE(tree.OpenTreeFile());
    EXPECT_FALSE(TreeExists());
    LearnBranch b;
    EXPECT_FALSE(tree.ReadBranch(0, b));
    EXPECT_FALSE(tree.WriteBranch(0, b));
    EXPECT_EQ(tree.AppendBranch(b), -1);
}

TEST_F(TreeFile, FirstRecordOfAnEmptyFileIsTheWholeRootChain) {
    WriteTree({});
    LearnTree tree;
    ASSERT_TRUE(tree.OpenTreeFile());
    LearnBranch b;
    EXPECT_FALSE(tree.ReadBranch(0, b));
    LearnBranch a = Branch("e2e4");
    ASSERT_EQ(tree.AppendBranch(a), 0);
    const Bytes afterAppend = TreeBytes();
    ASSERT_EQ(afterAppend.size(), 36u);
    // Record 0 is itself the head of the root chain, so there is no other record whose link would
    // have to change.
    EXPECT_TRUE(tree.LinkBranch(-1, 0, a));
    EXPECT_EQ(TreeBytes(), afterAppend);  // nothing more written
    ASSERT_TRUE(tree.ReadBranch(0, b));
    EXPECT_TRUE(BranchMatches(b, Mv("e2e4")));
    EXPECT_EQ(b.sibling, -1);
    EXPECT_FALSE(tree.ReadBranch(1, b));
}

TEST_F(TreeFile, NewRootMovesBecomeSecondInTheRootChain) {
    WriteTree({});
    LearnTree tree;
    ASSERT_TRUE(tree.OpenTreeFile());
    for (const char* move : {"e2e4", "d2d4", "c2c4"}) {  // A, B, C
        LearnBranch b = Branch(move);
        const int32_t index = tree.AppendBranch(b);
        ASSERT_GE(index, 0);
        // The head stays at record 0, so a new root move goes in right behind it. After B the
        // chain is A, B; linking C sets C's sibling to 1 and A's to 2.
        ASSERT_TRUE(tree.LinkBranch(-1, index, b));
    }
    const auto r = Records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(BranchMatches(r[0], Mv("e2e4")));
    EXPECT_TRUE(BranchMatches(r[1], Mv("d2d4")));
    EXPECT_TRUE(BranchMatches(r[2], Mv("c2c4")));
    // Chain A, C, B.
    EXPECT_EQ(r[0].sibling, 2);
    EXPECT_EQ(r[2].sibling, 1);
    EXPECT_EQ(r[1].sibling, -1);
    for (const LearnBranch& b : r) EXPECT_EQ(b.child, -1);
}

TEST_F(TreeFile, NewRepliesBecomeFirstInTheirParentsChain) {
    WriteRecords({Branch("e2e4")});
    LearnTree tree;
    ASSERT_TRUE(tree.OpenTreeFile());
    for (const char* move : {"e7e5", "c7c5"}) {  // X, Y
        LearnBranch b = Branch(move);
        const int32_t index = tree.AppendBranch(b);
        ASSERT_GE(index, 0);
        // The parent's child link names the newest reply: X makes it 1, then Y takes 1 as its
        // sibling and the link becomes 2.
        ASSERT_TRUE(tree.LinkBranch(0, index, b));
    }
    const auto r = Records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].child, 2);  // A -> Y
    EXPECT_EQ(r[0].sibling, -1);
    EXPECT_EQ(r[2].sibling, 1);  // Y -> X
    EXPECT_EQ(r[1].sibling, -1);
    EXPECT_TRUE(BranchMatches(r[2], Mv("c7c5")));
}

// 37 bytes are one record and a stray byte, so the end of the file is no record boundary. Opening
// still succeeds; only the append refuses, names the file on stderr and leaves its bytes alone.
TEST_F(TreeFile, AppendRefusesAFileOfBrokenLength) {
    Bytes bytes(37, 0xAA);
    WriteTree(bytes);
    LearnTree tree;
    ASSERT_TRUE(tree.OpenTreeFile());
    testing::internal::CaptureStderr();
    EXPECT_EQ(tree.AppendBranch(Branch("e2e4")), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("damaged"), std::string::npos);
    EXPECT_NE(err.find(treePath), std::string::npos);
    EXPECT_EQ(TreeBytes(), bytes);
}

TEST_F(TreeFile, ReadBranchFailsOnAPartialRecord) {
    // One whole record and 20 bytes of a second: index 0 can be read, index 1 cannot.
    Bytes bytes(36 + 20, 0);
    WriteTree(bytes);
    LearnTree tree;
    ASSERT_TRUE(tree.OpenTreeFile());
    LearnBranch b;
    EXPECT_TRUE(tree.ReadBranch(0, b));
    EXPECT_FALSE(tree.ReadBranch(1, b));
    EXPECT_FALSE(tree.ReadBranch(-1, b));
}

}  // namespace
