// Move ordering. A move's score speaks of the position after the move, read
// from the board before it: only the squares the move changes differ, and the
// move carries its check mark.
#include "search/ordering.h"

#include <climits>

#include "board/side.h"
#include "eval/material.h"
#include "search/orderingweights.h"

using namespace ordering;

namespace {

constexpr int FOLLOW_PLY_LIMIT = 50;

// The node at ply is on the line being followed, whose move there leads.
bool OnFollowedLine(const BestPath& line, int ply, bool follow) {
    return follow && ply <= line.depth && ply < FOLLOW_PLY_LIMIT;
}

}  // namespace

template <bool White, bool HistorySaved, bool MayLead, bool TacticalFirst>
int MovePicker::ScoreMoves(const ChessBoard& board, Move* moves, int count) const {
    using S = Side<White>;
    constexpr int sign = White ? 1 : -1;
    // What every move of the list is scored against, read once: the move of
    // the line being followed, the table's move, the parent line's reply,
    // the last move's square, the history table and the scaled material of
    // both sides as it stands.
    const bool following = OnFollowedLine(followedLine, ply, follow);
    const Move followed = following ? followedLine.m[ply] : Move();
    const bool parentLine = ply >= 1 && ply <= LINE_PLY_LIMIT && ply <= plyLines[ply - 1].depth;
    const Move parentReply = parentLine ? plyLines[ply - 1].m[ply] : Move();
    const int lastDest = board.lastMove.dest;
    const Score* history = White ? whiteHistory : blackHistory;
    const PieceWord* b = board.board;
    const int ownMaterial = White ? board.whiteMaterial : board.blackMaterial;
    const int enemyMaterial = White ? board.blackMaterial : board.whiteMaterial;
    const int ownScaled = ScaledMaterial(ownMaterial);
    const int enemyScaled = ScaledMaterial(enemyMaterial);
    const int balance = White ? ownScaled - enemyScaled : enemyScaled - ownScaled;

    // The move of the line being followed, then the table's move, lead by
    // far: whether the move in slot i is one of them, which then has its
    // score. This and the full scoring run for every move scored, so both
    // are inlined.
    auto leads = [&](int i) __attribute__((always_inline)) {
        Move& move = moves[i];
        if constexpr (!MayLead) return false;
        if (following && move.SameMove(followed)) {
            move.score = Score(sign * FOLLOWED_LINE_SCORE);
            return true;
        }
        if (move.SameMove(tableMove)) {
            move.score = Score(sign * TABLE_MOVE_SCORE);
            return true;
        }
        return false;
    };

    auto scoreInFull = [&](int i) __attribute__((always_inline)) {
        if (leads(i)) return;
        Move& move = moves[i];
        const int source = move.From();
        const int dest = move.dest;
        // Material after the move, so captures and promotions count in full.
        int s = balance;  // material unchanged
        if (!move.IsSpecial()) {
            const PieceWord captured = b[dest];
            if (captured != EMPTY_SQUARE) {
                // Only the enemy's material changes.
                int after = enemyMaterial - PieceMaterial[PieceKind(captured)];
                if (after < MATERIAL_TABLE_MIN) after = MATERIAL_TABLE_MIN;
                if (after > MATERIAL_TABLE_MAX) after = MATERIAL_TABLE_MAX;
                const int enemyAfter = MaterialTable[after - MATERIAL_TABLE_MIN];
                s = White ? ownScaled - enemyAfter : enemyAfter - ownScaled;
            }
        } else {
            PieceWord captured = EMPTY_SQUARE;
            switch (move.SpecialKind()) {
                case PROMOTE_CAPTURE_EAST:
                    captured = b[source + S::CAPTURE_EAST];
                    break;
                case PROMOTE_CAPTURE_WEST:
                    captured = b[source + S::CAPTURE_WEST];
                    break;
                case EN_PASSANT_EAST:
                    captured = b[source + 1];
                    break;
                case EN_PASSANT_WEST:
                    captured = b[source - 1];
                    break;
                default:
                    break;
            }
            if (captured != EMPTY_SQUARE || move.IsPromotion()) {
                int16_t own = int16_t(ownMaterial);
                int16_t enemy = int16_t(enemyMaterial);
                if (move.IsPromotion())
                    own = int16_t(own + PieceMaterial[move.PromotionPiece()] - 10);
                if (captured != EMPTY_SQUARE)
                    enemy = int16_t(enemy - PieceMaterial[PieceKind(captured)]);
                s = White ? MaterialBalance(own, enemy) : MaterialBalance(enemy, own);
            }
        }
        // The reply that was best against the parent's best move.
        if (parentLine && move.SameMove(parentReply)) s += sign * PARENT_LINE_BONUS;
        if (move.GivesCheck()) s += sign * CHECK_BONUS;
        if (dest == lastDest) s += sign * RECAPTURE_BONUS;

        if (!move.IsSpecial()) {
            // The moving piece; the squares beside its destination are the
            // same after the move (the square it leaves holds no enemy pawn
            // either way).
            const PieceWord p = b[source];
            // Cheaper pieces move first.
            s -= sign * PIECE_KIND_COST * PieceKind(p);
            if (p == S::PAWN) {
                // A pawn capture.
                if (dest - source == S::CAPTURE_EAST || dest - source == S::CAPTURE_WEST)
                    s += sign * PAWN_CAPTURE;
            } else if (b[dest + S::CAPTURE_EAST] == S::ENEMY_PAWN ||
                       b[dest + S::CAPTURE_WEST] == S::ENEMY_PAWN) {
                s += sign * PAWN_ATTACKED_DESTINATION;
            }
            // A move of at least nearly a rank forward from the side's own
            // half.
            if constexpr (White) {
                if (source <= 57 && dest >= source + 10) s += FORWARD_BONUS;
            } else {
                if (source >= 86 && dest <= source - 10) s -= FORWARD_BONUS;
            }
        }
        if constexpr (HistorySaved) {
            s += sign * (move.score >> HISTORY_SHIFT);
        } else {
            // The square-pair index, read directly for an ordinary move.
            const int index = !move.IsSpecial() ? 64 * Square64[source] + Square64[dest]
                              : White           ? WhiteSquarePairIndex(move)
                                                : BlackSquarePairIndex(move);
            s += sign * (history[index] >> HISTORY_SHIFT);
        }
        move.score = Score(s);  // 16-bit arithmetic, wrapping
    };

    if constexpr (!TacticalFirst) {
        for (int i = 0; i < count; ++i) scoreInFull(i);
        return count;
    } else {
        // The bound below reads the history table itself.
        static_assert(!HistorySaved);
        // The tactical moves, the ones to try, and the worst score among
        // them for the side to move: a quiet move scoring worse is never
        // reached.
        int tacticalCount = 0;
        int worstTactical = White ? INT_MAX : INT_MIN;
        for (int i = 0; i < count; ++i) {
            Move& move = moves[i];
            if (IsPlainQuiet(board, move)) {
                // A quiet move scores at best the balance, the bonuses it
                // may get and a move forward: it is scored in full only if
                // that could reach a tactical move's score.
                if (leads(i)) continue;
                const int source = move.From();
                const int dest = move.dest;
                int best = FORWARD_BONUS +
                           (history[64 * Square64[source] + Square64[dest]] >> HISTORY_SHIFT);
                if (parentLine && move.SameMove(parentReply)) best += PARENT_LINE_BONUS;
                if (dest == lastDest) best += RECAPTURE_BONUS;
                move.score = Score(balance + sign * best);
                continue;
            }
            scoreInFull(i);
            // Castling is the only move scored here that is not tactical.
            if (IsTactical(board, move)) {
                ++tacticalCount;
                if (White ? move.score < worstTactical : move.score > worstTactical)
                    worstTactical = move.score;
            }
        }
        // With nothing to try, nothing is picked: the bounds may stay.
        if (tacticalCount == 0) return 0;

        // The tactical moves are tried in the order of the sorted full list,
        // and a quiet move scoring worse than every tactical move is never
        // picked before the last of them: its place in the list counts, not
        // its score. The others are scored in full.
        constexpr Score NEVER_PICKED = White ? INT16_MIN : INT16_MAX;
        for (int i = 0; i < count; ++i) {
            Move& move = moves[i];
            if (White ? move.score < worstTactical : move.score > worstTactical)
                move.score = NEVER_PICKED;
            else if (IsPlainQuiet(board, move))
                scoreInFull(i);
        }
        return tacticalCount;
    }
}

template <bool White>
int MovePicker::LeadingMove(MoveList& list, int tableSlot) const {
    constexpr int sign = White ? 1 : -1;
    // Every other move scores less than the table's move by far: the
    // material balance and the bonuses together stay below it.
    const bool following = OnFollowedLine(followedLine, ply, follow);
    const int followedSlot = following ? SlotOfMove(list, followedLine.m[ply]) : -1;
    if (followedSlot >= 0) {
        list.m[followedSlot].score = Score(sign * FOLLOWED_LINE_SCORE);
        return followedSlot;
    }
    if (tableSlot >= 0) list.m[tableSlot].score = Score(sign * TABLE_MOVE_SCORE);
    return tableSlot;
}

int MovePicker::SlotOfMove(const MoveList& list, Move move) {
    for (int i = 0; i < list.count; ++i)
        if (list.m[i].SameMove(move)) return i;
    return -1;
}

template int MovePicker::LeadingMove<true>(MoveList&, int) const;
template int MovePicker::LeadingMove<false>(MoveList&, int) const;

void MovePicker::OrderWhiteMove(const ChessBoard& board, Move& move) {
    ScoreMoves<true>(board, &move, 1);
}

void MovePicker::OrderBlackMove(const ChessBoard& board, Move& move) {
    ScoreMoves<false>(board, &move, 1);
}

void MovePicker::OrderWhiteMoves(const ChessBoard& board, MoveList& list) {
    ScoreMoves<true>(board, list.m, list.count);
}

void MovePicker::OrderBlackMoves(const ChessBoard& board, MoveList& list) {
    ScoreMoves<false>(board, list.m, list.count);
}

// Both colours of the scoring, for the nodes of the search, which score
// their moves themselves once they know they will search them.
template int MovePicker::ScoreMoves<true>(const ChessBoard&, Move*, int) const;
template int MovePicker::ScoreMoves<false>(const ChessBoard&, Move*, int) const;
template int MovePicker::ScoreMoves<true, false, false>(const ChessBoard&, Move*, int) const;
template int MovePicker::ScoreMoves<false, false, false>(const ChessBoard&, Move*, int) const;
template int MovePicker::ScoreMoves<true, true>(const ChessBoard&, Move*, int) const;
template int MovePicker::ScoreMoves<false, true>(const ChessBoard&, Move*, int) const;
template int MovePicker::ScoreMoves<true, true, false>(const ChessBoard&, Move*, int) const;
template int MovePicker::ScoreMoves<false, true, false>(const ChessBoard&, Move*, int) const;
template int MovePicker::ScoreMoves<true, false, true, true>(const ChessBoard&, Move*, int) const;
template int MovePicker::ScoreMoves<false, false, true, true>(const ChessBoard&, Move*, int) const;
