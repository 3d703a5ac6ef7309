// zarvell-tool train: training mode's absorption and training, with several
// searchers on the cores of the machine.
//
//   train -t SECONDS [-j JOBS] [--search modern|classic] [GAMEFILE|PGNFILE...]
//
// The files are taken in first, in command-line order: a game file as
// training mode absorbs it, a PGN file (its name ends in ".pgn") as learn
// does, results included. Then every untrained position of the tree is
// searched for SECONDS, depth by depth; JOBS searchers (the number of cores
// unless given), each with two computer players and a transposition table
// of its own, work on different positions of one depth at once, and this
// thread alone stores their results in the tree. The players search with
// the classic search unless --search modern asks for the modern one.
//
// After each position a line gives the whole run's progress, and a summary
// ends the run. SIGINT and SIGTERM end it early and cleanly: the searches
// under way are dropped, the tree keeps every result stored so far (each
// record written whole), and a later run goes on where this one stopped.
#include <signal.h>
#include <strings.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "computer/computer.h"
#include "learn/lrntree.h"
#include "learn/trainer.h"
#include "play/silentui.h"
#include "search/transtable.h"
#include "tools/zarvell-tool/learncmd.h"
#include "tools/zarvell-tool/tool.h"

namespace {

// The searchers report to nobody (a SilentUI each); the trainer prints the
// progress.
struct TrainingPair {
    TrainingPair(int timeLimit, bool modernSearch) : white(ui, table), black(ui, table) {
        for (ComputerChessPlayer* player : {&white, &black}) {
            player->SetTimeLimit(timeLimit);
            player->SetUseOpeningBook(false);
            player->SetUseLearnTree(false);
            if (modernSearch) player->UseModernSearch(MODERN_TABLE_MEGABYTES);
        }
    }
    // Each modern player's own table.
    static constexpr int MODERN_TABLE_MEGABYTES = 16;
    SilentUI ui;
    TranspositionTable table;
    ComputerChessPlayer white;
    ComputerChessPlayer black;
};

// The signal that asked the run to stop, 0 while none has.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void AskToStop(int signal) { stopSignal = signal; }

// Ctrl+C and kill end the run between two results instead of in the middle
// of one. A second signal changes nothing: the run is already ending.
void CatchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = AskToStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

const char* SignalName(int signal) { return signal == SIGINT ? "SIGINT" : "SIGTERM"; }

// "hh:mm:ss", with "n day(s) + " in front from a day on.
std::string Duration(double seconds) {
    const long whole = seconds > 0 ? long(seconds) : 0;
    const long days = whole / 86400;
    char text[64];
    if (days >= 1)
        std::snprintf(text, sizeof text, "%ld day%s + %02ld:%02ld:%02ld", days,
                      days == 1 ? "" : "s", (whole / 3600) % 24, (whole / 60) % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", whole / 3600, (whole / 60) % 60,
                      whole % 60);
    return text;
}

// Follows the run for the progress line and the summary, and stops it when
// a signal came.
class RunWatcher : public TrainerWatcher {
public:
    RunWatcher(std::vector<std::unique_ptr<TrainingPair>>& pairs, int limit)
        : searchers(pairs), timeLimit(limit), start(std::chrono::steady_clock::now()) {}

    void PositionDone(const TrainerProgress& progress, int) override {
        ++done;
        last = progress;
        std::printf(
            "### all depths: searched %lu of the %lu positions known so far, %s spent, about %s "
            "to go\n",
            done, done + Left(), Duration(Spent()).c_str(), Duration(ToGo()).c_str());
        std::fflush(stdout);
    }
    bool StopRequested() override { return stopSignal != 0; }
    void StopSearches() override {
        for (auto& s : searchers) {
            s->white.RequestStop();
            s->black.RequestStop();
        }
    }

    // The last lines of the run: what was done, how long it took and what
    // is left for another run.
    // A run cut short by a result it could not store is never called
    // finished: the positions it had still to search are left for another.
    void Summary(const TrainerProgress& progress, bool stopped, bool writeFailed) {
        last = progress;
        if (stopped)
            std::printf("\nTraining stopped by %s: ", SignalName(int(stopSignal)));
        else if (writeFailed)
            std::printf("\nTraining stopped, the tree cannot be written: ");
        else
            std::printf("\nTraining finished: ");
        std::printf("%lu positions searched in %s (%lu new branches, %lu known moves)", done,
                    Duration(Spent()).c_str(), progress.branches, progress.updates);
        if (Left() > 0)
            std::printf("; %lu positions known and not yet searched, about %s at -t %.2f", Left(),
                        Duration(ToGo()).c_str(), timeLimit / 100.0);
        std::printf("\n");
        std::fflush(stdout);
    }

private:
    // The positions of the depths a run trains; those found below the
    // deepest are counted but never searched.
    unsigned long Left() const {
        unsigned long left = 0;
        for (int d = 0; d <= MAX_TREE_PLIES; ++d) left += last.remainingAtDepth[d];
        return left;
    }
    double Spent() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double ToGo() const {
        return double(Left()) * timeLimit / 100.0 /
               double(searchers.empty() ? 1 : searchers.size());
    }

    std::vector<std::unique_ptr<TrainingPair>>& searchers;
    int timeLimit;
    std::chrono::steady_clock::time_point start;
    unsigned long done = 0;
    TrainerProgress last;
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
    bool modernSearch = false;
    while (first < argc && argv[first][0] == '-') {
        const char* option = argv[first];
        const char* value = first + 1 < argc ? argv[first + 1] : nullptr;
        if (std::strcmp(option, "-t") == 0 && value && ParseSeconds(value, timeLimit)) {
            haveTime = true;
        } else if (std::strcmp(option, "-j") == 0 && value && ParseJobs(value, jobs)) {
        } else if (std::strcmp(option, "--search") == 0 && value &&
                   (std::strcmp(value, "modern") == 0 || std::strcmp(value, "classic") == 0)) {
            modernSearch = std::strcmp(value, "modern") == 0;
        } else {
            ToolError(
                "train: '%.40s%s%.40s' is not -t SECONDS (0.01 to 86400), -j JOBS (1 to 256) "
                "or --search modern|classic",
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

    CatchStopSignals();
    bool allGood = true;
    LearnTree tree;
    tree.verbose = true;
    tree.WriteForWholeRun();
    // This process is the tree's only writer while it runs. A missing tree
    // is made by the first file that puts a move in it, as in training mode.
    tree.HoldInMemory(false);
    for (int i = first; i < argc && !tree.Damaged() && stopSignal == 0; ++i) {
        if (EndsWith(argv[i], ".pgn")) {
            bool stop = false;
            if (!LearnPgnFile(tree, argv[i], stop, &stopSignal)) allGood = false;
            if (stop) break;
        } else if (!tree.AbsorbGameFile(argv[i])) {
            allGood = false;
        }
        if (!tree.HeldInMemory()) tree.HoldInMemory(false);
    }
    if (tree.Damaged() || TreeWritesFailed()) return TOOL_BAD_INPUT;

    std::vector<std::unique_ptr<TrainingPair>> searchers;
    std::vector<TrainerPlayers> players;
    for (int k = 0; k < jobs; ++k) {
        searchers.push_back(std::make_unique<TrainingPair>(timeLimit, modernSearch));
        TrainingPair& s = *searchers.back();
        players.push_back(
            TrainerPlayers{s.white, s.white.GetSearcher(), s.black, s.black.GetSearcher()});
    }
    SilentUI ui;
    RunWatcher watcher(searchers, timeLimit);
    const bool stopped =
        stopSignal != 0 || !TrainTreeWithJobs(tree, players, ui, timeLimit, &watcher);
    const bool opened = tree.IsOpen();
    // A result that could not be stored stopped the training (said where
    // the write failed).
    if (tree.Damaged() || !opened || TreeWritesFailed()) allGood = false;
    if (opened || stopped) watcher.Summary(tree.training, stopped, TreeWritesFailed());
    tree.CloseTreeFile();
    // As a shell reports a program that the signal ended.
    if (stopped) return 128 + int(stopSignal);
    return allGood ? TOOL_OK : TOOL_BAD_INPUT;
}
