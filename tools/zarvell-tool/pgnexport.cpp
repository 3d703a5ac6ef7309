// zarvell-tool pgn: a game file written by the program, as a PGN game, by
// the writer the console's "pgn" command uses (ui/pgnwrite.h). The tags that
// do not come from the moves are the file's: its date and its name.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/gamefile.h"
#include "tools/zarvell-tool/tool.h"
#include "ui/pgnwrite.h"

namespace {

// The program saves and loads at most this many records of a game.
constexpr int MAX_EXPORT_RECORDS = MAX_GAME_PLIES;

// The file's modification date, or the unknown date.
std::string FileDate(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) return PgnTags().date;
    return PgnDate(info.st_mtime);
}

bool ExportGameFile(const char* path, std::string& pgn) {
    if (IsDirectory(path)) {
        ToolError("'%s' is a directory, not a game file", path);
        return false;
    }
    GameFileReader reader(path);
    if (!reader.IsOpen()) {
        ToolError("cannot open game file '%s': %s", path, std::strerror(errno));
        return false;
    }
    std::vector<Move> records;
    Move record;
    while (reader.Next(record)) {
        if (int(records.size()) == MAX_EXPORT_RECORDS) {
            ToolError("%s: more than %d records, more than a game file of this program holds", path,
                      MAX_EXPORT_RECORDS);
            return false;
        }
        records.push_back(record);
    }
    if (reader.EndedInsideRecord())
        ToolError("%s: the incomplete record at the end of the file is ignored", path);
    PgnTags tags;
    tags.date = FileDate(path);
    tags.gameFile = path;
    std::string error;
    if (!WritePgnGame(records.data(), int(records.size()), tags, pgn, error)) {
        ToolError("%s: %s", path, error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int RunPgnCommand(int argc, char** argv) {
    if (argc < 1) {
        ToolError("pgn needs at least one game file");
        PrintUsage(stderr);
        return TOOL_USAGE;
    }
    int status = TOOL_OK;
    bool firstGame = true;
    for (int i = 0; i < argc; ++i) {
        std::string pgn;
        if (!ExportGameFile(argv[i], pgn)) {
            status = TOOL_BAD_INPUT;
            continue;
        }
        // Games are separated by a blank line; a refused file writes nothing.
        if (!firstGame) std::fputs("\n", stdout);
        std::fputs(pgn.c_str(), stdout);
        firstGame = false;
    }
    if (std::fflush(stdout) != 0) {
        ToolError("cannot write the PGN to standard output: %s", std::strerror(errno));
        return TOOL_BAD_INPUT;
    }
    return status;
}
