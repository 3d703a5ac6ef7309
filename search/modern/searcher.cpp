#include "search/modern/searcher.h"

#include <cmath>
#include <cstring>

#include "search/modern/key.h"
#include "search/modern/see.h"
#include "search/modern/threads.h"

namespace modern {

namespace {

// Late-move reductions by remaining depth and move number.
struct ReductionTable {
    int8_t r[64][64];
    ReductionTable() {
        for (int d = 0; d < 64; ++d)
            for (int m = 0; m < 64; ++m)
                r[d][m] = (d == 0 || m == 0)
                              ? 0
                              : int8_t(0.75 + std::log(double(d)) * std::log(double(m)) / 2.25);
    }
};
const ReductionTable REDUCTIONS;

int Reduction(int depth, int moveNumber) {
    return REDUCTIONS.r[depth < 63 ? depth : 63][moveNumber < 63 ? moveNumber : 63];
}

constexpr int HISTORY_MAX = 16384;

// A search this long says which root move it takes up.
constexpr int CURRENT_MOVE_AFTER_MS = 1000;

// A mate score stored in the table counts from the node, not the root.
int ToTable(int score, int ply) {
    if (score >= MATE_BOUND) return score + ply;
    if (score <= -MATE_BOUND) return score - ply;
    return score;
}
int FromTable(int score, int ply) {
    if (score >= MATE_BOUND) return score - ply;
    if (score <= -MATE_BOUND) return score + ply;
    return score;
}

bool IsTactical(const ChessBoard& board, Move m) {
    if (!m.IsSpecial()) return board.board[m.dest] != EMPTY_SQUARE;
    return m.IsPromotion() || m.IsEnPassant();
}

int Square64Of(int offset) { return Square64[offset]; }

// The 0..63 square the move's piece lands on (castling: the king's).
int LandingSquare(Move m, bool white) {
    if (!m.IsSpecial()) return Square64[m.dest];
    const int to = m.Landing(white);
    return to > 0 ? Square64[to] : 0;
}

// The side has a piece besides its king and pawns: a pass is then seldom
// the best it has (no zugzwang to fear).
bool HasPieces(const ChessBoard& board, bool white) {
    const uint64_t own = board.occupied[white ? 0 : 1];
    const uint64_t* k = board.kinds;
    return (own & (k[KIND_KNIGHT] | k[KIND_BISHOP] | k[KIND_ROOK] | k[KIND_QUEEN])) != 0;
}

void Bonus(int& entry, int bonus) {
    entry += bonus - entry * (bonus < 0 ? -bonus : bonus) / HISTORY_MAX;
}

// Between moves of equal score, the order of their squares as the side to
// move sees them, so that colour twins are searched alike whatever order
// the generator gives each colour's moves in.
int TieOrder(Move m, bool white) {
    const int flip = white ? 0 : 56;
    return ((Square64[m.From()] ^ flip) << 10) | ((LandingSquare(m, white) ^ flip) << 4) |
           m.PromotionPiece();
}

// A move's place in the picking order: its score, then its squares.
int64_t OrderKey(int score, Move m, bool white) {
    return (int64_t(score) << 16) | (0xFFFF - TieOrder(m, white));
}
int ScoreOf(int64_t key) { return int(key >> 16); }

// The best of the moves not yet tried goes to position i.
void PickNext(MoveList& list, int64_t* scores, int i) {
    int best = i;
    for (int j = i + 1; j < list.count; ++j)
        if (scores[j] > scores[best]) best = j;
    if (best != i) {
        const Move m = list.m[i];
        list.m[i] = list.m[best];
        list.m[best] = m;
        const int64_t s = scores[i];
        scores[i] = scores[best];
        scores[best] = s;
    }
}

}  // namespace

ModernSearcher::ModernSearcher(ModernShared& s, bool main) : shared(s), mainThread(main) {
    NewGame();
}

void ModernSearcher::NewGame() {
    std::memset(history, 0, sizeof history);
    std::memset(counterMoves, 0, sizeof counterMoves);
}

int ModernSearcher::ElapsedMs() const {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - shared.start)
                   .count());
}

int ModernSearcher::Evaluate() {
    int s = evaluate(counter, board);
    if (s >= MATE_BOUND) s = MATE_BOUND - 1;
    if (s <= -MATE_BOUND) s = -MATE_BOUND + 1;
    return board.WhiteToMove() ? s : -s;
}

int ModernSearcher::RootEval() {
    const int s = Evaluate();
    return board.WhiteToMove() ? s : -s;
}

int ModernSearcher::SetRoot(const ChessBoard& root, const MoveList* only) {
    board = root;
    currentRoot = -1;
    evaluate = EvaluatorFor(board, modernEvaluation);
    // The positions since the last capture or pawn move, replayed from the
    // game's start, so that the search sees a return to any of them.
    keyCount = 0;
    const int clock = board.HalfmoveClock();
    const int played = board.GetPlyCount();
    bool replayable = !board.editedFlag && played <= MAX_GAME_PLIES && clock > 0;
    for (int i = 0; replayable && i < played; ++i)
        if (board.gameHistory[i].IsEditRecord()) replayable = false;
    if (replayable) {
        ChessBoard& scratch = counter.ReplayBoard();
        scratch.Reset();
        if (board.FromFen()) scratch.LoadRootOf(board);
        const int first = played - clock;  // the first position that may repeat
        for (int i = 0; i < played; ++i) {
            if (i >= first) keys[keyCount++] = PositionKey(scratch);
            Move m = board.gameHistory[i];
            UnmoveInfo info;
            scratch.MakeMoveForSide(m, info, true, true);
        }
    }
    rootHalfmoveKeys = keyCount;
    keys[keyCount++] = PositionKey(board);

    MoveList list;
    board.GenMoves(list, nullptr);
    // The first iteration's order: captures by what they win, then the rest
    // by their squares (the same for both colours).
    int64_t scores[MOVE_LIST_CAPACITY];
    for (Frame& f : stack) f.killers[0] = f.killers[1] = Move();
    ScoreMoves(list, Move(), 0, scores);
    for (int i = 0; i < list.count; ++i) PickNext(list, scores, i);
    rootCount = 0;
    for (int i = 0; i < list.count; ++i) {
        if (only != nullptr && only->count > 0 && !only->ContainsMove(list.m[i])) continue;
        RootMove& rm = rootMoves[rootCount++];
        rm = RootMove();
        rm.move = list.m[i];
        rm.move.score = 0;
    }
    return rootCount;
}

uint64_t ModernSearcher::AllNodes() const {
    uint64_t total = Nodes();
    for (int i = 0; i < shared.helperCount; ++i) total += shared.helpers[i]->Nodes();
    return total;
}

bool ModernSearcher::CheckStop() {
    if (shared.stop.load(std::memory_order_relaxed)) return true;
    if (!mainThread) return shared.helpersDone.load(std::memory_order_relaxed);
    const ModernLimits& l = shared.limits;
    const uint64_t own = Nodes();
    // Alone, the node limit is exact; with helpers their counts are
    // gathered only now and then. A player's own count of nodes (a
    // level's) lets the first iteration end, whose answer is the fallback.
    const bool alone = shared.helperCount == 0;
    if ((l.nodes != 0 && (alone ? own >= l.nodes : (own & 255) == 0 && AllNodes() >= l.nodes)) ||
        (l.playerNodes != 0 && rootDepth > 1 &&
         (alone ? own >= l.playerNodes : (own & 255) == 0 && AllNodes() >= l.playerNodes))) {
        shared.stop.store(true);
        return true;
    }
    if ((own & 1023) == 0) {
        if (shared.progressWanted.load(std::memory_order_relaxed)) {
            shared.progressWanted.store(false, std::memory_order_relaxed);
            if (shared.progress) shared.progress(shared.progressContext, *this);
        }
        if (l.timed && !shared.pondering.load()) {
            const int ms = ElapsedMs();
            // The first iteration always ends: its answer is the fallback.
            if (rootDepth > 1 && ms >= l.stopMs) shared.stop.store(true);
            // The expected move played after as long a thought as the move
            // deserves: the answer is ready.
            if (shared.ponderHit.load()) {
                shared.ponderHit.store(false);
                if (ms >= (l.fixedTime ? l.stopMs : l.optimumMs)) shared.stop.store(true);
            }
        }
        return shared.stop.load(std::memory_order_relaxed);
    }
    return false;
}

bool ModernSearcher::IsRepetition(int ply) const {
    const int current = keyCount - 1;
    int back = board.HalfmoveClock();
    if (back > stack[ply].pliesFromNull) back = stack[ply].pliesFromNull;
    const uint64_t key = keys[current];
    for (int i = current - 4; i >= 0 && i >= current - back; i -= 2)
        if (keys[i] == key) return true;
    return false;
}

void ModernSearcher::MakeMove(Move& m, UnmoveInfo& info, int ply) {
    Frame& f = stack[ply];
    f.move = m;
    const int landing = m.Landing(board.WhiteToMove());
    f.landing = landing > 0 ? Square64Of(landing) : 0;
    const PieceWord moved =
        m.IsPromotion() ? (board.WhiteToMove() ? W_PAWN : B_PAWN) : board.board[m.From()];
    f.movedPiece = PieceIndex(moved);
    if (board.WhiteToMove())
        board.MakeWhiteMove(m, info, false, false);
    else
        board.MakeBlackMove(m, info, false, false);
    keys[keyCount] = PositionKey(board);
    shared.table->Prefetch(keys[keyCount]);
    ++keyCount;
    const bool irreversible = board.HalfmoveClock() == 0;
    stack[ply + 1].pliesFromNull = irreversible ? 0 : f.pliesFromNull + 1;
}

void ModernSearcher::UnmakeMove(Move m, const UnmoveInfo& info) {
    --keyCount;
    if (board.WhiteToMove())
        board.UnmakeBlackMove(m, info);
    else
        board.UnmakeWhiteMove(m, info);
}

// A pass: the other side moves twice. Nothing but the side to move and the
// en passant chance (the last move) changes.
void ModernSearcher::MakeNull(int ply) {
    Frame& f = stack[ply];
    f.move = Move();
    f.movedPiece = 0;
    f.landing = 0;
    nullSaved[nullDepth++] = board.lastMove;
    board.lastMove = Move();
    board.whiteToMove = !board.whiteToMove;
    keys[keyCount] = PositionKey(board);
    ++keyCount;
    stack[ply + 1].pliesFromNull = 0;
}

void ModernSearcher::UnmakeNull() {
    --keyCount;
    board.whiteToMove = !board.whiteToMove;
    board.lastMove = nullSaved[--nullDepth];
}

void ModernSearcher::ScoreMoves(MoveList& list, Move ttMove, int ply, int64_t* scores) {
    const int side = board.WhiteToMove() ? 0 : 1;
    const Frame& f = stack[ply];
    Move counterMove;
    if (on.counterMove && ply > 0 && !stack[ply - 1].move.IsNull())
        counterMove = counterMoves[stack[ply - 1].movedPiece][stack[ply - 1].landing];
    for (int i = 0; i < list.count; ++i) {
        const Move m = list.m[i];
        int s;
        if (m.SameMove(ttMove)) {
            s = 1 << 30;
        } else if (IsTactical(board, m)) {
            const PieceWord victim = CapturedBy(board, m);
            const int victimValue = victim == EMPTY_SQUARE ? 0 : SEE_VALUE[PieceKind(victim)];
            const int promoted = m.PromotionPiece();
            if (promoted != 0 && promoted != PROMOTE_QUEEN) {
                s = -(1 << 21) + victimValue;
            } else {
                const int mvv =
                    victimValue * 16 + (promoted ? 900 * 16 : 0) - PieceKind(board.board[m.From()]);
                s = ExchangeIsSafe(board, m) ? (1 << 28) + mvv : -(1 << 20) + mvv;
            }
        } else if (on.killers && m.SameMove(f.killers[0])) {
            s = 1 << 26;
        } else if (on.killers && m.SameMove(f.killers[1])) {
            s = (1 << 26) - 1;
        } else if (m.SameMove(counterMove)) {
            s = 1 << 25;
        } else {
            s = history[side][Square64Of(m.From())][LandingSquare(m, side == 0)];
        }
        scores[i] = OrderKey(s, m, side == 0);
    }
}

void ModernSearcher::UpdateQuietStats(Move best, int ply, int depth, const Move* quiets,
                                      int quietCount) {
    const int side = board.WhiteToMove() ? 0 : 1;
    const bool white = side == 0;
    Frame& f = stack[ply];
    if (on.killers && !best.SameMove(f.killers[0])) {
        f.killers[1] = f.killers[0];
        f.killers[0] = best;
    }
    if (on.counterMove && ply > 0 && !stack[ply - 1].move.IsNull())
        counterMoves[stack[ply - 1].movedPiece][stack[ply - 1].landing] = best;
    const int bonus =
        depth * depth * 16 + depth * 32 < 1600 ? depth * depth * 16 + depth * 32 : 1600;
    Bonus(history[side][Square64Of(best.From())][LandingSquare(best, white)], bonus);
    for (int i = 0; i < quietCount; ++i) {
        const Move m = quiets[i];
        if (m.SameMove(best)) continue;
        Bonus(history[side][Square64Of(m.From())][LandingSquare(m, white)], -bonus);
    }
}

template <bool PvNode>
int ModernSearcher::Quiesce(int alpha, int beta, int ply) {
    CountNode();
    if (PvNode) lineLength[ply] = ply;
    if (ply > selDepth) selDepth = ply;
    if (CheckStop()) {
        aborted = true;
        return 0;
    }
    if (ply >= MAX_PLY) return Evaluate();

    const uint64_t key = keys[keyCount - 1];
    TableHit hit;
    const bool found = shared.table->Probe(key, hit);
    const int ttScore = found ? FromTable(hit.score, ply) : 0;
    if (!PvNode && found &&
        (hit.bound == BOUND_EXACT || (hit.bound == BOUND_LOWER && ttScore >= beta) ||
         (hit.bound == BOUND_UPPER && ttScore <= alpha)))
        return ttScore;

    const bool inCheck = board.SideToMoveInCheck();
    const int oldAlpha = alpha;
    int best = -INFINITE_SCORE;
    int standPat = 0;
    MoveList list;
    if (inCheck) {
        if (board.GenMoves(list, nullptr) == 0) return MatedIn(ply);
    } else {
        standPat = found ? hit.eval : Evaluate();
        if (found &&
            (hit.bound == BOUND_EXACT || (hit.bound == BOUND_LOWER && ttScore > standPat) ||
             (hit.bound == BOUND_UPPER && ttScore < standPat)))
            if (!IsMateScore(ttScore)) standPat = ttScore;
        if (standPat >= beta) {
            if (!found)
                shared.table->Store(key, Move(), ToTable(standPat, ply), standPat, 0, BOUND_LOWER);
            return standPat;
        }
        if (standPat > alpha) alpha = standPat;
        best = standPat;
        if (board.WhiteToMove())
            board.GenWhiteCaptures(list, nullptr);
        else
            board.GenBlackCaptures(list, nullptr);
    }
    const int staticEval = inCheck ? 0 : (found ? hit.eval : standPat);

    int64_t scores[MOVE_LIST_CAPACITY];
    for (int i = 0; i < list.count; ++i) {
        const Move m = list.m[i];
        const PieceWord victim = CapturedBy(board, m);
        int s = (victim == EMPTY_SQUARE ? 0 : SEE_VALUE[PieceKind(victim)]) * 16 -
                PieceKind(board.board[m.From()]);
        if (m.PromotionPiece() == PROMOTE_QUEEN) s += 900 * 16;
        if (found && m.SameMove(hit.move)) s = 1 << 30;
        if (inCheck && !IsTactical(board, m)) s = -(1 << 20);
        scores[i] = OrderKey(s, m, board.WhiteToMove());
    }

    Move bestMove;
    for (int i = 0; i < list.count; ++i) {
        PickNext(list, scores, i);
        Move m = list.m[i];
        if (!inCheck) {
            const int promoted = m.PromotionPiece();
            if (promoted != 0 && promoted != PROMOTE_QUEEN) continue;
            if (on.seePruning && !ExchangeIsSafe(board, m)) continue;
        }
        UnmoveInfo info;
        MakeMove(m, info, ply);
        const int score = -Quiesce<PvNode>(-beta, -alpha, ply + 1);
        UnmakeMove(m, info);
        if (aborted) return 0;
        if (score > best) {
            best = score;
            if (score > alpha) {
                bestMove = m;
                if (PvNode) SetLine(ply, m);
                if (score >= beta) break;
                alpha = score;
            }
        }
    }
    const Bound bound =
        best >= beta ? BOUND_LOWER : (PvNode && best > oldAlpha ? BOUND_EXACT : BOUND_UPPER);
    shared.table->Store(key, bestMove, ToTable(best, ply), staticEval, 0, bound);
    return best;
}

template <bool PvNode>
int ModernSearcher::Search(int alpha, int beta, int depth, int ply, bool cutNode) {
    if (depth <= 0) return Quiesce<PvNode>(alpha, beta, ply);
    CountNode();
    if (PvNode) lineLength[ply] = ply;
    if (ply > selDepth) selDepth = ply;
    if (CheckStop()) {
        aborted = true;
        return 0;
    }
    const bool inCheck = board.SideToMoveInCheck();

    // Draws by rule: the 100-ply count (unless this move is mate, which
    // the moves below would show), a return to an earlier position, too
    // little material to mate.
    if ((board.HalfmoveClock() >= 100 && !inCheck) || IsRepetition(ply) ||
        board.MaterialCannotMate())
        return DRAW_SCORE;
    if (ply >= MAX_PLY) return inCheck ? DRAW_SCORE : Evaluate();

    if (on.mateDistance) {
        // No line can be better than mating at once, or worse than being
        // mated here.
        if (alpha < MatedIn(ply)) alpha = MatedIn(ply);
        if (beta > MateIn(ply + 1)) beta = MateIn(ply + 1);
        if (alpha >= beta) return alpha;
    }

    const uint64_t key = keys[keyCount - 1];
    TableHit hit;
    const bool found = shared.table->Probe(key, hit);
    const int ttScore = found ? FromTable(hit.score, ply) : 0;
    Move ttMove = found ? hit.move : Move();
    // No cut-offs at principal-variation nodes, so that their lines are
    // searched and reported whole.
    if (!PvNode && found && hit.depth >= depth &&
        (hit.bound == BOUND_EXACT || (hit.bound == BOUND_LOWER && ttScore >= beta) ||
         (hit.bound == BOUND_UPPER && ttScore <= alpha)))
        return ttScore;

    Frame& f = stack[ply];
    stack[ply + 1].killers[0] = stack[ply + 1].killers[1] = Move();
    int eval;
    if (inCheck) {
        eval = -INFINITE_SCORE;
    } else {
        eval = found ? hit.eval : Evaluate();
        if (!found) shared.table->Store(key, Move(), 0, eval, 0, BOUND_NONE);
        if (found && !IsMateScore(ttScore) &&
            (hit.bound == BOUND_EXACT || (hit.bound == BOUND_LOWER && ttScore > eval) ||
             (hit.bound == BOUND_UPPER && ttScore < eval)))
            eval = ttScore;
    }
    f.staticEval = inCheck ? -INFINITE_SCORE : (found ? hit.eval : eval);
    const bool improving = !inCheck && ply >= 2 && f.staticEval > stack[ply - 2].staticEval;
    const bool white = board.WhiteToMove();

    if (!PvNode && !inCheck) {
        // Reverse futility: far enough above beta that the few plies left
        // will not bring it down.
        if (on.reverseFutility && depth <= 7 && eval - (improving ? 70 : 90) * depth >= beta &&
            eval < MATE_BOUND)
            return eval;

        // Null move: if passing still beats beta, a real move would too,
        // except in zugzwang, which is unlikely while the side has pieces.
        if (on.nullMove && depth >= 3 && eval >= beta && ply >= nullMinPly &&
            !stack[ply - 1].move.IsNull() && HasPieces(board, white) && beta > -MATE_BOUND) {
            int r = 3 + depth / 4 + ((eval - beta) / 200 < 3 ? (eval - beta) / 200 : 3);
            MakeNull(ply);
            int score = -Search<false>(-beta, -beta + 1, depth - r, ply + 1, !cutNode);
            UnmakeNull();
            if (aborted) return 0;
            if (score >= beta) {
                if (score >= MATE_BOUND) score = beta;
                if (depth < 12) return score;
                // Deep down, the pass is checked by a search of our own
                // moves without passes near this ply.
                nullMinPly = ply + 3 * (depth - r) / 4;
                const int verified = Search<false>(beta - 1, beta, depth - r, ply, false);
                nullMinPly = 0;
                if (aborted) return 0;
                if (verified >= beta) return score;
            }
        }
    }

    // With no move from the table the node is searched a ply less: the
    // table's move of that search orders the next.
    if (on.iterativeReduction && depth >= 4 && ttMove.IsNull() && (PvNode || cutNode)) --depth;

    MoveList list;
    if (board.GenMoves(list, nullptr) == 0) return inCheck ? MatedIn(ply) : DRAW_SCORE;
    if (board.HalfmoveClock() >= 100) return DRAW_SCORE;  // in check, not mated

    int64_t scores[MOVE_LIST_CAPACITY];
    ScoreMoves(list, ttMove, ply, scores);

    const int oldAlpha = alpha;
    int best = -INFINITE_SCORE;
    Move bestMove;
    Move quiets[64];
    int quietCount = 0;
    int moveCount = 0;
    for (int i = 0; i < list.count; ++i) {
        PickNext(list, scores, i);
        Move m = list.m[i];
        const bool tactical = IsTactical(board, m);
        const bool givesCheck = m.GivesCheck();
        ++moveCount;

        // Pruning near the leaves, once a move has kept the node from being
        // lost outright.
        if (best > -MATE_BOUND && !inCheck && !givesCheck) {
            if (!tactical) {
                if (on.lateMovePruning && !PvNode && depth <= 6 &&
                    quietCount >= (3 + depth * depth) / (improving ? 1 : 2))
                    continue;
                if (on.futility && depth <= 6 && eval + 100 + 100 * depth <= alpha) continue;
            } else if (on.seePruning && depth <= 6 && ScoreOf(scores[i]) < (1 << 26) &&
                       StaticExchange(board, m) < -100 * depth) {
                continue;
            }
        }

        int extension = 0;
        if (on.checkExtension && givesCheck && ply < 2 * rootDepth) extension = 1;
        const int newDepth = depth - 1 + extension;

        UnmoveInfo info;
        MakeMove(m, info, ply);
        int score;
        if (moveCount == 1) {
            score = -Search<PvNode>(-beta, -alpha, newDepth, ply + 1, PvNode ? false : !cutNode);
        } else {
            int r = 0;
            if (on.lateReductions && depth >= 3 && !tactical && moveCount > (PvNode ? 3 : 1)) {
                r = Reduction(depth, moveCount);
                if (!PvNode) ++r;
                if (cutNode) ++r;
                if (improving) --r;
                if (inCheck || givesCheck) --r;
                if (ScoreOf(scores[i]) >= (1 << 25))
                    --r;  // killers and the counter-move
                else
                    r -= ScoreOf(scores[i]) / 6000;
                if (r < 0) r = 0;
                if (r > newDepth - 1) r = newDepth - 1 > 0 ? newDepth - 1 : 0;
            }
            score = -Search<false>(-alpha - 1, -alpha, newDepth - r, ply + 1, true);
            if (score > alpha && r > 0)
                score = -Search<false>(-alpha - 1, -alpha, newDepth, ply + 1, !cutNode);
            if (PvNode && score > alpha && score < beta)
                score = -Search<true>(-beta, -alpha, newDepth, ply + 1, false);
        }
        UnmakeMove(m, info);
        if (aborted) return 0;

        if (!tactical && quietCount < 64) quiets[quietCount++] = m;
        if (score > best) {
            best = score;
            if (score > alpha) {
                bestMove = m;
                if (PvNode) SetLine(ply, m);
                if (score >= beta) {
                    if (!tactical) UpdateQuietStats(m, ply, depth, quiets, quietCount);
                    break;
                }
                alpha = score;
            }
        }
    }
    if (best == -INFINITE_SCORE) best = alpha;  // every move pruned

    const Bound bound =
        best >= beta ? BOUND_LOWER : (PvNode && best > oldAlpha ? BOUND_EXACT : BOUND_UPPER);
    shared.table->Store(key, bestMove, ToTable(best, ply),
                        f.staticEval == -INFINITE_SCORE ? 0 : f.staticEval, depth, bound);
    return best;
}

// The root moves from first on (those before it are the better lines of
// this iteration, already searched).
int ModernSearcher::SearchRoot(int alpha, int beta, int depth, int first) {
    const int ply = 0;
    CountNode();
    lineLength[0] = 0;
    int best = -INFINITE_SCORE;
    // Only the moves searched in this pass have scores: the ones after an
    // interruption keep their places behind them.
    const int firstScore = rootMoves[first].score;
    for (int i = first; i < rootCount; ++i) rootMoves[i].score = -INFINITE_SCORE;
    for (int i = first; i < rootCount; ++i) {
        RootMove& rm = rootMoves[i];
        currentRoot = i;
        // After the first second a GUI is told which move is searched.
        if (mainThread && shared.currentMove != nullptr && ElapsedMs() >= CURRENT_MOVE_AFTER_MS)
            shared.currentMove(shared.progressContext, *this);
        Move m = rm.move;
        const bool givesCheck = m.GivesCheck();
        const int newDepth = depth - 1 + (on.checkExtension && givesCheck ? 1 : 0);
        UnmoveInfo info;
        MakeMove(m, info, ply);
        int score;
        if (i == first) {
            score = -Search<true>(-beta, -alpha, newDepth, 1, false);
        } else {
            int r = 0;
            if (on.lateReductions && depth >= 3 && i - first >= 4 && !IsTactical(board, m) &&
                !givesCheck)
                r = Reduction(depth, i - first + 1) / 2;
            score = -Search<false>(-alpha - 1, -alpha, newDepth - r, 1, true);
            if (score > alpha && r > 0)
                score = -Search<false>(-alpha - 1, -alpha, newDepth, 1, true);
            if (score > alpha && score < beta)
                score = -Search<true>(-beta, -alpha, newDepth, 1, false);
        }
        UnmakeMove(m, info);
        if (aborted) {
            if (i == first) rm.score = firstScore;
            return best;
        }
        if (i == first || score > alpha) {
            rm.score = score;
            rm.selDepth = selDepth;
            rm.line[0] = m;
            int n = 1;
            for (int j = 1; j < lineLength[1] && n < MAX_PLY; ++j) rm.line[n++] = lines[1][j];
            rm.lineLength = n;
        } else {
            rm.score = -INFINITE_SCORE;
        }
        if (score > best) best = score;
        if (score > alpha) {
            alpha = score;
            if (score >= beta) break;
        }
    }
    return best;
}

void ModernSearcher::CompleteLine(RootMove& rm) {
    // Where the line stops short of the depth (an exchange answered from
    // the table below it, say), the table's moves carry it on.
    if (rm.lineLength >= rootDepth || IsMateScore(rm.score)) return;
    ChessBoard& scratch = counter.ReplayBoard();
    scratch = board;
    uint64_t seen[MAX_PLY + 2];
    int seenCount = 0;
    seen[seenCount++] = PositionKey(scratch);
    for (int i = 0; i < rm.lineLength; ++i) {
        Move m;
        if (!scratch.FindLegalMove(rm.line[i], m)) {
            rm.lineLength = i;
            return;
        }
        UnmoveInfo info;
        scratch.MakeMoveForSide(m, info, true, true);
        seen[seenCount++] = PositionKey(scratch);
    }
    while (rm.lineLength < rootDepth && rm.lineLength < MAX_PLY) {
        TableHit hit;
        const uint64_t key = PositionKey(scratch);
        if (!shared.table->Probe(key, hit) || hit.move.IsNull()) return;
        Move m;
        if (!scratch.FindLegalMove(hit.move, m)) return;
        UnmoveInfo info;
        scratch.MakeMoveForSide(m, info, true, true);
        const uint64_t next = PositionKey(scratch);
        for (int j = 0; j < seenCount; ++j)
            if (seen[j] == next) return;  // a repetition: the line ends in a draw
        seen[seenCount++] = next;
        rm.line[rm.lineLength++] = m;
    }
}

void ModernSearcher::Report(ModernReportFn report, void* context, int depth, bool final,
                            int index) {
    if (report == nullptr) return;
    RootMove& rm = rootMoves[index];
    CompleteLine(rm);
    ModernReport r;
    r.depth = depth;
    r.selDepth = rm.selDepth > depth ? rm.selDepth : depth;
    r.score = rm.score;
    r.nodes = AllNodes();
    r.elapsedMs = ElapsedMs();
    r.line = rm.line;
    r.lineLength = rm.lineLength;
    r.final = final;
    r.multiPv = shared.limits.shownPv > 1 && !final ? index + 1 : 0;
    report(context, r);
}

const RootMove* ModernSearcher::FindRoot(Move m) const {
    for (int i = 0; i < rootCount; ++i)
        if (rootMoves[i].move.SameMove(m)) return &rootMoves[i];
    return nullptr;
}

int ModernSearcher::Choices(RootChoice* out) const {
    for (int i = 0; i < choiceCount; ++i) out[i] = choices[i];
    return choiceCount;
}

void ModernSearcher::KeepChoices() {
    const int searched = shared.limits.multiPv;
    choiceCount = 0;
    for (int i = 0; i < rootCount && i < searched && i < MAX_ROOT_CHOICES; ++i) {
        if (rootMoves[i].score <= -INFINITE_SCORE) break;
        choices[choiceCount].move = rootMoves[i].move;
        choices[choiceCount].score = rootMoves[i].score;
        ++choiceCount;
    }
}

namespace {

// Stable insertion sort of the root moves by score, best first.
void SortRoot(RootMove* moves, int count) {
    for (int i = 1; i < count; ++i) {
        int j = i;
        while (j > 0 && moves[j - 1].score < moves[j].score) {
            RootMove t = moves[j - 1];
            moves[j - 1] = moves[j];
            moves[j] = t;
            --j;
        }
    }
}

}  // namespace

Move ModernSearcher::Think(ModernReportFn report, void* context) {
    nodes.store(0, std::memory_order_relaxed);
    counter.evaluatedCount = 0;
    completedDepth = 0;
    choiceCount = 0;
    aborted = false;
    nullMinPly = 0;
    nullDepth = 0;
    stack[0].pliesFromNull = board.HalfmoveClock();
    for (Frame& f : stack) f.killers[0] = f.killers[1] = Move();
    if (rootCount == 0) return Move();
    // Old history counts for less in a new search.
    for (auto& side : history)
        for (auto& from : side)
            for (int& h : from) h /= 2;

    const ModernLimits& l = shared.limits;
    // Helpers go on past the depth asked for until the main searcher has
    // its answer: idle, they would help it no more.
    const int lastDepth =
        l.depth > 0 && mainThread ? (l.depth < MAX_DEPTH ? l.depth : MAX_DEPTH) : MAX_DEPTH;
    int previousScore = 0;
    Move previousBest;
    int stableIterations = 0;
    double changes = 0;
    bool reportedLast = false;
    // Several lines: each in turn is the best of the moves after the lines
    // before it, searched with a window of its own.
    const int pvLines = l.multiPv < 1 ? 1 : (l.multiPv < rootCount ? l.multiPv : rootCount);
    const int shown = l.shownPv < pvLines ? (l.shownPv < 1 ? 1 : l.shownPv) : pvLines;
    for (rootDepth = 1; rootDepth <= lastDepth; ++rootDepth) {
        if (HelperSkipsDepth(helperIndex, rootDepth)) continue;
        for (int i = 0; i < rootCount; ++i) rootMoves[i].previousScore = rootMoves[i].score;
        int score = 0;
        Move firstBest = rootMoves[0].move;
        for (int pv = 0; pv < pvLines && !aborted; ++pv) {
            const int centre = pv == 0 ? previousScore : rootMoves[pv].previousScore;
            int delta = 20;
            int alpha = -INFINITE_SCORE, beta = INFINITE_SCORE;
            if (on.aspiration && rootDepth >= 4 && !IsMateScore(centre) &&
                centre > -INFINITE_SCORE) {
                alpha = centre - delta;
                beta = centre + delta;
            }
            int lineScore;
            selDepth = 0;
            while (true) {
                lineScore = SearchRoot(alpha, beta, rootDepth, pv);
                SortRoot(rootMoves + pv, rootCount - pv);
                if (aborted) break;
                if (lineScore <= alpha) {
                    beta = (alpha + beta) / 2;
                    alpha =
                        lineScore - delta > -INFINITE_SCORE ? lineScore - delta : -INFINITE_SCORE;
                } else if (lineScore >= beta) {
                    beta = lineScore + delta < INFINITE_SCORE ? lineScore + delta : INFINITE_SCORE;
                } else {
                    break;
                }
                delta += delta / 2;
                if (delta > 600) alpha = -INFINITE_SCORE, beta = INFINITE_SCORE;
            }
            if (pv == 0) score = lineScore;
            // A later line may come out above an earlier one (the windows
            // differ): the lines stay best first.
            if (!aborted && pv > 0) SortRoot(rootMoves, pv + 1);
        }
        if (aborted) {
            // A new best move whose search ended counts; otherwise the last
            // iteration's answer stands, with its score and line (not the
            // bound of a window that failed).
            if (!rootMoves[0].move.SameMove(firstBest) && rootMoves[0].score > -INFINITE_SCORE) {
                Report(report, context, rootDepth, true, 0);
                reportedLast = true;
            } else if (completedDepth > 0 && rootMoves[0].move.SameMove(lastCompleted.move)) {
                rootMoves[0] = lastCompleted;
            }
            break;
        }
        completedDepth = rootDepth;
        lastCompleted = rootMoves[0];
        KeepChoices();
        for (int k = 0; k < shown; ++k) Report(report, context, rootDepth, false, k);
        reportedLast = true;

        if (!mainThread) continue;
        // A mate found: once the search is twice as deep as the mate is
        // long, no shorter one is left to find (a mate in one never is).
        if (IsMateScore(score)) {
            const int plies = MATE - (score > 0 ? score : -score);
            if (plies <= 1 || rootDepth >= 2 * plies + 2) break;
        }
        const bool pondering = shared.pondering.load(std::memory_order_relaxed);
        if (rootCount == 1 && l.timed && !l.fixedTime && rootDepth >= 4 && !pondering) break;

        // The clock: more time when the best move has just changed or the
        // score has dropped, less when one move has stood for a while.
        const Move bestNow = rootMoves[0].move;
        changes = changes / 2 + (bestNow.SameMove(previousBest) ? 0 : 1);
        stableIterations = bestNow.SameMove(previousBest) ? stableIterations + 1 : 0;
        if (l.timed && !l.fixedTime && rootDepth >= 4 && !pondering) {
            double scale = 1.0 + 0.6 * changes;
            if (score < previousScore - 25) scale *= 1.3;
            if (score < previousScore - 60) scale *= 1.3;
            if (stableIterations >= 8) scale *= 0.8;
            const double optimum = l.optimumMs * scale;
            const int elapsed = ElapsedMs();
            // The next iteration takes longer than all before it together:
            // one that would end far beyond the time is not begun.
            if (elapsed >= optimum * 0.75 || elapsed >= l.stopMs * 0.5) break;
        }
        previousScore = score;
        previousBest = bestNow;
    }
    (void)reportedLast;
    return rootMoves[0].move;
}

template int ModernSearcher::Search<true>(int, int, int, int, bool);
template int ModernSearcher::Search<false>(int, int, int, int, bool);

}  // namespace modern
