/*
 * Follows one game through the positions given and the engine's answers, and passes its winner to
 * the learning tree at most once. PositionGiven keeps a copy of the latest position; TakeAnswer
 * adds a verdict and plays the answered move on that copy. When the game ends, Learn asks Winner,
 * which tries the board first, then a mate score, then a run of agreeing verdicts. An answer must
 * be taken before the next position replaces the copy, or it no longer matches and is dropped.
 */
#include "uci/gameresult.h"

#include "board/fatal.h"
#include "learn/lrntree.h"
#include "learn/treeindex.h"
#include "uci/uci.h"

namespace {

// The result on the board: 0 the game goes on, 1 White won, 2 Black won,
// 3 drawn.
int BoardResult(ChessBoard& board, ChessBoard& scratch) {
    MoveList legal;
    if (board.GenMoves(legal, nullptr) == 0) {
        if (!board.SideToMoveInCheck()) return 3;
        return board.WhiteToMove() ? 2 : 1;
    }
    return board.IsDefiniteDraw(scratch) ? 3 : 0;
}

// An edited board matches nothing, not even itself, so it always starts another game.
bool SameRoot(const ChessBoard& a, const ChessBoard& b) {
    if (a.FromFen() != b.FromFen() || a.editedFlag || b.editedFlag) return false;
    if (!a.FromFen()) return true;
    if (a.rootFlags != b.rootFlags || a.rootWhiteToMove != b.rootWhiteToMove) return false;
    for (int i = 0; i < 144; ++i)
        if (a.rootBoard[i] != b.rootBoard[i]) return false;
    return true;
}

}  // namespace

UciGameLearning::UciGameLearning()
    : game(MakeOrFatal<ChessBoard>("Out of memory creating the UCI game")),
      placed(MakeOrFatal<ChessBoard>("Out of memory creating the UCI game")),
      scratch(MakeOrFatal<ChessBoard>("Out of memory creating the UCI game")) {}

UciGameLearning::~UciGameLearning() = default;

bool UciGameLearning::Continues(const ChessBoard& next) const {
    const ChessBoard& g = *game;
    if (!SameRoot(g, next)) return false;
    // Equal length passes, so the same position given twice stays one game.
    if (next.GetPlyCount() < g.GetPlyCount() || g.GetPlyCount() > MAX_GAME_PLIES) return false;
    for (int i = 0; i < g.GetPlyCount(); ++i)
        if (!g.GetPastMove(i).SameMove(next.GetPastMove(i))) return false;
    return true;
}

void UciGameLearning::TakeAnswer(const UciEngine::Answer& answer) {
    if (!active || answer.number == answerSeen || answer.number == 0) return;
    // Marked before the position check, so an answer to another position is dropped for good.
    answerSeen = answer.number;
    ChessBoard& g = *game;
    if (answer.plies != g.GetPlyCount() || answer.hash != g.hashCode) return;
    // What the search thought of the game.
    int verdict = 0;
    lastMate = answer.mateIn != 0;
    if (answer.mateIn != 0) {
        const bool sideWins = answer.mateIn > 0;
        // The mate count is the mover's, the verdict White's: -3 with Black to move compares false
        // with false and gives 1, White wins.
        verdict = sideWins == g.WhiteToMove() ? 1 : -1;
    } else if (answer.whiteScore >= RESULT_MARGIN) {
        verdict = 1;
    } else if (answer.whiteScore <= -RESULT_MARGIN) {
        verdict = -1;
    }
    // Newest first; scores of 620, 40 and 700 leave 1, 0, 1, which names no winner.
    for (int i = RESULT_SEARCHES - 1; i > 0; --i) verdicts[i] = verdicts[i - 1];
    verdicts[0] = verdict;
    if (verdictCount < RESULT_SEARCHES) ++verdictCount;
    // The answer is part of the game.
    Move legal;
    if (g.FindLegalMove(answer.move, legal)) {
        UnmoveInfo info;
        g.MakeMoveForSide(legal, info, true, true);
    }
}

int UciGameLearning::Winner(const char** how) const {
    *how = "";
    if (!active) return 0;
    const int onBoard = BoardResult(*game, *scratch);
    if (onBoard == 3) {
        *how = "a draw on the board";
        return 0;
    }
    if (onBoard != 0) {
        *how = "mate on the board";
        return onBoard;
    }
    // One mate score is enough here, without a full row of searches.
    if (verdictCount > 0 && lastMate && verdicts[0] != 0) {
        *how = "a mate the engine's search found";
        return verdicts[0] > 0 ? 1 : 2;
    }
    if (verdictCount == RESULT_SEARCHES) {
        bool agree = verdicts[0] != 0;
        for (int i = 1; i < RESULT_SEARCHES; ++i) agree = agree && verdicts[i] == verdicts[0];
        if (agree) {
            *how = "the engine's last searches";
            return verdicts[0] > 0 ? 1 : 2;
        }
    }
    return 0;
}

void UciGameLearning::Learn(bool learning) {
    if (!active) return;
    const char* how = "";
    const int winner = Winner(&how);
    // Cleared only after Winner, which returns 0 for an inactive game, and before the early
    // returns, so the game closes even if nothing is learned.
    active = false;
    if (!learning || winner == 0) return;
    LearnTree tree;
    if (!tree_index::PlaceInTree(tree, *game, *placed)) return;
    // The moves of the tree's path to a set-up position were not played here.
    const int firstPly = placed->GetPlyCount() - game->GetPlyCount();
    // With 10 plies in the placed game and 6 played, firstPly is 4.
    if (tree.LearnFromGameAfter(*placed, winner, firstPly))
        UciReply("info string learned the game's result: %s won (%s)",
                 winner == 1 ? "White" : "Black", how);
}

void UciGameLearning::PositionGiven(const ChessBoard& board, bool learning) {
    if (active && !Continues(board)) Learn(learning);
    if (!active) {
        active = true;
        // Old verdicts stay in the array; the zero count hides them.
        verdictCount = 0;
        lastMate = false;
    }
    *game = board;
}

void UciGameLearning::GameOver(bool learning) { Learn(learning); }
