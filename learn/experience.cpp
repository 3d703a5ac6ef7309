// Storing experience: the moves that searches chose, and the results of
// finished games.

#include <climits>
#include <cstring>

#include "learn/lrntree.h"

namespace {

// The game's plies that take part in a path walk; moves past the board's
// history store are not known.
int HistoryPlies(const ChessBoard& board) {
    const int plies = board.GetPlyCount();
    return plies > MAX_GAME_PLIES ? MAX_GAME_PLIES : plies;
}

}  // namespace

int LearnTree::RememberMove(ChessBoard& board, Move move, int searchTime, uint32_t nodesEvaluated) {
    if (board.OffBookPosition()) return 0;
    const int plies = board.GetPlyCount();
    if (plies > MAX_TREE_PLIES || TreeWritesFailed()) return 0;
    TreeOperation operation(*this);
    if (!OpenForOperation(true)) return 0;

    Walk walk;
    int32_t path[MAX_TREE_PLIES + 1];
    int found = 0;
    int32_t chain = -1;
    if (!WalkPath(walk, board, plies, path, found, chain)) return 0;

    // The rest of the game's path is not in the tree yet: add it, each new
    // record becoming the parent of the next. A failure stops here, so no
    // later record is ever linked under a record that is not in the tree.
    int32_t parent = found > 0 ? path[found - 1] : -1;
    for (int i = found; i < plies; ++i) {
        LearnBranch branch;
        branch.move = board.GetPastMove(i);
        const int32_t index = AppendBranch(branch);
        if (index < 0 || !LinkBranch(parent, index, branch)) return 0;
        parent = index;
        chain = -1;
    }

    // The replies already known in this position.
    const int32_t nodes =
        nodesEvaluated > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(nodesEvaluated);
    for (int32_t index = chain; index != -1;) {
        LearnBranch branch;
        if (!FollowLink(walk, index, branch)) return 0;
        if (BranchMatches(branch, move)) {
            // An evaluation count, when the branch has one, measures effort
            // better than the time limit does.
            const bool improves = branch.nodesEvaluated > 0 ? nodes > branch.nodesEvaluated
                                                            : searchTime > branch.searchTime;
            if (improves) {
                branch.useCount = AddSaturated(branch.useCount, 1);
                branch.searchTime = searchTime;
                branch.move.score = move.score;
                branch.nodesEvaluated = nodes;
                if (!WriteBranch(index, branch)) return 0;
            }
            return 1;
        }
        index = branch.sibling;
    }

    LearnBranch branch;
    branch.move = move;
    branch.searchTime = searchTime;
    branch.nodesEvaluated = nodes;
    branch.useCount = 1;
    const int32_t index = AppendBranch(branch);
    if (index < 0 || !LinkBranch(parent, index, branch)) return 0;
    return 2;
}

bool LearnTree::CountUse(int32_t index, Move move) {
    if (index < 0 || TreeWritesFailed()) return false;
    TreeOperation operation(*this);
    if (!OpenForOperation(false) || index >= RecordCount()) return false;
    LearnBranch branch;
    if (!ReadBranch(index, branch) || !BranchMatches(branch, move)) return false;
    branch.useCount = AddSaturated(branch.useCount, 1);
    return WriteBranch(index, branch);
}

bool LearnTree::LearnFromGame(ChessBoard& board, int winner) {
    return LearnFromGameAfter(board, winner, 0);
}

bool LearnTree::LearnFromGameAfter(ChessBoard& board, int winner, int firstPly) {
    if (winner != 1 && winner != 2) return true;
    // An edited game's history does not describe its position.
    if (board.OffBookPosition()) return true;
    if (TreeWritesFailed()) return false;  // said when it failed
    TreeOperation operation(*this);
    if (!OpenForOperation(false)) return false;

    // The whole path is read first, so that a damaged file is found before
    // anything is written and nothing is written through a broken link.
    Walk walk;
    static int32_t path[MAX_GAME_PLIES];
    int found = 0;
    int32_t chain = -1;
    if (!WalkPath(walk, board, HistoryPlies(board), path, found, chain)) return false;

    // Every branch of the game gets the same delta: the balance counts from
    // White's side for White's moves and Black's alike.
    const int32_t delta = winner == 1 ? 1 : -1;
    for (int i = firstPly > 0 ? firstPly : 0; i < found; ++i) {
        LearnBranch branch;
        if (!ReadBranch(path[i], branch)) return false;
        branch.winBalance = AddSaturated(branch.winBalance, delta);
        if (!WriteBranch(path[i], branch)) return false;
    }
    return true;
}
