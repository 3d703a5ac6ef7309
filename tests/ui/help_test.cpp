// "help" and "?" at the move prompt.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/console.h"

namespace {

TEST(Help, ListsTheCommandsAndMoveFormsAndChangesNothing) {
    Console console("help\n?\n");
    ChessBoard board;
    UnmoveInfo info;
    Move e4 = MakeMove(OffsetOf(4, 1), OffsetOf(4, 3));
    board.MakeMoveForSide(e4, info, true, true);
    char fenBefore[128];
    board.WriteFen(fenBefore, sizeof fenBefore);
    int source = 0, dest = 0;
    EXPECT_FALSE(console.ui->ReadMove(board, source, dest));  // the end of input

    std::string out = console.Out();
    // The prompt, the list, the prompt again, the list, the prompt.
    ASSERT_EQ(out.rfind("Black move> ", 0), 0u);
    size_t second = out.find("Black move> ", 1);
    ASSERT_NE(second, std::string::npos);
    std::string list = out.substr(12, second - 12);
    EXPECT_EQ(out, "Black move> " + list + "Black move> " + list + "Black move> ");
    // Every command of the prompt and every move form, each with an example.
    for (const char* entry :
         {"help, ?",   "undo, redo", "new ",     "load FILE",  "load FILE N", "fen FEN",
          "save FILE", "pgn FILE",   "edit Pe4", "edit .e4",   "clear",       "rotate",
          "color",     "beep",       "scores",   "combat",     "time 10",     "m10, mp8",
          "resign",    "iwin",       "quit",     "e2e4",       "e4 ",         "N-f3",
          "e2-e4",     "NxB",        "e4xd5",    "o-o, o-o-o", "ep ",         "Nf3",
          "exd5",      "Nbd2",       "e8=Q",     "Qxf7#",      "Ng1-f3",      "0-0, 0-0-0"})
        EXPECT_NE(list.find(std::string("\n  ") + entry), std::string::npos) << entry;

    // Nothing changed, nothing recorded, no setting switched.
    char fenAfter[128];
    board.WriteFen(fenAfter, sizeof fenAfter);
    EXPECT_STREQ(fenBefore, fenAfter);
    EXPECT_EQ(board.GetPlyCount(), 1);
    EXPECT_TRUE(board.GetPastMove(0).SameMove(e4));
    EXPECT_EQ(console.Err(), "");
    EXPECT_FALSE(console.ui->showScores || console.ui->rotateBoard || console.ui->beepOnPrompt);
    EXPECT_EQ(console.ui->boardStyle, BOARD_STYLE_LETTERS);
}

}  // namespace
