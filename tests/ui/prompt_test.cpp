// The move prompt's handling of files and of lines it cannot take whole.
#include <gtest/gtest.h>

#include <string>

#include "board/gamefile.h"
#include "board/safefile.h"
#include "tests/ui/console.h"
#include "tests/ui/tempdir.h"

namespace {

// An absent file reads as "(missing)", which keeps it apart from a file of no bytes; the tests
// below rely on that difference.
std::string ReadText(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return "(missing)";
    std::string text;
    for (int c; (c = fgetc(file)) != EOF;) text += char(c);
    fclose(file);
    return text;
}

TEST(Prompt, SaveThatCannotBeWrittenIsAnErrorAndKeepsTheOldFile) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::string path = dir.File("x.gam");
    {
        FILE* old = fopen(path.c_str(), "wb");
        ASSERT_NE(old, nullptr);
        fputs("old!", old);
        fclose(old);
    }
    ChessBoard board;
    UnmoveInfo info;
    Move e4 = MakeMove(OffsetOf(4, 1), OffsetOf(4, 3));
    board.MakeMoveForSide(e4, info, true, true);
    Console console("save " + path + "\n");
    int source = 0, dest = 0;
    SetFileWriteLimit(2);  // the disk fills in the middle of the record
    // False means the input ran out: the save line is used up without giving a move, and the
    // second prompt meets the end of the input.
    EXPECT_FALSE(console.ui->ReadMove(board, source, dest));
    // The limit outlives the call, so it is lifted before the retry below; no check between the
    // two calls can leave the test early.
    SetFileWriteLimit(-1);
    EXPECT_EQ(console.Out(), "Black move> Black move> ");
    EXPECT_EQ(console.Err(), "Error opening file '" + path + "' for write!\a\n");
    EXPECT_EQ(ReadText(path), "old!");

    // The first console has used up its input. The board still holds the same game, and its one
    // recorded move takes four bytes.
    Console again("save " + path + "\n");
    EXPECT_FALSE(again.ui->ReadMove(board, source, dest));
    EXPECT_EQ(again.Out(),
              "Black move> Game successfully saved to file '" + path + "'\nBlack move> ");
    EXPECT_EQ(ReadText(path).size(), 4u);
}

TEST(Prompt, LineLongerThanThePromptTakesIsRefusedWholeAndNothingOfItRuns) {
    const std::string name74(74, 'n');  // "save " and this name fill the 79 characters
    struct Case {
        const char* what;
        std::string input;
        bool answers;  // a move is handed back at the end
        int prompts;   // "??? " answers before it
    } cases[] = {
        {"a move after a long name", "save " + name74 + "e2e4\n", false, 1},
        {"a command after a long name", "save " + name74 + "new\n", false, 1},
        {"a move in the rest", std::string(79, 'x') + "e2e4\ne7e5\n", true, 1},
        {"a line of thousands", std::string(5000, 'y') + "load x\n" + "e7e5\n", true, 1},
        {"without a line end", std::string(100, 'z'), false, 1},
        {"two long lines", std::string(90, 'a') + "\n" + std::string(80, 'b') + "\ne7e5\n", true,
         2},
    };
    for (const Case& c : cases) {
        ChessBoard board;
        UnmoveInfo info;
        Move e4 = MakeMove(OffsetOf(4, 1), OffsetOf(4, 3));
        board.MakeMoveForSide(e4, info, true, true);
        Console console(c.input);
        int source = 0, dest = 0;
        EXPECT_EQ(console.ui->ReadMove(board, source, dest), c.answers) << c.what;
        std::string expected = "Black move> ";
        for (int i = 0; i < c.prompts; ++i) expected += "??? Black move> ";
        EXPECT_EQ(console.Out(), expected) << c.what;
        EXPECT_EQ(console.Err(), "") << c.what;
        if (c.answers) {
            EXPECT_EQ(source, OffsetOf(4, 6)) << c.what;
            EXPECT_EQ(dest, OffsetOf(4, 4)) << c.what;
        }
        // ReadMove hands back e7e5 without playing it, so the one ply is still e2e4 even where a
        // move is answered.
        EXPECT_EQ(board.GetPlyCount(), 1) << c.what;  // the game was not replaced
        EXPECT_EQ(ReadText(name74), "(missing)") << c.what;
        EXPECT_EQ(ReadText("x"), "(missing)") << c.what;
    }
}

TEST(Prompt, LineOfExactlyTheLengthTheReaderTakesIsOneLine) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    for (const char* lineEnd : {"\n", "\r\n"}) {
        std::string name = dir.File("");
        // Pads the name so that the command is exactly 79 characters: with a folder prefix of 20,
        // 79 - 5 - 20 = 54 letters follow. The prefix has to be shorter than 74.
        name += std::string(79 - 5 - name.size(), 'n');
        ASSERT_EQ(("save " + name).size(), 79u);
        ChessBoard board;
        Console console("save " + name + lineEnd + "e2e4\n");
        int source = 0, dest = 0;
        // Getting e2e4 here shows that neither the line feed nor a carriage return was left over
        // as a line of its own.
        ASSERT_TRUE(console.ui->ReadMove(board, source, dest)) << lineEnd[0];
        EXPECT_EQ(console.Out(),
                  "White move> Game successfully saved to file '" + name + "'\nWhite move> ")
            << int(lineEnd[0]);
        EXPECT_EQ(ReadText(name), "") << int(lineEnd[0]);  // the empty game
        // Removed so that the second line end has to create the file again.
        remove(name.c_str());
    }
}

// The copy is decided by which file is meant, not by how its name is typed, and a damaged file
// other than the auto-save file is loaded without one.
TEST(Prompt, LoadingTheDamagedAutoSaveFileKeepsItsBytesFirst) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    // e2-e4 twice: the second finds e2 empty.
    const std::string damaged("\x2a\x42\x00\x00\x2a\x42\x00\x00", 8);
    const std::string autoSave = dir.File("auto.gam");
    struct Case {
        const char* what;
        std::string loaded;  // the name typed after "load"
        bool kept;
    } cases[] = {
        {"the auto-save file", autoSave, true},
        {"the same file by another name", dir.path + "/./auto.gam", true},
        {"another file", dir.File("other.gam"), false},
    };
    for (const Case& c : cases) {
        for (const std::string& name : {autoSave, dir.File("other.gam")}) {
            FILE* f = fopen(name.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            fwrite(damaged.data(), 1, damaged.size(), f);
            fclose(f);
        }
        ChessBoard board;
        Console console("load " + c.loaded + "\n");
        console.ui->autoSaveName = autoSave.c_str();
        int source = 0, dest = 0;
        testing::internal::CaptureStderr();  // the replay's own warning
        console.ui->ReadMove(board, source, dest);
        testing::internal::GetCapturedStderr();
        // The first record plays and the second is refused, so the load stops with one move on the
        // board.
        EXPECT_EQ(board.GetPlyCount(), 1) << c.what;
        if (c.kept) {
            EXPECT_EQ(console.Err(), "*** Warning:  Game file '" + c.loaded +
                                         "' did not load whole; its original bytes are kept in '" +
                                         c.loaded + ".damaged'.\n")
                << c.what;
            // For the name with /./ the copy lands beside the same file, so one path serves both
            // cases.
            EXPECT_EQ(ReadText(autoSave + ".damaged"), damaged) << c.what;
        } else {
            EXPECT_EQ(console.Err(), "") << c.what;
            EXPECT_EQ(ReadText(autoSave + ".damaged"), "(missing)") << c.what;
        }
        // A copy left behind would satisfy the second case by itself and break the last one, which
        // expects none.
        remove((autoSave + ".damaged").c_str());
    }
}

}  // namespace
