// zarvell-tool train: training mode's absorption and training, with several
// searchers on the cores of the machine.
//
//   train -t SECONDS [-j JOBS] [GAMEFILE|PGNFILE...]
//
// The files are taken in first, in command-line order: a game file as
// training mode absorbs it, a PGN file (its name ends in ".pgn") as learn
// does, results included. Then every untrained position of the tree is
// searched for SECONDS, depth by depth; JOBS searchers (the number of cores
// unless given), each with two computer players and a transposition table
// of its own, work on different positions of one depth at once, and this
// thread alone stores their results in the tree.
#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "learn/lrntree.h"
#include "learn/trainer.h"
#include "play/silentui.h"
#include "search/computer.h"
#include "search/transtable.h"
#include "tools/zarvell-tool/learncmd.h"
#include "tools/zarvell-tool/tool.h"

namespace {

// The searchers report to nobody (a SilentUI each); the trainer prints the
// progress.
struct Searcher {
    explicit Searcher(int timeLimit) : white(ui, table), black(ui, table) {
        for (ComputerChessPlayer* player : {&white, &black}) {
            player->SetTimeLimit(timeLimit);
            player->SetUseOpeningBook(false);
            player->SetUseLearnTree(false);
        }
    }
    SilentUI ui;
    TranspositionTable table;
    ComputerChessPlayer white;
    ComputerChessPlayer black;
};

bool EndsWith(const char* text, const char* tail) {
    const size_t n = std::strlen(text), m = std::strlen(tail);
    return n >= m && strcasecmp(text + n - m, tail) == 0;
}

// Seconds as a decimal number, at least a hundredth, at most a day.
bool ParseSeconds(const char* text, int& hundredths) {
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != 0 || errno != 0 || !(seconds >= 0.01 && seconds <= 86400))
        return false;
    hundredths = int(std::lround(seconds * 100));
    return true;
}

bool ParseJobs(const char* text, int& jobs) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || errno != 0 || value < 1 || value > 256) return false;
    jobs = int(value);
    return true;
}

}  // namespace

int RunTrainCommand(int argc, char** argv) {
    int timeLimit = 0;
    unsigned cores = std::thread::hardware_concurrency();
    int jobs = cores > 0 ? int(cores) : 1;
    int first = 0;
    bool haveTime = false;
    while (first < argc && argv[first][0] == '-') {
        const char* option = argv[first];
        const char* value = first + 1 < argc ? argv[first + 1] : nullptr;
        if (std::strcmp(option, "-t") == 0 && value && ParseSeconds(value, timeLimit)) {
            haveTime = true;
        } else if (std::strcmp(option, "-j") == 0 && value && ParseJobs(value, jobs)) {
        } else {
            ToolError(
                "train: '%.40s%s%.40s' is not -t SECONDS (0.01 to 86400) or -j JOBS (1 to 256)",
                option, value ? " " : "", value ? value : "");
            PrintUsage(stderr);
            return TOOL_USAGE;
        }
        first += 2;
    }
    if (!haveTime) {
        ToolError("train needs -t SECONDS");
        PrintUsage(stderr);
        return TOOL_USAGE;
    }

    bool allGood = true;
    LearnTree tree;
    tree.verbose = true;
    // This process is the tree's only writer while it runs. A missing tree
    // is made by the first file that puts a move in it, as in training mode.
    tree.HoldInMemory(false);
    for (int i = first; i < argc && !tree.Damaged(); ++i) {
        if (EndsWith(argv[i], ".pgn")) {
            bool stop = false;
            if (!LearnPgnFile(tree, argv[i], stop)) allGood = false;
            if (stop) break;
        } else if (!tree.AbsorbGameFile(argv[i])) {
            allGood = false;
        }
        if (!tree.HeldInMemory()) tree.HoldInMemory(false);
    }
    if (tree.Damaged()) return TOOL_BAD_INPUT;

    std::vector<std::unique_ptr<Searcher>> searchers;
    std::vector<TrainerPlayers> players;
    for (int k = 0; k < jobs; ++k) {
        searchers.push_back(std::make_unique<Searcher>(timeLimit));
        Searcher& s = *searchers.back();
        players.push_back(TrainerPlayers{s.white, s.white, s.black, s.black});
    }
    SilentUI ui;
    TrainTreeWithJobs(tree, players, ui, timeLimit);
    if (tree.Damaged() || !tree.IsOpen()) allGood = false;
    tree.CloseTreeFile();
    return allGood ? TOOL_OK : TOOL_BAD_INPUT;
}
