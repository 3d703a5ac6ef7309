// Playing from experience: a move stored for the current position, chosen at
// random with weights from search effort and game results.

#include <climits>

#include "board/random.h"
#include "learn/lrntree.h"

namespace {

// Each weight is bounded so that the sum of MAX_EXPERIENCE_BRANCHES of them
// stays below 2^30, within reach of a two-part draw.
constexpr int64_t MAX_WEIGHT = int64_t(1) << 23;

// A uniform number 0 .. sum - 1. ChessRandom gives 15 bits; a larger sum
// takes two draws, so that every branch with a weight can still be chosen.
int DrawBelow(int64_t sum) {
    if (sum <= 32768) return ChessRandom(int(sum));
    const int64_t high = ChessRandom(32768);
    const int64_t low = ChessRandom(32768);
    return int((high * 32768 + low) % sum);
}

}  // namespace

bool LearnTree::ChooseExperienceMove(ChessBoard& board, Move& move, int minSearchTime,
                                     const MoveList& legalMoves) {
    if (board.OffBookPosition()) return false;
    TreeOperation operation(*this);
    if (!OpenForOperation(false)) return false;
    const int plies = board.GetPlyCount();
    if (plies > MAX_TREE_PLIES + 1) return false;  // deeper than anything the tree records

    Walk walk;
    int32_t path[MAX_TREE_PLIES + 1];
    int found = 0;
    int32_t chain = -1;
    if (!WalkPath(walk, board, plies, path, found, chain) || found < plies) return false;

    int32_t indexes[MAX_EXPERIENCE_BRANCHES];
    Move moves[MAX_EXPERIENCE_BRANCHES];
    int64_t weights[MAX_EXPERIENCE_BRANCHES];
    int kept = 0;
    int64_t sum = 0;
    int64_t longest = INT64_MIN;
    const bool white = board.WhiteToMove();
    for (int32_t index = chain; index != -1 && kept < MAX_EXPERIENCE_BRANCHES;) {
        LearnBranch branch;
        if (!FollowLink(walk, index, branch)) return false;
        // Whole seconds of search, and five per game won by the side to move
        // through this branch (less five per game lost).
        const int64_t results = 5 * int64_t(branch.winBalance);
        int64_t weight = branch.searchTime / 100 + (white ? results : -results);
        weight = weight < 0 ? 0 : weight > MAX_WEIGHT ? MAX_WEIGHT : weight;
        indexes[kept] = index;
        moves[kept] = branch.move;
        weights[kept] = weight;
        ++kept;
        sum += weight;
        if (branch.searchTime > longest) longest = branch.searchTime;
        index = branch.sibling;
    }
    // Only a search at least as long as the caller's own is worth trusting.
    if (kept == 0 || longest < minSearchTime || sum == 0) return false;

    int64_t r = DrawBelow(sum);
    int chosen = 0;
    while (chosen < kept - 1 && (r -= weights[chosen]) >= 0) ++chosen;

    // The stored move is played only when it is legal here; its check mark
    // is the one the move generator gives it in this position.
    const Move stored = moves[chosen];
    const Move* legal = legalMoves.Find(stored);
    if (legal == nullptr) return false;
    move = *legal;
    move.score = stored.score;

    // The use is counted while the tree can be written.
    LearnBranch branch;
    if (!TreeWritesFailed() && ReadBranch(indexes[chosen], branch)) {
        branch.useCount = AddSaturated(branch.useCount, 1);
        WriteBranch(indexes[chosen], branch);
    }
    return true;
}
