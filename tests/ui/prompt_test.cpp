// The move prompt's handling of files and of lines it cannot take whole.
#include <gtest/gtest.h>

#include <string>

#include "board/gamefile.h"
#include "board/safefile.h"
#include "tests/ui/console.h"
#include "tests/ui/tempdir.h"

namespace {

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
    EXPECT_FALSE(console.ui->ReadMove(board, source, dest));
    SetFileWriteLimit(-1);
    EXPECT_EQ(console.Out(), "Black move> Black move> ");
    EXPECT_EQ(console.Err(), "Error opening file '" + path + "' for write!\a\n");
    EXPECT_EQ(ReadText(path), "old!");

    Console again("save " + path + "\n");
    EXPECT_FALSE(again.ui->ReadMove(board, source, dest));
    EXPECT_EQ(again.Out(), "Black move> Game successfully saved to file '" + path +
                               "'\nBlack move> ");
    EXPECT_EQ(ReadText(path).size(), 4u);
}

}  // namespace
