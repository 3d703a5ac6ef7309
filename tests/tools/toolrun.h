// Running the zarvell-tool binary from tests, and small file helpers.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/gamefile.h"
#include "board/ucimove.h"
#include "tests/ui/tempdir.h"
#include "ui/gameload.h"

struct ToolRun {
    int status = -1;  // the exit status, -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

inline std::string ToolPath() { return std::string(ZARVELL_BINARY_DIR) + "/zarvell-tool"; }

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline bool FileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

// Runs the tool with the arguments (already quoted for the shell where
// needed) in dir, capturing both output streams.
inline ToolRun RunTool(const TempDir& dir, const std::string& arguments) {
    ToolRun run;
    std::string outFile = dir.File("tool.out"), errFile = dir.File("tool.err");
    // In a sanitizer build a fault must not pass for the tool's own status 1.
    std::string command = "cd '" + dir.path +
                          "' && ASAN_OPTIONS=exitcode=86 UBSAN_OPTIONS=exitcode=87 '" + ToolPath() +
                          "' " + arguments + " >'" + outFile + "' 2>'" + errFile + "'";
    int raw = std::system(command.c_str());
    if (raw != -1 && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    run.out = ReadText(outFile);
    run.err = ReadText(errFile);
    return run;
}

// The records of a game file, as bytes, four to a record.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::string text = ReadText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteText(path, std::string(bytes.begin(), bytes.end()));
}

// A test that runs the tool in a fresh folder of its own; the tool must be
// built.
class ToolTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.Ok());
        ASSERT_TRUE(FileExists(ToolPath())) << "zarvell-tool is not built: " << ToolPath();
    }
    TempDir dir;
};

// Plays moves given in coordinates ("e2e4", "e7e8q") on the board, as the
// console does (check marks set); false at the first that is not legal.
inline bool PlayUciMoves(ChessBoard& board, const std::vector<const char*>& moves) {
    for (const char* text : moves) {
        Move move;
        if (ParseUciMove(board, text, move) != UciMoveStatus::OK) return false;
        UnmoveInfo info;
        board.MakeMoveForSide(move, info, true, true);
    }
    return true;
}

// The board's history as a game file: the plies it stored, written by the
// console's own save.
inline bool SaveHistory(const ChessBoard& board, const std::string& path) {
    return SaveGame(board, path.c_str());
}
