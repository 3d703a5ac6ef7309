// The tree trainer.

#include "learn/trainer.h"

#include <cstdio>

#include "board/notation.h"

TrainerProgress trainerProgress;

namespace {

// Records whose replies the current descent has entered, by depth. A sound
// tree never leads back to one of them.
int32_t trail[TRAINER_DEPTHS];

bool OnTrail(LearnTree& tree, int32_t index, int depth) {
    for (int d = 0; d < depth; ++d) {
        if (trail[d] == index) {
            tree.ReportDamage();
            return true;
        }
    }
    return false;
}

// Reads the next record of a chain; chain 0 is the root chain, absent in an
// empty tree. False at a failed read (damage is reported by the walk).
bool ReadChainRecord(LearnTree& tree, LearnTree::Walk& walk, int32_t index, LearnBranch& branch) {
    if (index == 0 && tree.RecordCount() == 0) return false;
    return tree.FollowLink(walk, index, branch);
}

// The position of the chain is trained when one of its branches was searched
// for at least the limit. False also when a read fails.
bool ChainUntrained(LearnTree& tree, LearnTree::Walk& walk, int32_t chain, int timeLimit) {
    for (int32_t index = chain; index != -1;) {
        LearnBranch branch;
        if (!ReadChainRecord(tree, walk, index, branch) || branch.searchTime >= timeLimit)
            return false;
        index = branch.sibling;
    }
    return true;
}

// The record's move as the generator makes it in this position, or false
// when the move is not legal here (only a damaged file holds such a move).
bool LegalTreeMove(LearnTree& tree, ChessBoard& board, Move stored, Move& move) {
    MoveList legal;
    board.GenMoves(legal, nullptr);
    for (int i = 0; i < legal.count; ++i) {
        if (legal.m[i].SameMove(stored)) {
            move = legal.m[i];
            return true;
        }
    }
    tree.ReportDamage();
    return false;
}

void SearchPosition(LearnTree& tree, int timeLimit, ChessUI& ui, TrainerPlayers players,
                    ChessBoard& board, int target) {
    ui.DrawBoard(board);
    MoveList legal;
    if (board.GenMoves(legal, nullptr) == 0) return;
    const bool white = board.WhiteToMove();
    ChessPlayer& player = white ? players.white : players.black;
    EvalCounter& counter = white ? players.whiteCount : players.blackCount;
    Move move;
    int timeSpent = 0;
    if (!player.GetMove(board, move, timeSpent)) return;
    const uint32_t evaluated = counter.evaluatedCount;

    char text[32];
    FormatMove(board, move, text);
    if (treeVerbose) {
        std::printf(">>> Best move = [%s]    score = %d\n", text, int(move.score));
        std::fflush(stdout);
    }
    const int stored = tree.RememberMove(board, move, timeLimit, evaluated);
    ++trainerProgress.finished;
    if (stored == 1) {
        ++trainerProgress.updates;
        if (treeVerbose) {
            std::printf(">>> Just modified an existing branch.\n");
            std::fflush(stdout);
        }
    } else if (stored == 2) {
        ++trainerProgress.branches;
        ++trainerProgress.remainingAtDepth[target + 1];
        if (treeVerbose) {
            std::printf(">>> Just added a new branch!\n");
            std::fflush(stdout);
        }
    }
    if (treeVerbose) {
        std::printf(">>> finished=%lu  branches=%lu  updates=%lu\n", trainerProgress.finished,
                    trainerProgress.branches, trainerProgress.updates);
        std::fflush(stdout);
    }
}

}  // namespace

unsigned long CountUntrained(LearnTree& tree, LearnTree::Walk& walk, int32_t chain, int targetDepth,
                             int depth, int timeLimit) {
    if (depth > targetDepth) return 0;
    if (depth == targetDepth) return ChainUntrained(tree, walk, chain, timeLimit) ? 1 : 0;
    unsigned long count = 0;
    for (int32_t index = chain; index != -1;) {
        LearnBranch branch;
        if (!ReadChainRecord(tree, walk, index, branch) || OnTrail(tree, index, depth)) return 0;
        trail[depth] = index;
        count += CountUntrained(tree, walk, branch.child, targetDepth, depth + 1, timeLimit);
        if (tree.Damaged()) return 0;
        index = branch.sibling;
    }
    return count;
}

void TrainAtDepth(LearnTree& tree, LearnTree::Walk& walk, int32_t chain, int timeLimit, ChessUI& ui,
                  TrainerPlayers players, ChessBoard& board, int targetDepth, int depth) {
    if (depth < targetDepth) {
        for (int32_t index = chain; index != -1;) {
            LearnBranch branch;
            if (!ReadChainRecord(tree, walk, index, branch) || OnTrail(tree, index, depth)) return;
            Move move;
            if (!LegalTreeMove(tree, board, branch.move, move)) return;
            trail[depth] = index;
            UnmoveInfo info;
            board.MakeMoveForSide(move, info, true, true);
            TrainAtDepth(tree, walk, branch.child, timeLimit, ui, players, board, targetDepth,
                         depth + 1);
            board.UnmakeMoveForSide(move, info);
            if (tree.Damaged()) return;
            index = branch.sibling;
        }
        return;
    }
    if (depth > targetDepth) return;

    unsigned long& remaining = trainerProgress.remainingAtDepth[targetDepth];
    if (treeVerbose && remaining > 0) {
        std::printf("\r###  depth=%d --- Remaining nodes at this depth: %-10lu", depth, remaining);
        std::fflush(stdout);
        PrintTimeEstimate(targetDepth, timeLimit);
    }
    if (!ChainUntrained(tree, walk, chain, timeLimit)) return;
    if (treeVerbose) {
        std::printf("\n");
        std::fflush(stdout);
    }
    if (remaining > 0) --remaining;
    SearchPosition(tree, timeLimit, ui, players, board, targetDepth);
}

void PrintTimeEstimate(int depth, int timeLimit) {
    const long seconds =
        long(double(trainerProgress.remainingAtDepth[depth]) * double(timeLimit) * 0.01);
    const long days = seconds / 86400;
    const long hours = (seconds / 3600) % 24;
    const long minutes = (seconds / 60) % 60;
    std::printf("(");
    if (days >= 1) std::printf("%ld day%s + ", days, days == 1 ? "" : "s");
    std::printf("%02ld:%02ld:%02ld)", hours, minutes, seconds % 60);
    std::fflush(stdout);
}

void TrainTree(LearnTree& tree, TrainerPlayers players, ChessBoard& board, ChessUI& ui,
               int timeLimit) {
    std::printf("Entering tree trainer!\n\n");
    std::fflush(stdout);
    TreeOperation operation(tree);
    if (!tree.OpenForOperation(false)) {
        if (!tree.Damaged()) {
            std::printf("Cannot open training file '%s'\n", LearnTreeFileName());
            std::fflush(stdout);
        }
        return;
    }
    std::printf("Number of nodes in tree = %lu\n", (unsigned long)tree.RecordCount());

    std::printf("[ ");
    for (int d = 0; d < TRAINER_DEPTHS; ++d) {
        LearnTree::Walk walk;
        unsigned long count = 0;
        if (d == 0) {
            // An empty tree has no root chain and counts nothing here.
            count = tree.RecordCount() > 0 && ChainUntrained(tree, walk, 0, timeLimit) ? 1 : 0;
        } else {
            count = CountUntrained(tree, walk, 0, d, 0, timeLimit);
        }
        trainerProgress.remainingAtDepth[d] = count;
        std::printf("%lu ", count);
        std::fflush(stdout);
    }
    std::printf("]\n\n");
    if (tree.Damaged()) return;
    std::printf("Starting training...\n\n");

    for (int d = 0; d <= MAX_TREE_PLIES; ++d) {
        std::printf("###  Examining depth %u\n", unsigned(d));
        std::fflush(stdout);
        LearnTree::Walk walk;
        TrainAtDepth(tree, walk, 0, timeLimit, ui, players, board, d, 0);
        if (tree.Damaged()) return;
    }
}
