// Iterative deepening, the top level of the search, and the prediction of
// the opponent's reply.

#include "board/random.h"
#include "search/searcher.h"

namespace {

// The first of the records whose line starts with the move; with needLine,
// only records that hold more than the move itself count.
const BestPath* FindPath(const BestPath* paths, int count, Move move, bool needLine) {
    for (int i = 0; i < count; ++i)
        if ((!needLine || paths[i].depth > 0) && paths[i].m[0].SameMove(move)) return &paths[i];
    return nullptr;
}

}  // namespace

const BestPath* Searcher::RootPathOf(Move move) const {
    return FindPath(rootPaths, rootPathCount, move, false);
}

template <bool White>
void Searcher::DeepenT(ChessBoard& board, Move& move) {
    using S = SearchSide<White>;
    int first = 0;
    // The opponent played the reply we predicted: the last search's line
    // goes on from here, two moves further on, and the shallow iterations
    // it already covered are skipped.
    if (board.hashCode == expectedReplyHash && followedPath.depth >= 2 && lastCompletedLevel >= 2 &&
        rootMoves.ContainsMove(followedPath.m[2])) {
        for (int i = 0; i <= followedPath.depth - 2; ++i) followedPath.m[i] = followedPath.m[i + 2];
        followedPath.depth -= 2;
        rootPathCount = 1;
        rootPaths[0] = followedPath;
        // The line's move goes first as the line holds it, with the score the
        // last search found for it; its check mark is taken from this
        // position's list.
        for (int i = 0; i < rootMoves.count; ++i) {
            if (rootMoves.m[i].SameMove(followedPath.m[0])) {
                Move front = followedPath.m[0];
                front.source = rootMoves.m[i].source;
                rootMoves.MoveToFront(front);
                break;
            }
        }
        move = rootMoves.m[0];
        first = lastCompletedLevel - 1;
    } else {
        rootPathCount = 0;
        followedPath.depth = 0;
    }

    level = first;
    plyPaths[0].depth = 0;
    lastCompletedLevel = 0;
    prevLevelBestScore = currentBestScore = S::WORST;
    savedTimeLimit = 0;

    if (!searchAborted) {
        while (level <= maxLevel) {
            const Score best = RootSearchT<White>(board, move);
            if (!searchAborted) lastCompletedLevel = level;

            // Search bias: a random choice among the moves within the bias
            // of the best; with bias 1, among those that tie with it.
            if (searchBias != 0) {
                Move candidates[MAX_MOVES];
                int count = 0;
                for (int i = 0; i < rootMoves.count && count < MAX_MOVES; ++i) {
                    int s = rootMoves.m[i].score;
                    bool near = White ? s > move.score - searchBias : s < move.score + searchBias;
                    if (near) candidates[count++] = rootMoves.m[i];
                }
                if (count > 0) move = candidates[ChessRandom(count)];
            }
            // An iteration cut short is told of too when it has a best move
            // of its own, some of its moves being searched whole.
            if (iterationHook && (!searchAborted || best != S::WORST))
                iterationHook(iterationContext, *this, move);

            if (move.score >= MATE_THRESHOLD || move.score <= -MATE_THRESHOLD) break;
            prevLevelBestScore = currentBestScore;
            level += 1;
            if (searchAborted) break;
        }
    }

    // A mate in p plies from here scores MATE_SCORE - 10 p; announce the
    // number of our moves after this one (a mate by this very move is not).
    int s = move.score;
    bool mating = White ? (s >= MATE_THRESHOLD && s < MATE_BY_THE_MOVE)
                        : (s <= -MATE_THRESHOLD && s > -MATE_BY_THE_MOVE);
    if (mating) {
        int magnitude = s < 0 ? -s : s;
        userInterface->ReportMateIn(((MATE_SCORE - magnitude) / 10) / 2);
    }

    // The end of an overrun: the time limit comes back.
    if (savedTimeLimit != 0) {
        SetTimeLimit(savedTimeLimit);
        savedTimeLimit = 0;
    }
}

template <bool White>
Score Searcher::RootSearchT(ChessBoard& board, Move& move) {
    using S = SearchSide<White>;
    pathHashes[0] = board.hashCode;
    Score best = S::WORST;
    if (!searchAborted && rootMoves.count > 0) {
        int bound = White ? -ROOT_BOUND : ROOT_BOUND;
        for (int i = 0; i < rootMoves.count; ++i) {
            // A move already known to lose to a mate is not searched again.
            if (i > 0 && S::Lost(rootMoves.m[i].score)) continue;
            currentRootIndex = i;
            Move m = rootMoves.m[i];
            ++visitedCount;
            ++visitedPerPly[0];
            if (level > 1) userInterface->DisplayCurrentMove(board, m, level);

            const BestPath* old = FindPath(rootPaths, rootPathCount, m, true);
            if (old)
                followedPath = *old;
            else
                followedPath.depth = 0;

            userInterface->TraceSearchMove(0, board, m);
            UnmoveInfo info;
            board.MakeMoveOf<White>(m, info, false, false);
            // The reply's window: from the bound to the far end of the root's.
            const Score alpha = White ? Score(bound) : Score(-ROOT_BOUND);
            const Score beta = White ? ROOT_BOUND : Score(bound);
            const Score score = level > 0 ? SearchT<!White>(board, 1, alpha, beta, true)
                                          : QuiesceT<!White>(board, 1, alpha, beta, true);
            if (!searchAborted) rootMoves.m[i].score = score;
            board.UnmakeMoveOf<White>(m, info);

            const BestPath* recorded = nullptr;
            if (!searchAborted) {
                BestPath* record =
                    const_cast<BestPath*>(FindPath(rootPaths, rootPathCount, m, false));
                if (!record && rootPathCount < MAX_ROOT_PATHS) record = &rootPaths[rootPathCount++];
                if (record) {
                    *record = plyPaths[1];
                    record->m[0] = m;
                    recorded = record;
                } else {
                    userInterface->ReportWarning("BestPath top-level-move overflow!");
                }
            }

            if (searchAborted) {
                // The move cut short and the unsearched ones sort last.
                if (i > 0)
                    for (int j = i; j < rootMoves.count; ++j) rootMoves.m[j].score = S::WORST;
                break;
            }

            if (S::Better(score, best)) {
                move = m;
                move.score = score;
                best = score;
                currentBestScore = score;
                if (level > 1) {
                    userInterface->DisplayBestMoveSoFar(board, move, level);
                    if (recorded) userInterface->DisplayBestPath(board, *recorded);
                }
            }
            if (White ? score >= bound : score < bound) bound = score;
        }
    }
    MovePicker::Sort<White>(rootMoves);
    userInterface->TraceSearchScore(0, board, best);
    return best;
}

void Searcher::PredictReply(ChessBoard& board, Move move) {
    const BestPath* record = FindPath(rootPaths, rootPathCount, move, true);
    if (!record) {
        followedPath.depth = 0;
        expectedReplyHash = 0;
        return;
    }
    followedPath = *record;
    expectedReplyHash = 0;
    if (followedPath.depth <= 1) return;

    // Our move, then the predicted reply, made only if it is legal there.
    Move mine = move;
    UnmoveInfo mineInfo;
    board.MakeMoveForSide(mine, mineInfo, true, true);
    MoveList replies;
    board.GenMoves(replies, nullptr);
    for (int i = 0; i < replies.count; ++i) {
        if (!replies.m[i].SameMove(followedPath.m[1])) continue;
        Move reply = replies.m[i];
        UnmoveInfo replyInfo;
        board.MakeMoveForSide(reply, replyInfo, true, true);
        expectedReplyHash = board.hashCode;
        board.UnmakeMoveForSide(reply, replyInfo);
        break;
    }
    board.UnmakeMoveForSide(mine, mineInfo);
}

void Searcher::Deepen(ChessBoard& board, Move& move) {
    if (board.WhiteToMove())
        DeepenT<true>(board, move);
    else
        DeepenT<false>(board, move);
}

void Searcher::DeepenWhite(ChessBoard& board, Move& move) { DeepenT<true>(board, move); }
void Searcher::DeepenBlack(ChessBoard& board, Move& move) { DeepenT<false>(board, move); }
Score Searcher::RootSearchWhite(ChessBoard& board, Move& move) {
    return RootSearchT<true>(board, move);
}
Score Searcher::RootSearchBlack(ChessBoard& board, Move& move) {
    return RootSearchT<false>(board, move);
}
