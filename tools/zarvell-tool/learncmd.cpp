// zarvell-tool learn: the games of PGN files taken into the learning tree.
//
// Each game is stored as a game file is absorbed (its first moves, as moves
// of no search effort) and its result is then added along its path as at the
// end of a game at the console. The tree counts games, not distinct games:
// a game learned twice counts its result twice.
#include "tools/zarvell-tool/learncmd.h"

#include "learn/lrntree.h"
#include "learn/treeindex.h"
#include "tools/zarvell-tool/tool.h"

namespace {

// A game the reader set up as edits, as a game from its set-up position:
// the history up to the last edit record gives the position, the moves
// after it the game. False when the edits give no position FEN can hold.
bool AsFenGame(const ChessBoard& edited, ChessBoard& replay, ChessBoard& fenGame) {
    const int plies = edited.GetPlyCount() < MAX_GAME_PLIES ? edited.GetPlyCount() : MAX_GAME_PLIES;
    int lastEdit = -1;
    for (int i = 0; i < plies; ++i)
        if (edited.GetPastMove(i).IsEditRecord()) lastEdit = i;
    replay.Reset();
    for (int i = 0; i <= lastEdit; ++i) {
        Move m = edited.GetPastMove(i);
        if (m.IsEditRecord()) {
            if (!replay.ReplayEditRecord(m)) return false;
        } else {
            UnmoveInfo info;
            replay.MakeMoveForSide(m, info, true, true);
        }
    }
    char fen[128];
    replay.WriteFen(fen, sizeof fen);
    fenGame.Reset();
    if (!fenGame.SetupFromFen(fen).ok) return false;
    for (int i = lastEdit + 1; i < plies; ++i) {
        Move legal;
        if (!fenGame.FindLegalMove(edited.GetPastMove(i), legal)) return false;
        UnmoveInfo info;
        fenGame.MakeMoveForSide(legal, info, true, true);
    }
    return true;
}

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

bool PgnTreeLearner::TakeGame(int number, ChessBoard& taken, PgnResult result) {
    ChessBoard* chosen = &taken;
    if (taken.OffBookPosition()) {
        // A game from a set-up position is stored under the path that
        // leads to that position in the tree, when the tree knows one.
        if (!boards) boards = std::make_unique<Boards>();
        if (!AsFenGame(taken, boards->replay, boards->fenGame) ||
            !tree_index::PlaceInTree(tree, boards->fenGame, boards->placed)) {
            if (tree.Damaged()) {
                stopped = true;
                return false;
            }
            ToolError(
                "game %d: it starts from a set-up position that the learning tree does not "
                "know; game skipped (learn first a game that reaches the position from the "
                "initial position, or give the game with its moves from the initial position)",
                number);
            ++refusedSetUps;
            return false;
        }
        chosen = &boards->placed;
    }
    ChessBoard& game = *chosen;
    // The path's own moves were not played in this game.
    const int firstPly = chosen == &taken ? 0 : game.GetPlyCount() - boards->fenGame.GetPlyCount();
    if (!tree.AbsorbGame(game) || !tree.LearnFromGameAfter(game, ResultWinner(result), firstPly)) {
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
    tree_index::NoteWrite(tree, game);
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
                reader.Refused() + learner.RefusedSetUps(), TreeRecordCount(tree) - before);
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
