// Absorbing game files into the tree, with the trainer's verbose report.

#include <gtest/gtest.h>

#include "board/gamefile.h"
#include "tests/learn/treefixture.h"

namespace {

class Absorb : public TreeTest {
protected:
    // Writes a game file of coordinate moves (with the given scores) and
    // returns its path.
    std::string GameFile(const std::vector<Move>& records, const char* name = "game.gam") {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(WriteGameFileRecords(path.c_str(), records.data(), int(records.size())));
        return path;
    }
    // Absorbs with the report on and returns what was printed.
    std::string Run(const std::string& path, bool* result = nullptr) {
        testing::internal::CaptureStdout();
        LearnTree tree;
        tree.verbose = true;
        const bool ok = tree.AbsorbGameFile(path.c_str());
        if (result) *result = ok;
        return testing::internal::GetCapturedStdout();
    }
};

std::vector<Move> Moves(const std::string& text) {
    std::vector<Move> moves;
    for (size_t at = 0; at + 4 <= text.size(); at += 5)
        moves.push_back(Mv(text.substr(at, 4).c_str()));
    return moves;
}

TEST_F(Absorb, AGameIntoNoFileMakesOneRecordPerMove) {
    const std::string path = GameFile({Mv("e2e4", 12), Mv("e7e5", -7), Mv("g1f3", 300)});
    bool ok = false;
    EXPECT_EQ(Run(path, &ok), "Game file: " + path + " opened...\n{ e2-e4@, e7-e5@, N-f3@ }\n\n");
    EXPECT_TRUE(ok);

    const uint8_t expected[] = {
        42,   66,   12,   0,    0, 0, 0, 0, 0, 0, 0, 0, 1,    0,    0,    0,    0xFF, 0xFF,
        0xFF, 0xFF, 0,    0,    0, 0, 1, 0, 0, 0, 0, 0, 0,    0,    0,    0,    0,    0,
        102,  78,   0xF9, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 2,    0,    0,    0,    0xFF, 0xFF,
        0xFF, 0xFF, 0,    0,    0, 0, 1, 0, 0, 0, 0, 0, 0,    0,    0,    0,    0,    0,
        32,   55,   0x2C, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0,    0,    0, 0, 1, 0, 0, 0, 0, 0, 0,    0,    0,    0,    0,    0,
    };
    EXPECT_EQ(TreeBytes(), Bytes(expected, expected + sizeof expected));

    // The same game again is all known: nothing changes, no "@".
    EXPECT_EQ(Run(path), "Game file: " + path + " opened...\n{ e2-e4, e7-e5, N-f3 }\n\n");
    EXPECT_EQ(TreeBytes(), Bytes(expected, expected + sizeof expected));
}

TEST_F(Absorb, AMissingGameFileIsReportedAndSkipped) {
    bool ok = true;
    const std::string path = dir + "/none.gam";
    EXPECT_EQ(Run(path, &ok), "Game file: " + path + " NOT opened!\n");
    EXPECT_FALSE(ok);
    EXPECT_FALSE(TreeExists());
}

TEST_F(Absorb, AnIllegalRecordEndsTheGameAndKeepsWhatCameBefore) {
    struct Case {
        const char* name;
        Move bad;
        const char* warning;
    } cases[] = {
        {"illegal move", Mv("e7e4", -5), "source=102 dest=66 score=-5"},
        {"edit record", MakeMove(Square("d4"), EDIT_RECORD + 1), "source=65 dest=241 score=0"},
        {"off-board squares", MakeMove(0, 0, -32768), "source=0 dest=0 score=-32768"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(treePath);
        const std::string path = GameFile({Mv("e2e4"), c.bad, Mv("d2d4")});
        bool ok = true;
        EXPECT_EQ(Run(path, &ok), "Game file: " + path +
                                      " opened...\n{ e2-e4@\nWARNING:  Illegal move " + c.warning +
                                      "\n }\n\n")
            << c.name;
        EXPECT_FALSE(ok);
        EXPECT_EQ(Paths(), std::vector<std::string>{"e2e4"}) << c.name;
    }
}

TEST_F(Absorb, ReadsAtMostThirtyOneMovesAndWrapsLongLines) {
    // Knights out and back, 40 plies.
    std::string text;
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 40; ++i) text += std::string(cycle[i % 4]) + " ";
    const std::string out = Run(GameFile(Moves(text)));
    EXPECT_EQ(Paths().size(), 31u);
    // A new line is begun once the report passes 65 columns; each line
    // begins with the move that did not fit.
    // Ten moves of seven columns fill a line.
    const std::string expected =
        "{ N-f3@, N-f6@, N-g1@, N-g8@, N-f3@, N-f6@, N-g1@, N-g8@, N-f3@, N-f6@, \n"
        "N-g1@, N-g8@, N-f3@, N-f6@, N-g1@, N-g8@, N-f3@, N-f6@, N-g1@, N-g8@, \n"
        "N-f3@, N-f6@, N-g1@, N-g8@, N-f3@, N-f6@, N-g1@, N-g8@, N-f3@, N-f6@, \n"
        "N-g1@ }\n\n";
    EXPECT_EQ(out.substr(out.find('{')), expected);
}

TEST_F(Absorb, StopsAtTheEndOfTheGame) {
    // Fool's mate, then a record that no position after mate can use, then
    // a half record.
    std::vector<Move> moves = Moves("f2f3 e7e5 g2g4 d8h4 a2a3");
    std::string path = GameFile(moves);
    FILE* f = std::fopen(path.c_str(), "ab");
    std::fputc(1, f);
    std::fclose(f);
    bool ok = false;
    Run(path, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Paths().size(), 4u);
}

TEST_F(Absorb, SilentWithoutVerboseOutput) {
    const std::string path = GameFile({Mv("e2e4")});
    testing::internal::CaptureStdout();
    LearnTree tree;  // not verbose unless told
    EXPECT_TRUE(tree.AbsorbGameFile(path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Paths(), std::vector<std::string>{"e2e4"});
}

}  // namespace
