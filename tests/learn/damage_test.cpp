// Damaged and hostile tree files: every operation says once that the file is
// damaged, changes nothing, and the program goes on.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "learn/trainer.h"
#include "learn/treecheck.h"
#include "tests/learn/fakes.h"
#include "tests/learn/treefixture.h"

namespace {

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
    // Knights out and back under 1.d4, 32 plies of them: the last ones lie
    // past the plies the tree keeps.
    std::vector<LearnBranch> tooDeep = {Branch("e2e4", 0, 0, -1, 1), Branch("d2d4", 0, 0, 2)};
    const char* knights[] = {"g8f6", "g1f3", "f6g8", "f3g1"};
    for (int i = 0; i < 32; ++i)
        tooDeep.push_back(Branch(knights[i % 4], 0, 0, i + 1 < 32 ? int(tooDeep.size()) + 1 : -1));
    return {
        // Damage away from the path of the operation's game, which only a
        // check of the whole file finds before the first write.
        {"a record reached twice",
         Encode({Branch("e2e4", 0, 0, 2, 1), Branch("d2d4", 0, 0, 2), Branch("e7e5")}),
         "e2e4 e7e5"},
        {"a loop away from the path",
         Encode(
             {Branch("e2e4", 0, 0, -1, 1), Branch("d2d4", 0, 0, 2), Branch("d7d5", 0, 0, -1, 2)}),
         "e2e4 e7e5"},
        {"an illegal move away from the path",
         Encode({Branch("e2e4", 0, 0, -1, 1), Branch("d2d4", 0, 0, 2), Branch("e2e4")}),
         "e2e4 e7e5"},
        {"a move past the 31st ply", Encode(tooDeep), "e2e4 e7e5"},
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
        // Cut at a record boundary away from the game's path: the next record
        // appended would be taken for the lost reply to d4 d5.
        {"link to the record after the last",
         Encode({Branch("e2e4", 0, 0, -1, 1), Branch("d2d4", 0, 0, 2), Branch("d7d5", 0, 0, 3)}),
         "e2e4 e7e5"},
    };
}

// Runs one operation; with damaged the file is known to be damaged, and the
// operation's answer must say that nothing was done.
using Operation = std::function<void(LearnTree&, ChessBoard&, bool damaged)>;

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
         [](LearnTree& tree, ChessBoard& board, bool damaged) {
             const int stored = tree.RememberMove(board, SomeMove(board), 1000, 10);
             if (damaged) {
                 EXPECT_EQ(stored, 0);
             }
         }},
        {"LearnFromGame",
         [](LearnTree& tree, ChessBoard& board, bool) { tree.LearnFromGame(board, 2); }},
        {"ChooseExperienceMove",
         [](LearnTree& tree, ChessBoard& board, bool damaged) {
             MoveList legal;
             board.GenMoves(legal, nullptr);
             Move move;
             const bool chosen = tree.ChooseExperienceMove(board, move, 0, legal);
             if (damaged) {
                 EXPECT_FALSE(chosen);
             }
             if (chosen) {
                 EXPECT_TRUE(legal.ContainsMove(move));
             }
         }},
        {"TrainTree",
         [](LearnTree& tree, ChessBoard&, bool damaged) {
             QuietUI ui;
             InstantPlayer white(ui), black(ui);
             ChessBoard initial;
             testing::internal::CaptureStdout();
             TrainTree(tree, white, black, initial, ui, 100);
             testing::internal::GetCapturedStdout();
             if (damaged) {
                 EXPECT_EQ(white.movesAsked + black.movesAsked, 0);
             }
             EXPECT_EQ(initial.GetPlyCount(), 0);
             EXPECT_EQ(initial.hashCode, ChessBoard().hashCode);
         }},
    };
}

using DamagedTree = TreeTest;

// Also when the tree is held in memory by its only writer: the damage is then
// found by the hold itself (the length, the links) or by the operation's walk.
TEST_F(DamagedTree, EveryOperationReportsOnceAndChangesNothing) {
    for (bool held : {false, true}) {
        for (const Hostile& file : HostileFiles()) {
            for (const NamedOperation& op : Operations()) {
                WriteTree(file.bytes);
                ChessBoard board;
                ASSERT_TRUE(PlayMoves(board, file.game)) << file.name;
                LearnTree tree;
                testing::internal::CaptureStderr();
                if (!held || tree.HoldInMemory(false)) op.run(tree, board, true);
                const std::string err = testing::internal::GetCapturedStderr();
                const std::string where =
                    std::string(op.name) + " on " + file.name + (held ? " (held)" : "");
                const auto first = err.find("damaged");
                EXPECT_NE(first, std::string::npos) << where;
                EXPECT_EQ(err.find("damaged", first + 1), std::string::npos)
                    << where << ": " << err;
                EXPECT_NE(err.find(treePath), std::string::npos) << where;
                tree.CloseTreeFile();
                EXPECT_EQ(TreeBytes(), file.bytes) << where;
            }
        }
    }
}

// Records of random contents whose links mostly stay inside the file, so the
// walks go deep and meet loops and strange moves rather than stopping at the
// first record. Whatever happens, nothing crashes, a report leaves the file as
// it was, and the trainer gives the board back in the initial position.
TEST_F(DamagedTree, RandomTreesNeverCrashOrGetWorse) {
    std::mt19937 random(2024);
    const char* moves[] = {"e2e4", "e7e5", "g1f3", "b8c6", "d2d4", "g8f6", "f1c4", "e2e5"};
    for (int round = 0; round < 60; ++round) {
        const int count = 1 + int(random() % 12);
        std::vector<LearnBranch> records;
        const auto link = [&]() {
            return random() % 4 == 0 ? -1 : int32_t(random() % (count + 1));
        };
        for (int i = 0; i < count; ++i) {
            // One draw after another, so that every compiler makes the same trees.
            const char* move = moves[random() % 8];
            const int time = int(random() % 3000);
            const int32_t child = link();
            const int32_t sibling = link();
            LearnBranch b = Branch(move, time, 0, child, sibling);
            b.winBalance = int32_t(random());
            b.useCount = int32_t(random());
            records.push_back(b);
        }
        Bytes bytes = Encode(records);
        if (round % 10 == 9) bytes.pop_back();
        for (const NamedOperation& op : Operations()) {
            WriteTree(bytes);
            ChessBoard board;
            ASSERT_TRUE(PlayMoves(board, "e2e4 e7e5 g1f3"));
            LearnTree tree;
            testing::internal::CaptureStderr();
            op.run(tree, board, false);
            const std::string err = testing::internal::GetCapturedStderr();
            if (err.find("damaged") != std::string::npos) {
                EXPECT_EQ(TreeBytes(), bytes) << op.name << " round " << round;
            }
        }
    }
}

// A sound tree of random games, damaged in one field of one record at a
// time: whenever the whole-file check finds the file damaged, no operation
// changes a byte of it.
TEST_F(DamagedTree, NoOperationWritesIntoAnyDamageTheCheckFinds) {
    std::mt19937 random(77);
    std::vector<ChessBoard> games(12);
    for (ChessBoard& game : games) {
        const int plies = 4 + int(random() % 10);
        for (int ply = 0; ply < plies; ++ply) {
            MoveList legal;
            if (game.GenMoves(legal, nullptr) == 0) break;
            Move move = legal.m[random() % unsigned(legal.count)];
            UnmoveInfo info;
            game.MakeMoveForSide(move, info, true, true);
        }
    }
    std::filesystem::remove(treePath);
    {
        LearnTree tree;
        for (const ChessBoard& game : games) ASSERT_TRUE(tree.AbsorbGame(game));
    }
    const std::vector<LearnBranch> sound = Records();
    const int32_t count = int32_t(sound.size());
    int damagedFiles = 0;
    for (int round = 0; round < 50; ++round) {
        std::vector<LearnBranch> records = sound;
        LearnBranch& r = records[random() % unsigned(count)];
        const int32_t target = int32_t(random() % unsigned(count));
        switch (random() % 4) {
            case 0:
                r.child = target;
                break;
            case 1:
                r.sibling = target;
                break;
            case 2:
                r.move.dest = uint8_t(r.move.dest + 1 + random() % 20);
                break;
            default:
                r.sibling = count + int32_t(random() % 3);
                break;
        }
        class Verdict : public TreeCheckReport {
        public:
            void Problem(const std::string&) override { damaged = true; }
            bool damaged = false;
        } verdict;
        class Source : public TreeRecordSource {
        public:
            explicit Source(const std::vector<LearnBranch>& all) : records(all) {}
            int64_t Count() const override { return int64_t(records.size()); }
            bool Read(int32_t index, LearnBranch& branch) override {
                branch = records[size_t(index)];
                return true;
            }
            const std::vector<LearnBranch>& records;
        } source(records);
        CheckTreeRecords(source, verdict);
        if (!verdict.damaged) continue;
        ++damagedFiles;
        const Bytes bytes = Encode(records);
        for (const NamedOperation& op : Operations()) {
            const ChessBoard& game = games[random() % games.size()];
            ChessBoard board = game;
            WriteTree(bytes);
            LearnTree tree;
            testing::internal::CaptureStderr();
            op.run(tree, board, true);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_NE(err.find("damaged"), std::string::npos) << op.name << " round " << round;
            tree.CloseTreeFile();
            EXPECT_EQ(TreeBytes(), bytes) << op.name << " round " << round;
            WriteTree(bytes);
            testing::internal::CaptureStderr();
            EXPECT_FALSE(tree.AbsorbGame(games[random() % games.size()])) << round;
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(TreeBytes(), bytes) << "AbsorbGame round " << round;
        }
    }
    EXPECT_GT(damagedFiles, 25);
}

// A write that did not finish (a full disk, a crash) leaves part of a record
// at the end that no link reaches: the next operation cuts it off, says so,
// and goes on. A partial record that a link reaches, or one at the end of a
// file damaged otherwise, stays refused, and the file is left as it was.
TEST_F(DamagedTree, APartialLastRecordThatNoLinkReachesIsCutOff) {
    const std::vector<LearnBranch> known = {Branch("e2e4", 0, 0, 2, 1), Branch("d2d4"),
                                            Branch("e7e5")};
    const Bytes junk(PARTIAL_WRITE_BYTES, 0xAB);
    struct Case {
        const char* name;
        std::vector<LearnBranch> records;  // followed by the partial record
        bool cut;
    } cases[] = {
        {"links inside the whole records", known, true},
        {"a link reaching the partial record",
         {Branch("e2e4", 0, 0, 2, 1), Branch("d2d4", 0, 0, 3), Branch("e7e5")},
         false},
        {"a link past the end",
         {Branch("e2e4", 0, 0, 2, 1), Branch("d2d4", 0, 0, 9), Branch("e7e5")},
         false},
        // Every link fits, but the walk to e7e5 goes round a loop: the file
        // is left as it was, tail and all.
        {"a loop the walk meets",
         {Branch("e2e4", 0, 0, 2, 1), Branch("d2d4"), Branch("e7e6", 0, 0, -1, 2)},
         false},
    };
    for (const Case& c : cases) {
        Bytes bytes = Encode(c.records);
        bytes.insert(bytes.end(), junk.begin(), junk.end());
        WriteTree(bytes);
        ChessBoard board;
        ASSERT_TRUE(PlayMoves(board, "e2e4 e7e5"));
        LearnTree tree;
        testing::internal::CaptureStderr();
        const int stored = tree.RememberMove(board, Mv("g1f3"), 100, 1);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.cut) {
            EXPECT_EQ(stored, 2) << c.name;
            EXPECT_NE(err.find("'" + treePath +
                               "' ended in a partial record, left by a write "
                               "that did not finish (a full disk or a crash); its last 12 "
                               "bytes were cut off, and the tree is whole again."),
                      std::string::npos)
                << c.name << ": " << err;
            EXPECT_EQ(err.find("damaged"), std::string::npos) << c.name << ": " << err;
            EXPECT_EQ(TreeBytes().size(), 4u * LEARN_BRANCH_FILE_SIZE) << c.name;
            EXPECT_EQ(Paths(),
                      (std::vector<std::string>{"e2e4", "e2e4 e7e5", "e2e4 e7e5 g1f3", "d2d4"}))
                << c.name;
        } else {
            EXPECT_EQ(stored, 0) << c.name;
            EXPECT_NE(err.find("damaged"), std::string::npos) << c.name << ": " << err;
            EXPECT_EQ(TreeBytes(), bytes) << c.name;
        }
    }
}

// The same through a full disk (the write limit): whichever write fails, the
// tree that was reachable stays reachable, a record left half-written is cut
// off by the next operation, and that operation completes the tree.
TEST_F(DamagedTree, AFullDiskMidRecordIsRecoveredByTheNextOperation) {
    bool sawPartial = false;
    for (int allowed = 0; allowed < 6; ++allowed) {
        WriteRecords({Branch("e2e4", 0, 0, 2, 1), Branch("d2d4"), Branch("e7e5")});
        ChessBoard board;
        ASSERT_TRUE(PlayMoves(board, "e2e4 e7e5 g1f3"));
        LearnTree tree;
        SetTreeWriteLimit(allowed);
        testing::internal::CaptureStderr();
        tree.RememberMove(board, Mv("b8c6"), 100, 1);
        testing::internal::GetCapturedStderr();
        SetTreeWriteLimit(-1);
        const bool partial = TreeBytes().size() % LEARN_BRANCH_FILE_SIZE != 0;
        sawPartial = sawPartial || partial;

        testing::internal::CaptureStderr();
        EXPECT_GE(tree.RememberMove(board, Mv("b8c6"), 100, 1), 1) << allowed;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("partial record") != std::string::npos, partial) << allowed << err;
        EXPECT_EQ(err.find("damaged"), std::string::npos) << allowed << err;
        EXPECT_EQ(TreeBytes().size() % LEARN_BRANCH_FILE_SIZE, 0u) << allowed;
        EXPECT_EQ(Paths(), (std::vector<std::string>{"e2e4", "e2e4 e7e5", "e2e4 e7e5 g1f3",
                                                     "e2e4 e7e5 g1f3 b8c6", "d2d4"}))
            << allowed;
    }
    EXPECT_TRUE(sawPartial);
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
