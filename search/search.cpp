// The search below the top level: full-width alpha-beta nodes with their
// table, draw and repetition tests, quiescence nodes, the best line of every
// ply, and the time test. Scores are never negated between plies: White's
// nodes maximise, Black's minimise.
#include "search/clock.h"
#include "search/searcher.h"
#include "search/transtable.h"

// The best line of the node at ply: move m, then the line of the child.
void Searcher::RecordLine(int ply, Move m) {
    BestPath& line = plyPaths[ply];
    const BestPath& child = plyPaths[ply + 1];
    line.m[ply] = m;
    line.depth = child.depth;
    for (int i = ply + 1; i <= child.depth; ++i) line.m[i] = child.m[i];
}

template <bool White>
Score Searcher::SearchT(ChessBoard& board, int ply, Score alpha, Score beta, bool follow) {
    using S = SearchSide<White>;
    if (TimeIsUp()) return S::WORST;

    // Repetition along the line: compare with the earlier positions that had
    // the same side to move, the one two plies back excluded. A hash match
    // that the exact count does not confirm is a collision.
    if (ply < level && ply < PATH_HASH_PLIES) {
        pathHashes[ply] = board.hashCode;
        for (int k = ply % 2; k < ply - 2; k += 2) {
            if (pathHashes[k] != board.hashCode) continue;
            if (board.CountRepetitions(ReplayBoard()) != 1) {
                plyPaths[ply].depth = ply - 1;  // the line ends here
                return 0;
            }
            break;
        }
    }

    lastNodePly = ply;
    const TranspositionEntry* found = White ? table.LookupWhite(board) : table.LookupBlack(board);
    TranspositionEntry entry;
    if (found) entry = *found;
    const Move tableMove = found ? entry.move : Move();
    lastTableMove = tableMove;
    const MovePicker picker = PickerAt(ply, follow, tableMove);

    // The moves are scored only once it is known that they will be searched:
    // not for a node with no moves, a draw or a table cut-off.
    MoveList list;
    board.GenLegalMoves<White, GenKind::ALL>(list);
    const int n = list.count;
    generatedCount += n;
    if (ply < PER_PLY_COUNTERS) {
        generatedPerPly[ply] += n;
        if (ply < PATH_HASH_PLIES) plyPaths[ply].depth = ply - 1;
    }

    if (n == 0) {
        const bool inCheck = White ? board.WhiteInCheck() : board.BlackInCheck();
        const Score score = inCheck ? Score(MatedScore(White, ply)) : Score(0);
        userInterface->TraceSearchScore(ply, board, score);
        return score;
    }
    int repCount = 0;
    if (board.IsDefiniteDraw(ReplayBoard(), &repCount)) {
        userInterface->TraceSearchScore(ply, board, 0);
        return 0;
    }

    // Table cut-off: deep enough, not a position met twice, a move that is
    // legal here, and a result that answers this window.
    const int tableSlot = found ? MovePicker::SlotOfMove(list, entry.move) : -1;
    if (found && entry.depth >= level - ply && repCount < 2 && tableSlot >= 0 &&
        (entry.IsExact() || (entry.alpha <= alpha && beta <= entry.beta))) {
        userInterface->TraceSearchScore(ply, board, entry.move.score);
        return AdjustStoredScore(entry, ply);
    }
    // The move of the followed line or the table's move is searched first
    // whatever the others score, and a cut-off after it often spares
    // scoring them. They are scored after it as they would have been
    // before it: the board and the picker are the same again, and the
    // history counters they read are saved for them if a node of this
    // side's colour below changes the history meanwhile.
    PendingScores* pending = nullptr;
    int lead = picker.LeadingMove<White>(list, tableSlot);
    // Only when the followed line's move leads may the table's move be
    // among the moves scored after it.
    const bool restMayLead = lead != tableSlot;
    if (lead < 0) {
        picker.ScoreMoves<White, false, false>(board, list.m, n);
    } else if (pendingCount[White] == MAX_PENDING) {
        picker.ScoreMoves<White>(board, list.m, n);
        lead = -1;
    } else {
        if (lead > 0) {
            const Move t = list.m[0];
            list.m[0] = list.m[lead];
            list.m[lead] = t;
        }
        pending = &pendingScores[White][pendingCount[White]++];
        pending->moves = list.m + 1;
        pending->count = n - 1;
        pending->historySaved = false;
    }

    Score best = S::WORST;
    Move bestMove;
    bool haveBest = false;
    for (int i = 0; i < n; ++i) {
        if (i > 0 || lead < 0) MovePicker::Pick<White>(list, i);
        Move& m = list.m[i];
        const Score score = SearchChildT<White>(board, ply, m, alpha, beta, follow, ply < level);

        if (S::Better(score, best)) {
            best = score;
            m.score = score;
            bestMove = m;
            haveBest = true;
            if (ply < LINE_PLY_LIMIT) RecordLine(ply, m);
        }
        if (i == 0 && pending) {
            const bool historySaved = pending->historySaved;
            EndPendingScores(White);
            pending = nullptr;
            if (S::CutOrNarrow(score, alpha, beta, searchBias)) break;
            Move* rest = list.m + 1;
            if (restMayLead) {
                if (historySaved)
                    picker.ScoreMoves<White, true>(board, rest, n - 1);
                else
                    picker.ScoreMoves<White>(board, rest, n - 1);
            } else {
                if (historySaved)
                    picker.ScoreMoves<White, true, false>(board, rest, n - 1);
                else
                    picker.ScoreMoves<White, false, false>(board, rest, n - 1);
            }
            continue;
        }
        if (S::CutOrNarrow(score, alpha, beta, searchBias)) break;
    }

    if (haveBest) {
        Score* history = White ? whiteHistory : blackHistory;
        if (pendingSaved[White] < pendingCount[White]) SaveHistoryOfPending<White>();
        const int index = White ? WhiteSquarePairIndex(bestMove) : BlackSquarePairIndex(bestMove);
        if (history[index] < HISTORY_LIMIT) history[index] = Score(history[index] + HISTORY_STEP);
        // A node cut short by the clock has no result worth keeping: its
        // best score may be a child's abort value.
        if (!searchAborted) {
            if constexpr (White)
                table.StoreWhite(board, level, ply, bestMove, alpha, beta);
            else
                table.StoreBlack(board, level, ply, bestMove, alpha, beta);
        }
    }
    userInterface->TraceSearchScore(ply, board, best);
    return best;
}

template <bool White>
Score Searcher::QuiesceT(ChessBoard& board, int ply, Score alpha, Score beta, bool follow) {
    using S = SearchSide<White>;
    if (TimeIsUp()) return S::WORST;

    const Score standPat =
        (White ? whiteEvaluator : blackEvaluator)(*this, board, ply, alpha, beta);
    if (ply < PATH_HASH_PLIES) plyPaths[ply].depth = ply - 1;
    // Stand pat: the side to move need not capture at all. The score starts
    // the node's best but does not narrow the children's window.
    if (White ? standPat >= beta + searchBias : standPat <= alpha - searchBias) {
        userInterface->TraceSearchScore(ply, board, standPat);
        return standPat;
    }

    lastNodePly = ply;
    const MovePicker picker = PickerAt(ply, follow, lastTableMove);
    // The moves are picked in sorted order as they are searched. Right after
    // the full-width plies all moves are generated and quiet checks are tried
    // as well as captures: the others are picked in their turn and skipped,
    // so the moves tried come in the order of the sorted full list, and
    // scoring it counts them. Captures alone are scored only when there are
    // some.
    MoveList list;
    const bool capturesOnly = ply > level + quiescentCheckPlies;
    int n;
    if (capturesOnly) {
        board.GenLegalMoves<White, GenKind::CAPTURES>(list);
        n = list.count;
    } else {
        board.GenLegalMoves<White, GenKind::ALL>(list);
        n = picker.ScoreMoves<White, false, true, true>(board, list.m, list.count);
    }
    generatedCount += n;
    if (ply < PER_PLY_COUNTERS) generatedPerPly[ply] += n;
    if (n == 0) {
        userInterface->TraceSearchScore(ply, board, standPat);
        return standPat;
    }
    if (capturesOnly) picker.ScoreMoves<White>(board, list.m, list.count);

    // The picking stops after the last of the n moves tried: the moves left
    // are all skipped ones.
    Score best = standPat;
    int untried = n;
    for (int i = 0; untried > 0; ++i) {
        MovePicker::Pick<White>(list, i);
        Move& m = list.m[i];
        if (!capturesOnly && !IsTactical(board, m)) continue;
        --untried;
        // A side in check answers with all its moves, and is mated if it
        // has none.
        const Score score = SearchChildT<White>(board, ply, m, alpha, beta, follow, m.GivesCheck());

        if (S::Better(score, best)) {
            best = score;
            m.score = score;
            if (ply < LINE_PLY_LIMIT) RecordLine(ply, m);
        }
        if (S::CutOrNarrow(score, alpha, beta, searchBias)) break;
    }
    userInterface->TraceSearchScore(ply, board, best);
    return best;
}

// One child of a node: counted, shown to the trace, made, searched full
// width or in quiescence for the other side, and taken back.
template <bool White>
Score Searcher::SearchChildT(ChessBoard& board, int ply, Move m, Score alpha, Score beta,
                             bool follow, bool fullWidth) {
    ++visitedCount;
    if (ply < PER_PLY_COUNTERS) ++visitedPerPly[ply];
    const bool childFollow = follow && ply <= followedPath.depth && m.SameMove(followedPath.m[ply]);
    userInterface->TraceSearchMove(ply, board, m);
    UnmoveInfo info;
    board.MakeMoveOf<White>(m, info, false, false);
    const Score score = fullWidth ? SearchT<!White>(board, ply + 1, alpha, beta, childFollow)
                                  : QuiesceT<!White>(board, ply + 1, alpha, beta, childFollow);
    board.UnmakeMoveOf<White>(m, info);
    return score;
}

template <bool White>
void Searcher::SaveHistoryOfPending() {
    const Score* history = White ? whiteHistory : blackHistory;
    for (int k = pendingSaved[White]; k < pendingCount[White]; ++k) {
        PendingScores& p = pendingScores[White][k];
        for (int j = 0; j < p.count; ++j) {
            Move& m = p.moves[j];
            m.score = history[White ? WhiteSquarePairIndex(m) : BlackSquarePairIndex(m)];
        }
        p.historySaved = true;
    }
    pendingSaved[White] = pendingCount[White];
}

void Searcher::EndPendingScores(bool white) {
    const int side = white ? 1 : 0;
    --pendingCount[side];
    if (pendingSaved[side] > pendingCount[side]) pendingSaved[side] = pendingCount[side];
}

template void Searcher::SaveHistoryOfPending<true>();
template void Searcher::SaveHistoryOfPending<false>();

bool Searcher::CheckTimeIsUp() {
    if (searchAborted) return true;
    const uint8_t wanted = attention.load(std::memory_order_relaxed);
    if (wanted & PROGRESS_WANTED) {
        attention.fetch_and(uint8_t(~PROGRESS_WANTED), std::memory_order_relaxed);
        if (progressHook) progressHook(progressContext, *this);
    }
    if ((wanted & STOP_WANTED) || (nodeLimit != 0 && visitedCount >= nodeLimit)) {
        searchAborted = true;
        return true;
    }
    if (!timedSearch) return false;
    if (clock.Poll() != SearchClock::Reading::TIME_UP) return false;
    // Time is up. If the best top-level score has dropped by more than 30
    // for the side to move, the iteration in progress may finish without a
    // clock (the overrun); no further iteration starts.
    if (Overruns(extendedSearch, searchingWhite, prevLevelBestScore, currentBestScore)) {
        savedTimeLimit = timeLimit;
        maxLevel = level;
        timedSearch = false;
        searchAborted = false;
        userInterface->ReportOvertime(level, prevLevelBestScore, currentBestScore);
        return false;
    }
    clock.Expire();
    searchAborted = true;
    return true;
}

Score Searcher::SearchWhite(ChessBoard& board, int ply, Score alpha, Score beta, bool follow) {
    return SearchT<true>(board, ply, alpha, beta, follow);
}
Score Searcher::SearchBlack(ChessBoard& board, int ply, Score alpha, Score beta, bool follow) {
    return SearchT<false>(board, ply, alpha, beta, follow);
}
Score Searcher::QuiesceWhite(ChessBoard& board, int ply, Score alpha, Score beta, bool follow) {
    return QuiesceT<true>(board, ply, alpha, beta, follow);
}
Score Searcher::QuiesceBlack(ChessBoard& board, int ply, Score alpha, Score beta, bool follow) {
    return QuiesceT<false>(board, ply, alpha, beta, follow);
}

// Both colours of the node searches, for the root search in deepen.cpp.
template Score Searcher::SearchT<true>(ChessBoard&, int, Score, Score, bool);
template Score Searcher::SearchT<false>(ChessBoard&, int, Score, Score, bool);
template Score Searcher::QuiesceT<true>(ChessBoard&, int, Score, Score, bool);
template Score Searcher::QuiesceT<false>(ChessBoard&, int, Score, Score, bool);
