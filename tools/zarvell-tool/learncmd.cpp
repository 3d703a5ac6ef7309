// zarvell-tool learn: the games of PGN files taken into the learning tree.
//
// Each game is stored as a game file is absorbed (its first moves, as moves
// of no search effort) and its result is then added along its path as at the
// end of a game at the console. The tree counts games, not distinct games:
// a game learned twice counts its result twice.
#include "tools/zarvell-tool/learncmd.h"

#include "learn/lrntree.h"
#include "tools/zarvell-tool/tool.h"

namespace {

int ResultWinner(PgnResult result) {
    switch (result) {
        case PgnResult::WHITE_WON:
            return 1;
        case PgnResult::BLACK_WON:
            return 2;
        case PgnResult::DRAW:
        case PgnResult::UNKNOWN:
            break;
    }
    return 0;
}

}  // namespace

bool PgnTreeLearner::TakeGame(int number, ChessBoard& game, PgnResult result) {
    if (!tree.AbsorbGame(game) || !tree.LearnFromGame(game, ResultWinner(result))) {
        // Only a damaged tree file (already reported) or a failed write
        // stops a legal game from being stored.
        if (!tree.Damaged())
            ToolError(
                "game %d: not stored, as the learning tree '%s' cannot be written; "
                "learning stops",
                number, LearnTreeFileName());
        stopped = true;
        return false;
    }
    ++learned;
    return true;
}

long TreeRecordCount(LearnTree& tree) {
    const long length = tree.FileLength();
    return length < 0 ? 0 : length / LEARN_BRANCH_FILE_SIZE;
}

bool LearnPgnFile(LearnTree& tree, const char* path, bool& stop,
                  const volatile std::sig_atomic_t* interrupt) {
    FILE* file = OpenPgnFile(path);
    if (file == nullptr) return false;
    const long before = TreeRecordCount(tree);
    PgnReader reader(file);
    PgnTreeLearner learner(tree, interrupt);
    bool allGood = reader.Run(learner);
    if (std::ferror(file) != 0) {
        ToolError("reading '%s' failed; the games after the failure are missing", path);
        allGood = false;
    }
    std::fclose(file);
    std::printf("%s: %d games learned, %d refused, %ld records added\n", path, learner.Learned(),
                reader.Refused(), TreeRecordCount(tree) - before);
    std::fflush(stdout);
    if (reader.Games() == 0) {
        ToolError("'%s' holds no games", path);
        allGood = false;
    }
    stop = learner.Stopped();
    return allGood;
}

int RunLearnCommand(int argc, char** argv) {
    if (argc < 1) {
        ToolError("learn needs one or more PGN files");
        PrintUsage(stderr);
        return TOOL_USAGE;
    }
    LearnTree tree;
    // This process is the tree's only writer while it runs.
    if (!tree.HoldInMemory(true)) {
        if (!tree.Damaged())
            ToolError("cannot open or create the learning tree '%s'", LearnTreeFileName());
        return TOOL_BAD_INPUT;
    }
    bool allGood = true;
    for (int i = 0; i < argc; ++i) {
        bool stop = false;
        if (!LearnPgnFile(tree, argv[i], stop)) allGood = false;
        if (stop) break;
    }
    tree.CloseTreeFile();
    return allGood ? TOOL_OK : TOOL_BAD_INPUT;
}
