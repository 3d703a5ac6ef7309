// zarvell-tool: the command line.
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "tools/zarvell-tool/tool.h"

// Runs the command named by the first argument and makes its return value the exit status of the
// process; around that stand helpers the commands share. OpenPgnFile asks IsDirectory before it
// opens anything, and both it and ReportRefusedGame report through ToolError. Those messages go to
// standard error, so they don't mix with PGN text that a command writes to standard output. The
// usage text goes to the stream its caller names: standard output when help was asked for,
// standard error after a wrong command line.
void PrintUsage(FILE* out) {
    std::fputs(
        "Usage: zarvell-tool COMMAND ARGUMENTS\n"
        "\n"
        "  pgn GAMEFILE...          write each game file as a PGN game on standard output\n"
        "                           (a game with edits starts from a SetUp/FEN position)\n"
        "  import PGNFILE OUTDIR    write each game of a PGN file to a game file\n"
        "                           OUTDIR/NNNNN.gam, NNNNN being the game's place in the\n"
        "                           PGN file (00001.gam for the first game); bad games are\n"
        "                           reported by number on standard error and skipped\n"
        "  learn PGNFILE...         store the first 31 plies of each game of the PGN files\n"
        "                           in zarvell.tre, as training mode absorbs a game file,\n"
        "                           and add each game's result (1-0, 0-1) along its\n"
        "                           path; a game learned twice counts twice\n"
        "  train -t SECONDS [-j JOBS] [--search modern|classic] [GAMEFILE|PGNFILE...]\n"
        "                           take the files into zarvell.tre (a game file as\n"
        "                           training mode absorbs it, a .pgn file as learn does),\n"
        "                           then search every position of the tree not yet\n"
        "                           searched for SECONDS (decimals allowed), JOBS at once\n"
        "                           (default: the number of cores), with the classic\n"
        "                           search or the modern one (default classic); Ctrl+C or\n"
        "                           kill stops it cleanly, with a summary (exit status 130\n"
        "                           or 143)\n"
        "  tree [--depth N] [FILE]  show the learning tree FILE (default zarvell.tre) as an\n"
        "                           indented list of moves, N plies deep (default: all);\n"
        "                           balance (White's wins minus Black's) and score count\n"
        "                           from White's side\n"
        "  tree --check [FILE]      check the learning tree file for damage\n"
        "  help                     show this text\n"
        "\n"
        "Exit status: 0 when everything was done, 1 when some input was refused or\n"
        "damaged or a file could not be read or written, 2 for a wrong command line.\n",
        out);
}

bool IsDirectory(const char* path) {
    struct stat info;
    // A path that stat cannot examine counts as no directory, so a missing file goes on to the
    // caller's own open, whose errno gives the reason. stat follows symbolic links, so a link to a
    // directory is true here.
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

std::FILE* OpenPgnFile(const char* path) {
    if (IsDirectory(path)) {
        ToolError("'%s' is a directory, not a PGN file", path);
        return nullptr;
    }
    // The caller owns the open file and must close it, as RunImportCommand does once its reader is
    // done.
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) ToolError("cannot open PGN file '%s': %s", path, std::strerror(errno));
    return file;
}

// Callers pass the message without a newline, since one is added here.
void ToolError(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::fputs("zarvell-tool: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputs("\n", stderr);
    va_end(args);
}

void ReportRefusedGame(int number, long line, const std::string& why) {
    // The reason is passed as an argument, not as the format, so a percent sign in it prints as it
    // stands.
    ToolError("game %d (line %ld): %s; game skipped", number, line, why.c_str());
}

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return TOOL_USAGE;
    }
    const char* command = argv[1];
    // The counts drop the program's and the command's names: "train -t 5 a.pgn" has argc 5 and
    // hands on 3 arguments, starting at "-t". With none left, argc is 0 and the command decides:
    // pgn refuses, tree takes its default file.
    if (std::strcmp(command, "pgn") == 0) return RunPgnCommand(argc - 2, argv + 2);
    if (std::strcmp(command, "import") == 0) return RunImportCommand(argc - 2, argv + 2);
    if (std::strcmp(command, "learn") == 0) return RunLearnCommand(argc - 2, argv + 2);
    if (std::strcmp(command, "train") == 0) return RunTrainCommand(argc - 2, argv + 2);
    if (std::strcmp(command, "tree") == 0) return RunTreeCommand(argc - 2, argv + 2);
    if (std::strcmp(command, "help") == 0 || std::strcmp(command, "--help") == 0 ||
        std::strcmp(command, "-h") == 0) {
        PrintUsage(stdout);
        return TOOL_OK;
    }
    // At most 40 bytes of the unknown word are shown, which keeps the message short.
    ToolError("unknown command '%.40s'", command);
    PrintUsage(stderr);
    return TOOL_USAGE;
}
