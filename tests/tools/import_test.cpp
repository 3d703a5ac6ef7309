// zarvell-tool import: PGN files of real-world shape, bad games, hostile bytes.
#include <gtest/gtest.h>

#include "tests/tools/toolrun.h"

namespace {

// A string literal with every byte in it, NULs included.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
    // The array size counts the literal's closing NUL, hence N - 1. Building the string from the
    // pointer alone would stop at the first NUL inside the text, and the NUL byte case would lose
    // everything after it.
    return std::string(text, N - 1);
}

class PgnImport : public ToolTest {
protected:
    // Each call overwrites in.pgn but leaves whatever an earlier call put in out, so a test that
    // imports in a loop has to remove that folder between rounds.
    ToolRun Import(const std::string& pgn) {
        WriteText(dir.File("in.pgn"), pgn);
        return RunTool(dir, "import in.pgn out");
    }

    // The game file of game n must hold exactly these moves (check marks set
    // as the generator sets them, scores 0).
    void ExpectGame(int n, const std::vector<const char*>& moves) {
        char name[32];
        // The number is the game's place in the PGN file, padded to five digits: game 4 is
        // out/00004.gam even when games 2 and 3 were refused.
        std::snprintf(name, sizeof name, "out/%05d.gam", n);
        ASSERT_TRUE(FileExists(dir.File(name))) << name;
        ChessBoard board;
        // A fatal check in here only leaves this function; the test that called it goes on,
        // already marked as failed.
        ASSERT_TRUE(PlayUciMoves(board, moves));
        ASSERT_TRUE(SaveHistory(board, dir.File("expected.gam")));
        // The whole file is compared byte by byte with one saved from the same moves, so a wrong
        // flag or score shows up as well as a wrong move.
        EXPECT_EQ(ReadBytes(dir.File(name)), ReadBytes(dir.File("expected.gam"))) << name;
    }

    bool GameWritten(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "out/%05d.gam", n);
        return FileExists(dir.File(name));
    }
};

TEST_F(PgnImport, SkipsCommentsVariationsAndNagsAndReportsTheBadGame) {
    const std::string pgn =
        "% an escape line: ignored [Event \"x\"] 1. h4\n"
        "[Event \"One\"]\n"
        "[White \"A \\\"quoted\\\" name\"]\n"
        "[Black \"B\"]\n"
        "[Result \"1-0\"]\n"
        "\n"
        "1. e4 {a comment with ( and ) and ; inside,\n"
        "over two lines} e5 2.Nf3 $1 Nc6 ; to the end of the line 2... a6\n"
        "3. Bb5 (3. Bc4 Bc5 (3... Nf6 4. Ng5) 4. c3) 3...a6 $14 4. Ba4!? Nf6?! 5. O-O\n"
        "1-0\n"
        "\n"
        "[Event \"Two: an illegal move\"]\n"
        "[Result \"*\"]\n"
        "\n"
        "1. e4 e5 2. Ke3 Nc6 3. Nf3 *\n"
        "\n"
        "[Event \"Three: a set-up position\"]\n"
        "[SetUp \"1\"]\n"
        "[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n"
        "\n"
        "1. e4 Kd7 1/2-1/2\n"
        "\n"
        "[Event \"Four\"]\n"
        "[Result \"0-1\"]\n"
        "\n"
        "1. f3 e5 2. g4 Qh4# 0-1\n";
    ToolRun run = Import(pgn);
    // One refused game is enough for status 1, though the good games are still written.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "2 of 4 games written to out\n");
    EXPECT_NE(run.err.find("game 2 (line 15): move 2. Ke3 is not a legal move for White"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("game 3 (line 18): it starts from a set-up position"), std::string::npos)
        << run.err;
    // Only the main line is left: nothing from the comments, the escape line or the nested
    // variations, such as h4, a second a6 or Bc4. Castling is given as the king's move, e1g1.
    ExpectGame(1, {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1"});
    EXPECT_FALSE(GameWritten(2));
    EXPECT_FALSE(GameWritten(3));
    ExpectGame(4, {"f2f3", "e7e5", "g2g4", "d8h4"});
}

TEST_F(PgnImport, AcceptsTheLooseShapesOfRealFiles) {
    // A byte-order mark, CRLF line ends, a game with no tags, a game cut off
    // without a result before the next one's tags, a last game that ends
    // with the file, and a DOS end-of-file byte.
    const std::string pgn =
        "\xEF\xBB\xBF[Event \"crlf\"]\r\n\r\n1. d4 d5 2. c4 *\r\n\r\n"
        "1. Nf3 Nf6 *\n"
        "[Event \"cut off\"]\n\n1. e4\n"
        "[Event \"last\"]\n\n1. c4 e5 2. Nc3\n\x1A";
    ToolRun run = Import(pgn);
    EXPECT_EQ(run.status, 0) << run.err;
    // None of these shapes may draw even a warning, so the error output is compared whole.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "4 of 4 games written to out\n");
    ExpectGame(1, {"d2d4", "d7d5", "c2c4"});
    ExpectGame(2, {"g1f3", "g8f6"});
    // The next game's tag ends this one after a single ply.
    ExpectGame(3, {"e2e4"});
    ExpectGame(4, {"c2c4", "e7e5", "b1c3"});
}

TEST_F(PgnImport, ABrokenGameNeverTakesTheNextOneWithIt) {
    // Each bad text is put between two good games, which must come out whole whatever is wrong
    // with the middle one.
    struct Case {
        const char* what;
        std::string bad;      // the middle game
        const char* message;  // part of the report on game 2
    };
    const std::string longWord(300000, 'a');
    const Case cases[] = {
        {"an ambiguous move", "[Event \"b\"]\n\n1. Nf3 d5 2. d3 c5 3. Nd2 *\n",
         "move 3. Nd2 could be more than one move"},
        {"a word that is not a move", "[Event \"b\"]\n\n1. e4 hello 2. d4 1-0\n",
         "'hello' is not a move"},
        {"a huge word on one line", "[Event \"b\"]\n\n1. " + longWord + " 1-0\n",
         "a word of more than 255 characters"},
        {"binary junk", Bytes("[Event \"b\"]\n\n1. e4 \x01\x02\xff\xfe e5 1-0\n"),
         "unexpected byte 0x01"},
        {"a NUL byte", Bytes("[Event \"b\"]\n\n1. e4 \0 e5 1-0\n"), "unexpected byte 0x00"},
        {"a string that never closes",
         "[Event \"b\"]\n[White \"never closed\n[Black \"x\"]\n\n1. e4 *\n",
         "the string opened on line 6 is not closed on its line"},
        {"a tag without its value", "[Event]\n[Black \"x\"]\n\n1. e4 *\n",
         "the tag Event has no value in quotes"},
        {"a tag not closed", "[Event \"b\" 1. e4 *\n", "the tag Event is not closed"},
        {"a closing parenthesis alone", "[Event \"b\"]\n\n1. e4 ) e5 *\n", "')' without '('"},
        {"a variation left open", "[Event \"b\"]\n\n1. e4 (1. d4 d5 *\n",
         "a tag inside a variation"},
        {"a null move", "[Event \"b\"]\n\n1. e4 -- 2. d4 *\n", "unexpected character '-'"},
        {"a variant", "[Event \"b\"]\n[Variant \"chess960\"]\n\n1. e4 *\n",
         "it is not standard chess"},
    };
    for (const Case& c : cases) {
        std::string pgn = "[Event \"a\"]\n\n1. e4 e5 *\n\n" + c.bad +
                          "\n[Event \"c\"]\n\n1. d4 d5 2. c4 1/2-1/2\n";
        ToolRun run = Import(pgn);
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_NE(run.err.find("game 2 "), std::string::npos) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
        // A report on game 3 would mean that the damage ran on into the next game, and one on game
        // 4 that the bad text was counted as more than one game.
        EXPECT_EQ(run.err.find("game 3"), std::string::npos) << c.what << ": " << run.err;
        EXPECT_EQ(run.err.find("game 4"), std::string::npos) << c.what << ": " << run.err;
        ExpectGame(1, {"e2e4", "e7e5"});
        EXPECT_FALSE(GameWritten(2)) << c.what;
        ExpectGame(3, {"d2d4", "d7d5", "c2c4"});
        std::error_code ignored;
        // Otherwise games 1 and 3 of this round would still be there in the next and pass its
        // checks even if nothing were written. The error code keeps a failed removal from
        // throwing.
        std::filesystem::remove_all(dir.File("out"), ignored);
    }
}

TEST_F(PgnImport, HostileFilesEndInAReportNotACrash) {
    struct Case {
        const char* what;
        std::string pgn;
    };
    std::string junk(20000, 0);
    // A fixed seed gives the same bytes in every run, so a failure can be repeated. The product
    // wraps at 32 bits and the top byte is taken: 99 becomes 1873839200, and its top byte is 111.
    uint32_t seed = 99;
    for (char& c : junk) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    // The long game must stay at index 4, where the check after the loop looks for it. The 200000
    // parentheses would exhaust the stack of a reader that called itself for each one.
    const Case cases[] = {
        {"random bytes", junk},
        {"deeply nested variations", "1. e4 " + std::string(200000, '(') + " e5 *\n"},
        {"a comment that never closes", "[Event \"a\"]\n\n1. e4 { and then nothing"},
        {"only tag openers", std::string(100000, '[')},
        {"a very long line of moves",
         [] {
             std::string s = "[Event \"a\"]\n\n";
             // Both knights go out and come back, so the same four plies are legal again each
             // time: 2000 rounds make 8000 plies.
             for (int i = 0; i < 2000; ++i) s += "1. Nf3 Nf6 2. Ng1 Ng8 ";
             return s + "*\n";
         }()},
    };
    for (const Case& c : cases) {
        ToolRun run = Import(c.pgn);
        EXPECT_EQ(run.status, 1) << c.what << ": " << run.err;
        // The status alone would also fit a file that could not be opened; naming game 1 shows
        // that the text was read and refused as a game.
        EXPECT_NE(run.err.find("game 1 "), std::string::npos) << c.what << ": " << run.err;
        std::error_code ignored;
        std::filesystem::remove_all(dir.File("out"), ignored);
    }
    // The long game is refused for its length, at the ply a game file ends.
    ToolRun run = Import(cases[4].pgn);
    EXPECT_NE(run.err.find("longer than 1500 plies"), std::string::npos) << run.err;
}

// Results with no moves before them are no games: each is refused by its
// number and no game file is written for it.
TEST_F(PgnImport, GamesWithoutMovesAreRefused) {
    ToolRun run = Import("1-0 1-0 0-1 * *\n\n1. d4 *\n\n[Event \"last\"]\n");
    EXPECT_EQ(run.status, 1);
    // Five bare results make games 1 to 5, the d4 game is the sixth, and the closing tag without
    // moves is the seventh.
    EXPECT_EQ(run.out, "1 of 7 games written to out\n");
    for (int game : {1, 2, 3, 4, 5, 7})
        EXPECT_NE(run.err.find("game " + std::to_string(game) + " (line"), std::string::npos)
            << run.err;
    EXPECT_NE(run.err.find("it has no moves; game skipped"), std::string::npos) << run.err;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("out")))
        files.push_back(entry.path().filename().string());
    // The folder's whole content is compared, so a file written for any refused game would show.
    // With one name expected, the order in which the folder is listed does not matter.
    EXPECT_EQ(files, std::vector<std::string>{"00006.gam"});
}

TEST_F(PgnImport, FilesThatCannotBeReadOrWritten) {
    // These runs call the tool directly, since Import would first write the file it reads.
    ToolRun run = RunTool(dir, "import missing.pgn out");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot open PGN file 'missing.pgn'"), std::string::npos);

    run = RunTool(dir, "import . out");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("'.' is a directory, not a PGN file"), std::string::npos);

    // The file opens and reads without trouble, yet a file with nothing but white space is an
    // error and not a success with no games.
    WriteText(dir.File("empty.pgn"), "\n  \n");
    run = RunTool(dir, "import empty.pgn out");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("holds no games"), std::string::npos);

    // The output directory is made when missing, but a file in its way is
    // reported.
    WriteText(dir.File("one.pgn"), "1. e4 *\n");
    // Neither deep nor er exists yet, so the parents have to be made as well.
    run = RunTool(dir, "import one.pgn deep/er/out");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(FileExists(dir.File("deep/er/out/00001.gam")));
    // An ordinary file now has the name the output folder would need.
    WriteText(dir.File("blocker"), "x");
    run = RunTool(dir, "import one.pgn blocker");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot make the output directory 'blocker'"), std::string::npos);
}

}  // namespace
