// The console's "pgn" command: the game so far as PGN, the same text that
// zarvell-tool pgn writes from the game file, and failures reported.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/safefile.h"
#include "tests/tools/toolrun.h"
#include "tests/ui/console.h"

namespace {

// Plays the moves (coordinates) and edits ("Pa7", as the console's edit
// command takes them) on the board, recording them as the console does.
void PlayAndEdit(ChessBoard& board, const std::vector<const char*>& steps) {
    for (const char* step : steps) {
        if (std::strlen(step) == 3) {
            int square = OffsetOf(step[1] - 'a', step[2] - '1');
            Move record =
                MakeMove(square, EDIT_RECORD + PieceCodeFromWord(PieceWordFromSymbol(step[0])));
            ASSERT_TRUE(board.ApplyEditRecord(record)) << step;
            board.RecordMove(record);
        } else {
            ASSERT_TRUE(PlayUciMoves(board, {step})) << step;
        }
    }
}

class PgnCommand : public ToolTest {
protected:
    // Runs "pgn NAME" at the prompt; the output and error streams.
    void RunPgn(ChessBoard& board, const std::string& name, std::string& out, std::string& err) {
        Console console("pgn " + name + "\n");
        std::string gameFile = dir.File("game.gam");
        console.ui->autoSaveName = gameFile.c_str();
        int source = 0, dest = 0;
        EXPECT_FALSE(console.ui->ReadMove(board, source, dest));  // the end of input
        out = console.Out();
        err = console.Err();
    }
};

TEST_F(PgnCommand, WritesWhatTheToolWritesFromTheGameFile) {
    std::vector<std::vector<const char*>> games = {
        {},
        {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1"},
        {"f2f3", "e7e5", "g2g4", "d8h4"},  // mate: a result from the board
        // an edit starts the movetext from its position, then a promotion
        {"e2e4", "e7e5", "Pa7", "a7b8q", "e8e7", "b8c8"},
    };
    // Longer than the history holds: the plies it stored, as the game file has them.
    const char* shuffle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    games.emplace_back();
    for (int i = 0; i < MAX_GAME_PLIES + 40; ++i) games.back().push_back(shuffle[i % 4]);
    for (const auto& steps : games) {
        ChessBoard board;
        PlayAndEdit(board, steps);
        ASSERT_TRUE(SaveHistory(board, dir.File("game.gam")));
        const int plies = board.GetPlyCount();
        std::string out, err;
        RunPgn(board, dir.File("out.pgn"), out, err);
        const char* side = board.WhiteToMove() ? "White" : "Black";
        EXPECT_EQ(out, std::string(side) + " move> Game written as PGN to file '" +
                           dir.File("out.pgn") + "'\n" + side + " move> ");
        EXPECT_EQ(err, "");
        ToolRun tool = RunTool(dir, "pgn game.gam");
        ASSERT_EQ(tool.status, 0) << tool.err;
        EXPECT_EQ(ReadText(dir.File("out.pgn")), tool.out);
        EXPECT_NE(tool.out.find("[GameFile \"game.gam\"]"), std::string::npos) << tool.out;
        EXPECT_EQ(board.GetPlyCount(), plies);  // nothing recorded
    }
}

TEST_F(PgnCommand, AFailureIsReportedAndNothingIsClaimed) {
    ChessBoard board;
    PlayAndEdit(board, {"e2e4"});
    std::string out, err;

    // No such folder.
    std::string nowhere = dir.File("none/out.pgn");
    RunPgn(board, nowhere, out, err);
    EXPECT_EQ(out, "Black move> Black move> ");
    EXPECT_EQ(err, "Error writing PGN file '" + nowhere + "': No such file or directory\a\n");

    // The disk fills: the old file stays as it was.
    std::string full = dir.File("full.pgn");
    WriteText(full, "old");
    SetFileWriteLimit(10);
    RunPgn(board, full, out, err);
    SetFileWriteLimit(-1);
    EXPECT_EQ(out, "Black move> Black move> ");
    EXPECT_NE(err.find("Error writing PGN file '" + full + "'"), std::string::npos) << err;
    EXPECT_EQ(ReadText(full), "old");

    // A history that is no game (a damaged file was loaded) writes nothing.
    board.RecordMove(MakeMove(OffsetOf(4, 6), OffsetOf(4, 3)));  // e7e4, recorded only
    std::string refused = dir.File("refused.pgn");
    RunPgn(board, refused, out, err);
    EXPECT_EQ(out, "Black move> Black move> ");
    EXPECT_NE(err.find("Cannot write this game as PGN: record 2"), std::string::npos) << err;
    EXPECT_FALSE(FileExists(refused));
}

}  // namespace
