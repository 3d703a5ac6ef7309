#include "computer/modern/treeuse.h"

#include "search/modern/key.h"
#include "search/modern/table.h"

namespace modern {

namespace {

// A classic mate score: no bound is taken from it, only its move.
constexpr int STORED_MATE = 29000;

// The best move of a position for seeding: the longest searched of those
// whose results do not say they lose; a move of a game, never searched,
// only when its games say it wins. Null when there is none.
const KnownMove* SeedMove(const PositionExperience& e, bool white) {
    const KnownMove* best = nullptr;
    for (int i = 0; i < e.count; ++i) {
        const KnownMove& k = e.moves[i];
        const int32_t results = ResultsFor(k, white);
        if (results < 0 || (k.searchTime <= 0 && results <= 0)) continue;
        if (best == nullptr || k.searchTime > best->searchTime) best = &k;
    }
    return best;
}

struct Seeder {
    Seeder(ModernTable& t, ModernSearcher& s, int b) : table(t), searcher(s), budget(b) {}
    ModernTable& table;
    ModernSearcher& searcher;
    int budget;
    int seeded = 0;
    LearnTree tree;
    PositionExperience experience;

    // Seeds board's position and, plies deeper, the positions after its
    // longest-searched moves.
    void Seed(ChessBoard& board, int plies, Move* first) {
        if (seeded >= TREE_SEED_POSITIONS) return;
        if (!tree_index::Gather(tree, board, experience)) return;
        const bool white = board.WhiteToMove();
        const KnownMove* best = SeedMove(experience, white);
        Move legal;
        if (best != nullptr && board.FindLegalMove(best->move, legal)) {
            searcher.SetRoot(board);
            const int whiteEval = searcher.RootEval();
            const int eval = white ? whiteEval : -whiteEval;
            const int stored = white ? best->move.score : -best->move.score;
            Move bare = legal;
            bare.score = 0;
            if (best->searchTime >= TREE_BOUND_FACTOR * budget && stored < STORED_MATE &&
                stored > -STORED_MATE)
                table.Store(PositionKey(board), bare, stored, eval, TREE_BOUND_DEPTH, BOUND_LOWER);
            else
                table.Store(PositionKey(board), bare, 0, eval, 0, BOUND_NONE);
            ++seeded;
            if (first != nullptr) *first = bare;
        }
        if (plies >= TREE_SEED_PLIES) return;
        // The replies below, longest searched first; experience is reused
        // by the deeper calls, so the moves are copied out.
        Move replies[TREE_SEED_REPLIES];
        int n = 0;
        bool taken[MAX_EXPERIENCE_BRANCHES] = {};
        while (n < TREE_SEED_REPLIES) {
            int pick = -1;
            for (int i = 0; i < experience.count; ++i)
                if (!taken[i] && (pick < 0 || experience.moves[i].searchTime >
                                                  experience.moves[pick].searchTime))
                    pick = i;
            if (pick < 0) break;
            taken[pick] = true;
            replies[n++] = experience.moves[pick].move;
        }
        for (int i = 0; i < n; ++i) {
            Move m;
            if (!board.FindLegalMove(replies[i], m)) continue;
            UnmoveInfo info;
            board.MakeMoveForSide(m, info, true, true);
            Seed(board, plies + 1, nullptr);
            board.UnmakeMoveForSide(m, info);
        }
    }
};

}  // namespace

const KnownMove* TreeMoveToPlay(const PositionExperience& e, bool white, int budget) {
    const KnownMove* best = nullptr;
    int64_t bestWeight = 0;
    for (int i = 0; i < e.count; ++i) {
        const KnownMove& k = e.moves[i];
        const int32_t results = ResultsFor(k, white);
        if (results < 0 || int64_t(k.searchTime) < int64_t(TREE_PLAY_FACTOR) * budget) continue;
        const int64_t weight = int64_t(k.searchTime) + 100 * int64_t(results);
        if (best == nullptr || weight > bestWeight) {
            best = &k;
            bestWeight = weight;
        }
    }
    return best;
}

bool TreeRefutesBookMove(const PositionExperience& e, bool white, Move bookMove) {
    bool loses = false, alternative = false;
    for (int i = 0; i < e.count; ++i) {
        const KnownMove& k = e.moves[i];
        if (k.move.SameMove(bookMove))
            loses = ResultsFor(k, white) < 0;
        else if (ResultsFor(k, white) >= 0)
            alternative = true;
    }
    return loses && alternative;
}

int SeedTableFromTree(const ChessBoard& board, ModernTable& table, ModernSearcher& searcher,
                      int budgetHundredths, ChessBoard& scratch, Move& rootFirst) {
    rootFirst = Move();
    Seeder seeder(table, searcher, budgetHundredths > 0 ? budgetHundredths : 1);
    scratch = board;
    seeder.Seed(scratch, 0, &rootFirst);
    return seeder.seeded;
}

}  // namespace modern
