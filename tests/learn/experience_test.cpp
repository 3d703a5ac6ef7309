// Storing searched moves and game results in the tree.

#include <gtest/gtest.h>

#include "tests/learn/treefixture.h"

namespace {

using Remember = TreeTest;

// RememberMove answers 2 when the move itself got a new record and 1 when a record for it was
// already there. It answers 0 when nothing was stored.
TEST_F(Remember, FirstSearchCreatesTheFileWithOneRecord) {
    ChessBoard board;
    LearnTree tree;
    EXPECT_EQ(tree.RememberMove(board, Mv("e2e4", 30), 1000, 5000), 2);
    // One record is 36 bytes with its numbers low byte first: 0xE8 3 is the time limit 1000 and
    // 0x88 0x13 the 5000 evaluations. The two runs of 0xFF are the child and sibling links, -1 for
    // none.
    const uint8_t expected[] = {
        42,   66,   30,   0,    0xE8, 3, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0x88, 0x13, 0,    0, 1, 0, 0, 0, 0, 0, 0,    0,    0,    0,    0,    0,
    };
    EXPECT_EQ(TreeBytes(), Bytes(expected, expected + sizeof expected));
}

TEST_F(Remember, AddsTheMissingPartOfTheGamesPath) {
    // The tree knows 1.e4 c5; the game went 1.e4 e5.
    WriteRecords({Branch("e2e4", 0, 0, 1), Branch("c7c5")});
    ChessBoard board;
    ASSERT_TRUE(PlayMoves(board, "e2e4 e7e5"));
    LearnTree tree;
    EXPECT_EQ(tree.RememberMove(board, Mv("g1f3", 15), 700, 900), 2);

    const auto r = Records();
    ASSERT_EQ(r.size(), 4u);
    // e5 is a path record: no effort, no use yet, first in e4's replies.
    EXPECT_TRUE(BranchMatches(r[2], Mv("e7e5")));
    EXPECT_EQ(r[2].useCount, 0);
    EXPECT_EQ(r[2].searchTime, 0);
    // A new reply goes to the head of its parent's chain: e4's child link moves from 1 to 2, and
    // the new record takes the old head, 1, as its sibling. Records are appended at the end, so
    // existing link numbers stay valid.
    EXPECT_EQ(r[2].child, 3);
    EXPECT_EQ(r[2].sibling, 1);
    EXPECT_EQ(r[0].child, 2);
    // Nf3 carries the search.
    EXPECT_TRUE(BranchMatches(r[3], Mv("g1f3")));
    EXPECT_EQ(r[3].move.score, 15);
    EXPECT_EQ(r[3].searchTime, 700);
    EXPECT_EQ(r[3].nodesEvaluated, 900);
    EXPECT_EQ(r[3].useCount, 1);
    // The listing goes down through children before siblings, so the whole e5 line comes before
    // c5.
    EXPECT_EQ(Paths(),
              (std::vector<std::string>{"e2e4", "e2e4 e7e5", "e2e4 e7e5 g1f3", "e2e4 c7c5"}));
}

TEST_F(Remember, ImprovesAKnownMoveOnlyForMoreEffort) {
    struct Case {
        int storedTime, storedNodes, offeredTime;
        uint32_t offeredNodes;
        bool improves;
    } cases[] = {
        // An evaluation count decides when the branch has one...
        {1000, 5000, 2000, 5000, false},
        {1000, 5000, 500, 5001, true},
        // ...and the time limit when it has none.
        {500, 0, 500, 99999, false},
        {500, 0, 501, 0, true},
        {500, 0, 400, 99999, false},
    };
    for (const Case& c : cases) {
        // The stored move carries the check bit and the offered one does not, so the lookup has to
        // match on the squares alone.
        LearnBranch stored = Branch("e2e4", c.storedTime, 4, -1, -1, 7);
        stored.move.source |= MOVE_CHECK_BIT;
        stored.nodesEvaluated = c.storedNodes;
        WriteRecords({stored});
        const Bytes before = TreeBytes();

        ChessBoard board;
        LearnTree tree;
        // The answer is 1 whether or not the offer improves the branch, so only the file's
        // contents tell the two outcomes apart. A refused offer leaves the use count alone too.
        EXPECT_EQ(tree.RememberMove(board, Mv("e2e4", 99), c.offeredTime, c.offeredNodes), 1);
        if (!c.improves) {
            EXPECT_EQ(TreeBytes(), before) << c.storedTime << " " << c.offeredTime;
            continue;
        }
        const auto r = Records();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].move.source, stored.move.source);  // squares and check bit stay
        EXPECT_EQ(r[0].move.score, 99);
        EXPECT_EQ(r[0].searchTime, c.offeredTime);
        EXPECT_EQ(r[0].nodesEvaluated, int32_t(c.offeredNodes));
        EXPECT_EQ(r[0].useCount, 2);
        EXPECT_EQ(r[0].winBalance, 4);
    }
}

// Knights out and back: any number of plies from the initial position.
std::string Shuffle(int plies) {
    // Four plies restore the initial position with White to move, so the cycle can repeat for as
    // long as needed.
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string moves;
    for (int i = 0; i < plies; ++i) moves += std::string(cycle[i % 4]) + " ";
    return moves;
}

TEST_F(Remember, StoresNothingAfterMoreThanThirtyPlies) {
    ChessBoard board;
    ASSERT_TRUE(PlayMoves(board, Shuffle(31)));
    LearnTree tree;
    EXPECT_EQ(tree.RememberMove(board, Mv("g8f6"), 1000, 1), 0);
    EXPECT_FALSE(TreeExists());

    // Thirty plies is the last length accepted: 30 path records plus the searched move make 31.
    // Repeated positions do not share records, because a branch is identified by the moves leading
    // to it.
    ChessBoard board30;
    ASSERT_TRUE(PlayMoves(board30, Shuffle(30)));
    EXPECT_EQ(tree.RememberMove(board30, Mv("f3g1"), 1000, 1), 2);
    const auto paths = Paths();
    ASSERT_EQ(paths.size(), 31u);
    EXPECT_EQ(paths.back(), Shuffle(30) + "f3g1");
}

TEST_F(Remember, SecondMoveOfTheRootChainIsFoundAndANewOneAdded) {
    ChessBoard board;
    LearnTree tree;
    EXPECT_EQ(tree.RememberMove(board, Mv("e2e4"), 100, 0), 2);
    EXPECT_EQ(tree.RememberMove(board, Mv("d2d4"), 100, 0), 2);
    EXPECT_EQ(tree.RememberMove(board, Mv("d2d4"), 100, 0), 1);
    EXPECT_EQ(tree.RememberMove(board, Mv("c2c4"), 100, 0), 2);
    // The root chain starts at record 0, so a new first move cannot go ahead of e4. It is linked
    // in directly behind it, which puts c4 before the older d4.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"e2e4", "c2c4", "d2d4"}));
}

// A game 1.e4 e5 2.Nf3 in the tree beside 1.d4.
std::vector<LearnBranch> SmallTree() {
    // The links are record numbers: e4 has child 2 and sibling 1. The balance of 5 on d4 shows
    // whether a result is added to the old value or replaces it.
    return {Branch("e2e4", 0, 0, 2, 1), Branch("d2d4", 0, 5), Branch("e7e5", 0, 0, 3),
            Branch("g1f3")};
}

using LearnGame = TreeTest;

TEST_F(LearnGame, EveryBranchOnThePathGetsTheResult) {
    struct Case {
        const char* game;
        // 1 is a White win and adds 1, 2 is a Black win and subtracts 1, and 0 changes nothing.
        int winner;
        std::vector<int32_t> balances;  // of records 0..3 afterwards
    } cases[] = {
        {"e2e4 e7e5 g1f3 b8c6", 2, {-1, 5, -1, -1}},
        {"e2e4 e7e5 g1f3 b8c6", 1, {1, 5, 1, 1}},
        {"e2e4 e7e5 g1f3 b8c6", 0, {0, 5, 0, 0}},
        {"e2e4 c7c5 g1f3", 2, {-1, 5, 0, 0}},  // the walk ends at c5
        {"d2d4", 1, {0, 6, 0, 0}},
        {"c2c4 e7e5", 1, {0, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        WriteRecords(SmallTree());
        ChessBoard board;
        ASSERT_TRUE(PlayMoves(board, c.game));
        LearnTree tree;
        tree.LearnFromGame(board, c.winner);
        auto expected = SmallTree();
        for (size_t i = 0; i < expected.size(); ++i) expected[i].winBalance = c.balances[i];
        // Comparing the whole file also shows that learning appends no records for moves the tree
        // lacks, such as b8c6 after Nf3.
        EXPECT_EQ(TreeBytes(), Encode(expected)) << c.game << " winner " << c.winner;
    }
}

// Unlike RememberMove, learning a result never creates the tree file.
TEST_F(LearnGame, NoFileStaysNoFile) {
    ChessBoard board;
    ASSERT_TRUE(PlayMoves(board, "e2e4"));
    LearnTree tree;
    tree.LearnFromGame(board, 1);
    EXPECT_FALSE(TreeExists());
}

// Nothing marks a game as already learned, so a caller must report each result just once.
TEST_F(LearnGame, TwoUpdatesCountTwice) {
    WriteRecords(SmallTree());
    ChessBoard board;
    ASSERT_TRUE(PlayMoves(board, "e2e4 e7e5"));
    LearnTree tree;
    tree.LearnFromGame(board, 2);
    tree.LearnFromGame(board, 2);
    const auto r = Records();
    EXPECT_EQ(r[0].winBalance, -2);
    EXPECT_EQ(r[2].winBalance, -2);
    EXPECT_EQ(r[3].winBalance, 0);
}

// Positions that do not follow from their history never touch the tree.
using OffBook = TreeTest;

TEST_F(OffBook, EditedAndFenPositionsNeitherReadNorWrite) {
    WriteRecords({Branch("e2e4", 1000)});
    const Bytes before = TreeBytes();
    ChessBoard edited;
    edited.SetSquare(EMPTY_SQUARE, Square("a2"));
    ASSERT_TRUE(edited.OffBookPosition());
    ChessBoard fen;
    // This is the ordinary starting position, yet it counts as off book because it was set up from
    // text instead of reached by moves.
    ASSERT_TRUE(fen.SetupFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1").ok);
    ASSERT_TRUE(fen.OffBookPosition());
    for (ChessBoard* board : {&edited, &fen}) {
        LearnTree tree;
        EXPECT_EQ(tree.RememberMove(*board, Mv("d2d4"), 5000, 1), 0);
        tree.LearnFromGame(*board, 1);
        MoveList legal;
        board->GenMoves(legal, nullptr);
        Move move;
        EXPECT_FALSE(tree.ChooseExperienceMove(*board, move, 0, legal));
        EXPECT_EQ(TreeBytes(), before);
    }
}

// A full disk: writes fail from some point on. Whatever the point, the tree
// that was reachable before stays reachable, and a later attempt completes it.
using FullDisk = TreeTest;

TEST_F(FullDisk, FailedAppendOrLinkNeverCutsOffKnownMoves) {
    for (int allowed = 0; allowed < 12; ++allowed) {
        // A new first move has to rewrite e4's sibling link, the only way to d4. If that link
        // changed before the new record was safely written, a failed write would lose d4.
        WriteRecords({Branch("e2e4", 0, 0, -1, 1), Branch("d2d4")});
        ChessBoard board;
        ASSERT_TRUE(PlayMoves(board, "c2c4 e7e5"));
        LearnTree tree;
        SetTreeWriteLimit(allowed);
        const int stored = tree.RememberMove(board, Mv("b1c3"), 100, 1);
        // The limit outlives the call it was set for, so it is lifted here to let the second
        // attempt write.
        SetTreeWriteLimit(-1);
        const auto paths = Paths();
        ASSERT_GE(paths.size(), 2u) << allowed;
        EXPECT_EQ(paths[0], "e2e4");
        EXPECT_NE(std::find(paths.begin(), paths.end(), "d2d4"), paths.end()) << allowed;

        // If the first attempt stored the move, the retry finds it and answers 1; otherwise it
        // appends the move and answers 2.
        EXPECT_EQ(tree.RememberMove(board, Mv("b1c3"), 100, 1), stored == 2 ? 1 : 2);
        // The exact list also shows that the retry reuses path records left by the first attempt,
        // since a duplicate would appear as an extra entry.
        EXPECT_EQ(Paths(),
                  (std::vector<std::string>{"e2e4", "c2c4", "c2c4 e7e5", "c2c4 e7e5 b1c3", "d2d4"}))
            << allowed;
    }
}

}  // namespace
