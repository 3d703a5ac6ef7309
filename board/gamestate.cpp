// Game-state questions: can the side to move move at all, is the game drawn
// by rule, and how often has the current position occurred.
#include <cstring>

#include "board/legality.h"

namespace {
constexpr int KING_STEPS[8] = {1, -1, 12, 13, 11, -12, -11, -13};
}  // namespace

// Stops at the first legal move found: the evaluation asks this at every
// leaf. Each candidate is tested without playing it where it can be.
template <bool White>
bool ChessBoard::CanMoveT() {
    using S = Side<White>;
    MoveTester<White> tester(*this);
    auto special = [&tester](int from, int code) {
        Move m = MakeMove(from, code);
        return tester.Trial(m, false);
    };
    auto tryKing = [&](int o) {
        // Castling is never needed: whenever it is legal, so is the king's
        // one-step move toward the rook.
        for (int step : KING_STEPS)
            if (!(board[o + step] & S::OPEN) &&
                tester.template Ordinary<KIND_KING, false>(o, o + step))
                return true;
        return false;
    };
    auto tryRays = [&]<int Kind>(int o, const int* rays, int count) {
        for (int r = 0; r < count; ++r) {
            int x = o + rays[r];
            while (board[x] == EMPTY_SQUARE) {
                if (tester.template Ordinary<Kind, false>(o, x)) return true;
                x += rays[r];
            }
            if ((board[x] & S::ENEMY) && tester.template Ordinary<Kind, false>(o, x)) return true;
        }
        return false;
    };
    auto pawnMove = [&tester](int from, int dest) {
        return tester.template Ordinary<KIND_PAWN, false>(from, dest) != 0;
    };

    const bool inCheck = (flags & S::IN_CHECK) != 0;
    const int king = White ? whiteKingOffset : blackKingOffset;
    // In check the king first, else last: its moves cost an attack test each.
    if (inCheck && tryKing(king)) return true;

    // The other pieces in any order, as the answer does not depend on it.
    // Out of check, a piece on no line through its king cannot expose it by
    // moving: any move it has is legal, and a slider has one if it has the
    // first step of a ray. These pieces go first, read from the sets; the
    // others, and the pawns that may promote or take en passant, are tested
    // move by move after them.
    const uint64_t own = occupied[White ? 0 : 1];
    uint64_t rest = own & ~SquareBit(king);
    if (!inCheck) {
        constexpr uint64_t FILE_A = 0x0101010101010101ull, FILE_H = FILE_A << 7;
        constexpr uint64_t SPECIAL_RANKS =
            0xFFull << (8 * S::PROMOTION_RANK) | 0xFFull << (8 * S::EN_PASSANT_RANK);
        const uint64_t enemy = occupied[White ? 1 : 0];
        const uint64_t empty = ~(own | enemy);
        const int at = Square64[king];
        const uint64_t kingLines = lines::LINE_SETS.diagonal[at] | lines::LINE_SETS.straight[at];
        const uint64_t free = rest & ~kingLines;
        const uint64_t pawns = free & kinds[KIND_PAWN] & ~SPECIAL_RANKS;
        if constexpr (White) {
            if (((pawns << 8) & empty) || (((pawns & ~FILE_H) << 9) & enemy) ||
                (((pawns & ~FILE_A) << 7) & enemy))
                return true;
        } else {
            if (((pawns >> 8) & empty) || (((pawns & ~FILE_H) >> 7) & enemy) ||
                (((pawns & ~FILE_A) >> 9) & enemy))
                return true;
        }
        for (uint64_t set = free & kinds[KIND_KNIGHT]; set; set &= set - 1)
            if (lines::KNIGHT_SQUARES.set[__builtin_ctzll(set)] & ~own) return true;
        // A slider's first steps are the king's steps along its lines.
        for (uint64_t set = free & kinds[KIND_BISHOP]; set; set &= set - 1) {
            const int x = __builtin_ctzll(set);
            if (lines::KING_SQUARES.set[x] & lines::LINE_SETS.diagonal[x] & ~own) return true;
        }
        for (uint64_t set = free & kinds[KIND_ROOK]; set; set &= set - 1) {
            const int x = __builtin_ctzll(set);
            if (lines::KING_SQUARES.set[x] & lines::LINE_SETS.straight[x] & ~own) return true;
        }
        for (uint64_t set = free & kinds[KIND_QUEEN]; set; set &= set - 1)
            if (lines::KING_SQUARES.set[__builtin_ctzll(set)] & ~own) return true;
        rest &= kingLines | (kinds[KIND_PAWN] & SPECIAL_RANKS);
    }
    for (uint64_t set = rest; set; set &= set - 1) {
        const int o = OffsetOfBit(__builtin_ctzll(set));
        const PieceWord piece = board[o];
        const int rank = RankOf(o);
        const int kind = PieceKind(piece);
        switch (kind) {
            case KIND_KNIGHT:
                for (int jump : lines::KNIGHT_JUMPS)
                    if (!(board[o + jump] & S::OPEN) &&
                        tester.template Ordinary<KIND_KNIGHT, false>(o, o + jump))
                        return true;
                break;
            case KIND_BISHOP:
                if (tryRays.template operator()<KIND_BISHOP>(o, lines::DIAGONAL_STEPS, 4))
                    return true;
                break;
            case KIND_ROOK:
                if (tryRays.template operator()<KIND_ROOK>(o, lines::STRAIGHT_STEPS, 4))
                    return true;
                break;
            case KIND_QUEEN:
                if (tryRays.template operator()<KIND_QUEEN>(o, lines::DIAGONAL_STEPS, 4) ||
                    tryRays.template operator()<KIND_QUEEN>(o, lines::STRAIGHT_STEPS, 4))
                    return true;
                break;
            case KIND_KING:
                break;
            default: {
                // One candidate per kind of pawn move; promotions only as a
                // queen, since if that is illegal every promotion there is.
                const int ahead = o + S::FORWARD;
                const int east = o + S::CAPTURE_EAST;
                const int west = o + S::CAPTURE_WEST;
                if (rank == S::PROMOTION_RANK) {
                    if (board[ahead] == EMPTY_SQUARE && special(o, PROMOTE_AHEAD + PROMOTE_QUEEN))
                        return true;
                    if ((board[east] & S::ENEMY) &&
                        special(o, PROMOTE_CAPTURE_EAST + PROMOTE_QUEEN))
                        return true;
                    if ((board[west] & S::ENEMY) &&
                        special(o, PROMOTE_CAPTURE_WEST + PROMOTE_QUEEN))
                        return true;
                    break;
                }
                if (board[ahead] == EMPTY_SQUARE) {
                    if (pawnMove(o, ahead)) return true;
                    if (rank == S::PAWN_START_RANK && board[ahead + S::FORWARD] == EMPTY_SQUARE &&
                        pawnMove(o, ahead + S::FORWARD))
                        return true;
                }
                if (board[east] & S::ENEMY) {
                    if (pawnMove(o, east)) return true;
                } else if (rank == S::EN_PASSANT_RANK && lastMove.From() == east + S::FORWARD &&
                           lastMove.dest == o + 1 && board[o + 1] == S::ENEMY_PAWN &&
                           special(o, EN_PASSANT_EAST)) {
                    return true;
                }
                if (board[west] & S::ENEMY) {
                    if (pawnMove(o, west)) return true;
                } else if (rank == S::EN_PASSANT_RANK && lastMove.From() == west + S::FORWARD &&
                           lastMove.dest == o - 1 && board[o - 1] == S::ENEMY_PAWN &&
                           special(o, EN_PASSANT_WEST)) {
                    return true;
                }
                break;
            }
        }
    }
    return !inCheck && tryKing(king);
}

bool ChessBoard::WhiteCanMove() { return CanMoveT<true>(); }
bool ChessBoard::BlackCanMove() { return CanMoveT<false>(); }

bool ChessBoard::IsDefiniteDrawByCount(ChessBoard& scratch, int* repeatCount) {
    if (repeatCount) *repeatCount = 0;
    // A pawn, rook or queen on the board can always mate.
    if (!(kinds[KIND_PAWN] | kinds[KIND_ROOK] | kinds[KIND_QUEEN]) && MaterialCannotMate())
        return true;
    // The 100-ply rule and repetition whatever the material: a knight and a
    // bishop can still mate a bare king, but not for ever.
    if (HalfmoveClock() >= 100) return true;
    int n = RepetitionCounter();
    if (n >= 3) n = CountRepetitions(scratch);
    if (repeatCount) *repeatCount = n;
    return n >= 3;
}

bool ChessBoard::MaterialCannotMate() const {
    const int16_t* c = pieceCount;
    if (c[WP_INDEX] + c[WR_INDEX] + c[WQ_INDEX] + c[BP_INDEX] + c[BR_INDEX] + c[BQ_INDEX] > 0)
        return false;
    // Only kings, knights and bishops remain.
    const int whiteKnights = c[WN_INDEX], whiteBishops = c[WB_INDEX];
    const int blackKnights = c[BN_INDEX], blackBishops = c[BB_INDEX];
    auto canMate = [](int knights, int bishops) {
        return (knights > 0 && bishops > 0) || bishops >= 2;
    };
    if (whiteKnights + whiteBishops > 0) {
        if (blackKnights + blackBishops > 0) return true;
        return !canMate(whiteKnights, whiteBishops);
    }
    return !canMate(blackKnights, blackBishops);
}

bool ChessBoard::SamePosition(const ChessBoard& other) const {
    if (hashCode != other.hashCode || flags != other.flags || whiteToMove != other.whiteToMove)
        return false;
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f)
            if (board[OffsetOf(f, r)] != other.board[OffsetOf(f, r)]) return false;
    return true;
}

// The exact count behind the repetition rule: replay the history from the
// root (the initial position, or the position set up from FEN) and count the
// positions equal to the current one.
int ChessBoard::CountRepetitions(ChessBoard& scratch) const {
    if (editedFlag) return 0;
    scratch.Reset();
    if (fenRoot) scratch.LoadRootOf(*this);
    const int n = plyCount < MAX_GAME_PLIES ? plyCount : MAX_GAME_PLIES;
    int count = scratch.SamePosition(*this) ? 1 : 0;
    for (int j = 0; j < n; ++j) {
        Move m = gameHistory[j];
        UnmoveInfo info;
        if (m.IsEditRecord()) return 0;  // an edit breaks the replay
        scratch.MakeMoveForSide(m, info, true, true);
        if (scratch.SamePosition(*this)) ++count;
    }
    return count;
}
