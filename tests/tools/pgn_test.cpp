// zarvell-tool pgn, and the round trip through zarvell-tool import.
#include <gtest/gtest.h>

#include "tests/board/board_testutil.h"
#include "tests/tools/toolrun.h"

namespace {

class PgnExport : public ToolTest {
protected:
    // Writes the game file name from moves in coordinates.
    void SaveGame(const std::string& name, const std::vector<const char*>& moves) {
        ChessBoard board;
        ASSERT_TRUE(PlayUciMoves(board, moves));
        ASSERT_TRUE(SaveHistory(board, dir.File(name)));
    }

    // The movetext (everything after the blank line that ends the tags).
    static std::string MoveText(const std::string& pgn) {
        size_t at = pgn.find("\n\n");
        return at == std::string::npos ? "" : pgn.substr(at + 2);
    }
};

Move EditRecord(BoardOffset square, int pieceCode) {
    return MakeMove(square, EDIT_RECORD + pieceCode);
}

// The records of a board's history with an edit applied and recorded, as the
// console's edit command leaves them.
void Edit(ChessBoard& board, Move record) {
    ASSERT_TRUE(board.ApplyEditRecord(record));
    board.RecordMove(record);
}

TEST_F(PgnExport, WritesTheSevenTagsTheMovesAndTheResult) {
    struct Case {
        const char* name;
        std::vector<const char*> moves;
        const char* result;
        const char* movetext;
    };
    const Case cases[] = {
        {"mate.gam",
         {"f2f3", "e7e5", "g2g4", "d8h4"},
         "0-1",
         "1. f3 e5 2. g4 Qh4# {White is mated} 0-1\n"},
        {"stalemate.gam",
         {"e2e3", "a7a5", "d1h5", "a8a6", "h5a5", "h7h5", "h2h4", "a6h6", "a5c7", "f7f6", "c7d7",
          "e8f7", "d7b7", "d8d3", "b7b8", "d3h7", "b8c8", "f7g6", "c8e6"},
         "1/2-1/2",
         "1. e3 a5 2. Qh5 Ra6 3. Qxa5 h5 4. h4 Rah6 5. Qxc7 f6 6. Qxd7+ Kf7 7. Qxb7 Qd3\n"
         "8. Qxb8 Qh7 9. Qxc8 Kg6 10. Qe6 {Stalemate} 1/2-1/2\n"},
        {"repeated.gam",
         {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"},
         "1/2-1/2",
         "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 {Draw by threefold repetition}\n"
         "1/2-1/2\n"},
        {"open.gam", {"e2e4", "e7e5", "g1f3"}, "*", "1. e4 e5 2. Nf3 *\n"},
        {"empty.gam", {}, "*", "*\n"},
    };
    for (const Case& c : cases) {
        SaveGame(c.name, c.moves);
        ToolRun run = RunTool(dir, std::string("pgn ") + c.name);
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.err, "") << c.name;
        for (const char* tag :
             {"[Event \"", "[Site \"", "[Date \"", "[Round \"", "[White \"", "[Black \""})
            EXPECT_NE(run.out.find(tag), std::string::npos) << c.name << " lacks " << tag;
        EXPECT_NE(run.out.find(std::string("[Result \"") + c.result + "\"]"), std::string::npos)
            << c.name;
        EXPECT_EQ(run.out.find("[FEN"), std::string::npos) << c.name;
        EXPECT_EQ(MoveText(run.out), c.movetext) << c.name;
    }
}

TEST_F(PgnExport, SeveralFilesMakeSeveralGamesAndABadOneIsReportedAndLeftOut) {
    SaveGame("a.gam", {"e2e4"});
    SaveGame("b.gam", {"d2d4"});
    // e2e4 twice: the second is no move for Black.
    WriteBytes(dir.File("bad.gam"), {38 + 4, 62 + 4, 0, 0, 38 + 4, 62 + 4, 0, 0});
    std::filesystem::create_directory(dir.File("folder.gam"));
    ToolRun run = RunTool(dir, "pgn a.gam bad.gam missing.gam folder.gam b.gam");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("1. e4 *\n\n[Event"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("1. d4 *\n"), std::string::npos);
    EXPECT_EQ(run.out.find("bad.gam"), std::string::npos);
    EXPECT_NE(run.err.find("bad.gam: record 2 (bytes 2A 42, e2e4 for Black) is not a legal move"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("cannot open game file 'missing.gam'"), std::string::npos);
    EXPECT_NE(run.err.find("'folder.gam' is a directory"), std::string::npos);
}

TEST_F(PgnExport, StartsFromTheFenOfThePositionAfterTheLastEdit) {
    // 1. e4, then a white queen put on d4 by hand, then the game goes on.
    ChessBoard board;
    ASSERT_TRUE(PlayUciMoves(board, {"e2e4"}));
    Edit(board, EditRecord(OffsetOf(3, 3), 5));
    ASSERT_TRUE(PlayUciMoves(board, {"e7e5", "d4e5", "d8e7"}));
    ASSERT_TRUE(SaveHistory(board, dir.File("edited.gam")));
    ToolRun run = RunTool(dir, "pgn edited.gam");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("[SetUp \"1\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/3QP3/8/PPPP1PPP/RNBQKBNR "
                           "b KQkq e3 0 1\"]\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(MoveText(run.out), "1... e5 2. Qxe5+ Qe7 *\n");

    // Only the last edit counts: the moves before it are history the FEN
    // replaces, and a board cleared down to the kings loses its castling.
    ChessBoard cleared;
    ASSERT_TRUE(PlayUciMoves(cleared, {"e2e4", "e7e5"}));
    Edit(cleared, EditRecord(OffsetOf(0, 6), 1));  // a white pawn on a7
    ASSERT_TRUE(PlayUciMoves(cleared, {"g1f3"}));
    Edit(cleared, MakeMove(0, EDIT_RECORD));  // empty all but the kings
    Edit(cleared, EditRecord(OffsetOf(0, 6), 1));
    ASSERT_TRUE(PlayUciMoves(cleared, {"e8d7", "a7a8q"}));
    ASSERT_TRUE(SaveHistory(cleared, dir.File("cleared.gam")));
    run = RunTool(dir, "pgn cleared.gam");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("[FEN \"4k3/P7/8/8/8/8/8/4K3 b - - 0 2\"]"), std::string::npos)
        << run.out;
    EXPECT_EQ(MoveText(run.out), "2... Kd7 3. a8=Q *\n");
}

// A knight and a bishop can mate a bare king, so their game is drawn by the
// rules of play, not by the material, and the PGN says which rule.
TEST_F(PgnExport, AKnightAndBishopGameIsDrawnByTheRuleThatEndedIt) {
    ChessBoard board;
    Edit(board, MakeMove(0, EDIT_RECORD));       // all but the kings
    Edit(board, EditRecord(OffsetOf(1, 0), 2));  // a white knight on b1
    Edit(board, EditRecord(OffsetOf(5, 0), 3));  // a white bishop on f1
    ASSERT_TRUE(
        PlayUciMoves(board, {"b1c3", "e8d8", "c3b1", "d8e8", "b1c3", "e8d8", "c3b1", "d8e8"}));
    ASSERT_TRUE(SaveHistory(board, dir.File("kbnk.gam")));
    ToolRun run = RunTool(dir, "pgn kbnk.gam");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(MoveText(run.out),
              "1. Nc3 Kd8 2. Nb1 Ke8 3. Nc3 Kd8 4. Nb1 Ke8 {Draw by threefold repetition}\n"
              "1/2-1/2\n");
}

// The bytes of a game of knights going back and forth, plies long.
std::vector<uint8_t> LongGame(int plies) {
    const BoardOffset squares[4][2] = {{OffsetOf(6, 0), OffsetOf(5, 2)},
                                       {OffsetOf(6, 7), OffsetOf(5, 5)},
                                       {OffsetOf(5, 2), OffsetOf(6, 0)},
                                       {OffsetOf(5, 5), OffsetOf(6, 7)}};
    std::vector<uint8_t> bytes;
    for (int i = 0; i < plies; ++i)
        bytes.insert(bytes.end(), {uint8_t(squares[i % 4][0]), uint8_t(squares[i % 4][1]), 0, 0});
    return bytes;
}

TEST_F(PgnExport, RefusesGamesItCannotWriteAndSaysWhy) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // Records are square, destination, score low, score high.
    const uint8_t e2 = uint8_t(OffsetOf(4, 1)), e4 = uint8_t(OffsetOf(4, 3));
    const uint8_t e3 = uint8_t(OffsetOf(4, 2)), e7 = uint8_t(OffsetOf(4, 6));
    const uint8_t e5 = uint8_t(OffsetOf(4, 4));
    const Case cases[] = {
        // a black rook put next to the white king with Black to move: the
        // side not to move is in check, which no FEN may say
        {"check.gam",
         {e2, e4, 0, 0, uint8_t(OffsetOf(4, 1)), EDIT_RECORD + 10, 0, 0},
         "the position after the edit in record 2 cannot start a PGN game"},
        // piece code 13 is no piece
        {"code.gam", {e2, e4, 0, 0, e3, EDIT_RECORD + 13, 0, 0}, "which is no piece"},
        // a pawn move for White when Black is to move
        {"turn.gam", {e2, e4, 0, 0, e4, e5, 0, 0}, "record 2 (bytes 42 4E, e4e5 for Black)"},
        // a square byte that is on the border
        {"border.gam", {e2, e4, 0, 0, e7, 140, 0, 0}, "is not a legal move"},
        {"zero.gam", {0, 0, 0, 0}, "record 1 (bytes 00 00"},
        // an edit of a border square
        {"offboard.gam",
         {e2, e4, 0, 0, 20, EDIT_RECORD + 5, 0, 0},
         "record 2 (bytes 14 F5) is an edit of a square off the board"},
        {"long.gam", LongGame(MAX_GAME_PLIES + 1), "more than 1500 records"},
    };
    for (const Case& c : cases) {
        WriteBytes(dir.File(c.name), c.bytes);
        ToolRun run = RunTool(dir, std::string("pgn ") + c.name);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    }
}

TEST_F(PgnExport, TakesTheLongestGameAFileHolds) {
    WriteBytes(dir.File("long.gam"), LongGame(MAX_GAME_PLIES));
    ToolRun run = RunTool(dir, "pgn long.gam");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(" 750. Ng1 Ng8\n{Draw: 100 plies without a capture or a pawn move} "
                           "1/2-1/2\n"),
              std::string::npos)
        << run.out;
}

TEST_F(PgnExport, SurvivesTruncatedAndJunkFiles) {
    // A partial record at the end is reported and ignored.
    SaveGame("short.gam", {"e2e4", "e7e5"});
    std::vector<uint8_t> bytes = ReadBytes(dir.File("short.gam"));
    bytes.resize(6);
    WriteBytes(dir.File("short.gam"), bytes);
    ToolRun run = RunTool(dir, "pgn short.gam");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(MoveText(run.out), "1. e4 *\n");
    EXPECT_NE(run.err.find("incomplete record"), std::string::npos);

    // Junk of every kind: refused with a message, never a crash.
    uint32_t seed = 12345;
    for (int file = 0; file < 20; ++file) {
        std::vector<uint8_t> junk(size_t(4 * (1 + file * 37)));
        for (uint8_t& b : junk) {
            seed = seed * 1103515245u + 12345u;
            b = uint8_t(seed >> 24);
        }
        WriteBytes(dir.File("junk.gam"), junk);
        run = RunTool(dir, "pgn junk.gam");
        // Junk can happen to be a few valid edit records; then it is a game.
        ASSERT_TRUE(run.status == 0 || run.status == 1) << "file " << file;
        if (run.status == 1) {
            EXPECT_NE(run.err.find("junk.gam: "), std::string::npos) << run.err;
        }
    }
}

TEST_F(PgnExport, BadCommandLinesGetTheUsageText) {
    struct Case {
        const char* arguments;
        int status;
    };
    const Case cases[] = {
        {"", 2},       {"pgn", 2},          {"frobnicate", 2},
        {"import", 2}, {"import a.pgn", 2}, {"import a.pgn b c", 2},
        {"help", 0},   {"--help", 0},
    };
    for (const Case& c : cases) {
        ToolRun run = RunTool(dir, c.arguments);
        EXPECT_EQ(run.status, c.status) << "'" << c.arguments << "'";
        std::string& text = c.status == 0 ? run.out : run.err;
        EXPECT_NE(text.find("Usage: zarvell-tool"), std::string::npos) << c.arguments;
    }
}

// A game with every kind of special move: en passant, promotion with
// capture and under-promotion, castling on both wings, checks.
const std::vector<const char*> SPECIAL_GAME = {
    "e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "b8c6", "f6g7", "c8e6", "g7h8n", "d8d6", "g1f3",
    "e8c8", "f1e2", "a7a6", "e1g1", "e6h3", "g2h3", "d6g3", "f2g3", "d5d4",  "c2c4", "d4c3",
    "b2c3", "c6e5", "f3e5", "d8d2", "b1d2", "a6a5", "d1b3", "a5a4", "b3b7",  "c8d8", "b7b8",
};

// Legal moves chosen by a fixed pseudo-random sequence until the game ends.
void PlayRandomGame(ChessBoard& board, uint32_t seed, int maxPlies) {
    for (int ply = 0; ply < maxPlies; ++ply) {
        MoveList legal;
        board.GenMoves(legal, nullptr);
        if (legal.count == 0 || board.IsDefiniteDraw(boardtest::Scratch())) return;
        seed = seed * 1664525u + 1013904223u;
        Move move = legal.m[(seed >> 8) % legal.count];
        UnmoveInfo info;
        board.MakeMoveForSide(move, info, true, true);
    }
}

TEST_F(PgnExport, ExportedAndImportedBackGivesTheSameRecords) {
    std::vector<std::string> names;
    ChessBoard special;
    ASSERT_TRUE(PlayUciMoves(special, SPECIAL_GAME));
    ASSERT_TRUE(SaveHistory(special, dir.File("special.gam")));
    names.push_back("special.gam");
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        ChessBoard board;
        PlayRandomGame(board, seed, 600);
        // Scores as a search would have left them: the round trip drops them.
        for (int i = 0; i < board.GetPlyCount(); ++i)
            board.gameHistory[i].score = Score(int(seed * 977 + i * 131) % 2000 - 1000);
        names.push_back("random" + std::to_string(seed) + ".gam");
        ASSERT_TRUE(SaveHistory(board, dir.File(names.back())));
    }
    std::string arguments = "pgn";
    for (const std::string& name : names) arguments += " " + name;
    ToolRun exported = RunTool(dir, arguments);
    ASSERT_EQ(exported.status, 0) << exported.err;
    WriteText(dir.File("all.pgn"), exported.out);
    EXPECT_NE(exported.out.find("exf6"), std::string::npos);
    EXPECT_NE(exported.out.find("gxh8=N"), std::string::npos);
    EXPECT_NE(exported.out.find("O-O-O"), std::string::npos);

    ToolRun imported = RunTool(dir, "import all.pgn back");
    ASSERT_EQ(imported.status, 0) << imported.err;
    for (size_t g = 0; g < names.size(); ++g) {
        char name[32];
        std::snprintf(name, sizeof name, "back/%05d.gam", int(g + 1));
        std::vector<uint8_t> original = ReadBytes(dir.File(names[g]));
        std::vector<uint8_t> back = ReadBytes(dir.File(name));
        ASSERT_EQ(back.size(), original.size()) << names[g];
        ASSERT_GT(original.size(), 0u);
        for (size_t i = 0; i < original.size(); i += 4) {
            EXPECT_EQ(back[i], original[i]) << names[g] << " record " << i / 4;
            EXPECT_EQ(back[i + 1], original[i + 1]) << names[g] << " record " << i / 4;
            EXPECT_EQ(back[i + 2] | back[i + 3], 0) << names[g] << " record " << i / 4;
        }
    }
}

TEST_F(PgnExport, AGamePlayedAtTheConsoleComesBackByteForByte) {
    const std::string console = std::string(ZARVELL_BINARY_DIR) + "/zarvell";
    ASSERT_TRUE(FileExists(console)) << "the console program is not built: " << console;
    // Two human players; a promotion is typed as its squares, then the piece.
    std::string input = "h\nh\n";
    for (const char* move : SPECIAL_GAME) {
        std::string text = move;
        input += text.substr(0, 4) + "\n";
        if (text.size() == 5) input += std::string(1, char(text[4] - 'a' + 'A')) + "\n";
    }
    WriteText(dir.File("typed.txt"), input);
    std::string command = "cd '" + dir.path + "' && '" + console + "' <typed.txt >console.out 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(dir.File("console.out"));
    std::vector<uint8_t> played = ReadBytes(dir.File("chess.gam"));
    ASSERT_EQ(played.size(), 4 * SPECIAL_GAME.size()) << ReadText(dir.File("console.out"));

    ToolRun exported = RunTool(dir, "pgn chess.gam");
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(exported.out.find("17. Qb8# {Black is mated} 1-0\n"), std::string::npos)
        << exported.out;
    WriteText(dir.File("console.pgn"), exported.out);
    ToolRun imported = RunTool(dir, "import console.pgn back");
    ASSERT_EQ(imported.status, 0) << imported.err;
    std::vector<uint8_t> back = ReadBytes(dir.File("back/00001.gam"));
    ASSERT_EQ(back.size(), played.size());
    for (size_t i = 0; i < played.size(); i += 4) {
        EXPECT_EQ(back[i], played[i]) << "record " << i / 4;
        EXPECT_EQ(back[i + 1], played[i + 1]) << "record " << i / 4;
    }
}

}  // namespace
