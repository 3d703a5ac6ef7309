// zarvell-tool import: every game of a PGN file as a game file of its own.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "board/board.h"
#include "board/gamefile.h"
#include "tools/zarvell-tool/tool.h"
#include "ui/pgnreader.h"

namespace {

// Game n of the file becomes OUTDIR/n.gam with n written in five digits or
// more (00001.gam), so the files sort in the file's order and a skipped game
// leaves a gap in the numbers that matches the report.
class GameFileWriter : public PgnGameSink {
public:
    explicit GameFileWriter(const std::string& folder) : outDir(folder) {}

    bool TakeGame(int number, ChessBoard& game, PgnResult) override {
        char name[32];
        std::snprintf(name, sizeof name, "%05d.gam", number);
        std::string path = outDir + "/" + name;
        if (!WriteGameFileRecords(path.c_str(), game.gameHistory, game.GetPlyCount())) {
            ToolError("game %d: cannot write '%s': %s", number, path.c_str(), std::strerror(errno));
            return false;
        }
        ++written;
        return true;
    }
    void GameRefused(int number, long line, const std::string& why) override {
        ReportRefusedGame(number, line, why);
    }
    int Written() const { return written; }

private:
    std::string outDir;
    int written = 0;
};

}  // namespace

int RunImportCommand(int argc, char** argv) {
    if (argc != 2) {
        ToolError("import needs a PGN file and an output directory");
        PrintUsage(stderr);
        return TOOL_USAGE;
    }
    const char* pgnPath = argv[0];
    std::string outDir = argv[1];
    FILE* file = OpenPgnFile(pgnPath);
    if (file == nullptr) return TOOL_BAD_INPUT;
    std::error_code error;
    std::filesystem::create_directories(outDir, error);
    if (!std::filesystem::is_directory(outDir, error)) {
        ToolError("cannot make the output directory '%s'", outDir.c_str());
        std::fclose(file);
        return TOOL_BAD_INPUT;
    }
    PgnReader reader(file);
    GameFileWriter writer(outDir);
    bool allGood = reader.Run(writer);
    bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        ToolError("reading '%s' failed; the games after the failure are missing", pgnPath);
        allGood = false;
    }
    std::printf("%d of %d games written to %s\n", writer.Written(), reader.Games(), outDir.c_str());
    if (reader.Games() == 0) {
        ToolError("'%s' holds no games", pgnPath);
        allGood = false;
    }
    return allGood ? TOOL_OK : TOOL_BAD_INPUT;
}
