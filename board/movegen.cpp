// Legal move generation in two passes: a pseudo-legal pass that walks the
// board in a fixed order, and a legality pass that drops the candidates that
// would leave the mover's king attacked, marks those that give check and, for
// the search, scores them.
#include "board/legality.h"

namespace {

// The direction orders of each kind of generation, the same for both colours
// (knight jumps, ray orders and the king's steps are not mirrored).
template <GenKind Kind>
struct Directions;

template <>
struct Directions<GenKind::ALL> {
    static constexpr int KNIGHT_JUMPS[8] = {25, -23, 23, -25, 14, -10, 10, -14};
    static constexpr int BISHOP_RAYS[4] = {13, 11, -11, -13};
    static constexpr int ROOK_RAYS[4] = {12, -1, 1, -12};
    static constexpr int QUEEN_RAYS[8] = {13, 11, -11, -13, 12, -1, 1, -12};
    static constexpr int KING_STEPS[8] = {12, 13, 11, 1, -1, -11, -13, -12};
};

template <>
struct Directions<GenKind::CAPTURES> {
    static constexpr int KNIGHT_JUMPS[8] = {25, 23, -23, -25, 14, -10, 10, -14};
    static constexpr int BISHOP_RAYS[4] = {13, 11, -13, -11};
    static constexpr int ROOK_RAYS[4] = {12, -1, -12, 1};
    static constexpr int QUEEN_RAYS[8] = {13, 11, -13, -11, 12, -1, -12, 1};
    static constexpr int KING_STEPS[8] = {12, -12, 1, -1, 13, 11, -11, -13};
};

// Every move along the rays, or with CAPTURES only the capture at each ray's
// end.
template <bool White, GenKind Kind, int N>
inline void AddRays(const PieceWord* board, MoveList& list, int o, const int (&rays)[N]) {
    using S = Side<White>;
    for (int ray : rays) {
        int x = o + ray;
        while (board[x] == EMPTY_SQUARE) {
            if constexpr (Kind == GenKind::ALL) list.AddMove(o, x);
            x += ray;
        }
        if (board[x] & S::ENEMY) list.AddMove(o, x);
    }
}

// Knight jumps and king steps: onto every open square, or onto enemy pieces.
template <bool White, GenKind Kind>
inline void AddSteps(const PieceWord* board, MoveList& list, int o, const int (&steps)[8]) {
    using S = Side<White>;
    for (int step : steps) {
        const bool add =
            Kind == GenKind::ALL ? !(board[o + step] & S::OPEN) : (board[o + step] & S::ENEMY) != 0;
        if (add) list.AddMove(o, o + step);
    }
}

template <bool White>
inline void AddPromotions(MoveList& list, int s, uint8_t kind) {
    for (int p = PROMOTE_QUEEN; p >= PROMOTE_KNIGHT; --p) list.AddMove(s, kind + p);
}

}  // namespace

template <bool White, GenKind Kind>
void ChessBoard::GenCandidates(MoveList& list) const {
    using S = Side<White>;
    using D = Directions<Kind>;
    constexpr bool ALL = Kind == GenKind::ALL;
    list.count = 0;

    // White walks rank 1 up to rank 8, Black rank 8 down to rank 1; within a
    // rank both go from the a-file to the h-file. Only the own pieces are
    // visited.
    WalkSquares<White>(occupied[White ? 0 : 1], [&](int o) {
        const PieceWord piece = board[o];
        const int rank = RankOf(o);
        switch (PieceKind(piece)) {
            case 1:
                AddSteps<White, Kind>(board, list, o, D::KNIGHT_JUMPS);
                break;
            case 2:
                AddRays<White, Kind>(board, list, o, D::BISHOP_RAYS);
                break;
            case 3:
                AddRays<White, Kind>(board, list, o, D::ROOK_RAYS);
                break;
            case 4:
                AddRays<White, Kind>(board, list, o, D::QUEEN_RAYS);
                break;
            case 5:  // king
                AddSteps<White, Kind>(board, list, o, D::KING_STEPS);
                if (!ALL || (flags & (S::KING_MOVED | S::IN_CHECK))) break;
                if (!(flags & S::H_ROOK_MOVED) && board[S::H1] == S::ROOK &&
                    board[S::F1] == EMPTY_SQUARE && board[S::G1] == EMPTY_SQUARE &&
                    !(White ? AttackedByBlack(S::F1) : AttackedByWhite(S::F1)))
                    list.AddMove(o, CASTLE_KINGSIDE);
                if (!(flags & S::A_ROOK_MOVED) && board[S::A1] == S::ROOK &&
                    board[S::B1] == EMPTY_SQUARE && board[S::C1] == EMPTY_SQUARE &&
                    board[S::D1] == EMPTY_SQUARE &&
                    !(White ? AttackedByBlack(S::D1) : AttackedByWhite(S::D1)))
                    list.AddMove(o, CASTLE_QUEENSIDE);
                break;
            default: {  // pawn
                const int ahead = o + S::FORWARD;
                const int east = o + S::CAPTURE_EAST;
                const int west = o + S::CAPTURE_WEST;
                if (rank == S::PROMOTION_RANK) {
                    if (board[ahead] == EMPTY_SQUARE) AddPromotions<White>(list, o, PROMOTE_AHEAD);
                    if (board[east] & S::ENEMY) AddPromotions<White>(list, o, PROMOTE_CAPTURE_EAST);
                    if (board[west] & S::ENEMY) AddPromotions<White>(list, o, PROMOTE_CAPTURE_WEST);
                    break;
                }
                if (ALL && board[ahead] == EMPTY_SQUARE) {
                    list.AddMove(o, ahead);
                    if (rank == S::PAWN_START_RANK && board[ahead + S::FORWARD] == EMPTY_SQUARE)
                        list.AddMove(o, ahead + S::FORWARD);
                }
                if (rank == S::EN_PASSANT_RANK) {
                    // En passant only right after the enemy pawn's double step
                    // onto the square beside this pawn.
                    const int lastFrom = lastMove.From();
                    if (board[east] & S::ENEMY)
                        list.AddMove(o, east);
                    else if (lastFrom == east + S::FORWARD && lastMove.dest == o + 1 &&
                             board[o + 1] == S::ENEMY_PAWN)
                        list.AddMove(o, EN_PASSANT_EAST);
                    if (board[west] & S::ENEMY)
                        list.AddMove(o, west);
                    else if (lastFrom == west + S::FORWARD && lastMove.dest == o - 1 &&
                             board[o - 1] == S::ENEMY_PAWN)
                        list.AddMove(o, EN_PASSANT_WEST);
                } else {
                    if (board[east] & S::ENEMY) list.AddMove(o, east);
                    if (board[west] & S::ENEMY) list.AddMove(o, west);
                }
                break;
            }
        }
    });
}

template void ChessBoard::GenCandidates<true, GenKind::ALL>(MoveList&) const;
template void ChessBoard::GenCandidates<false, GenKind::ALL>(MoveList&) const;
template void ChessBoard::GenCandidates<true, GenKind::CAPTURES>(MoveList&) const;
template void ChessBoard::GenCandidates<false, GenKind::CAPTURES>(MoveList&) const;

template <bool White>
int ChessBoard::FinishGeneratedList(MoveList& list, MoveOrderer* orderer, bool sort) {
    MoveTester<White> tester(*this, true);
    // An illegal move's slot is taken by the last entry, which is examined
    // next.
    int i = 0;
    while (i < list.count) {
        Move& entry = list.m[i];
        if (!tester.Legal(entry, true)) {
            --list.count;
            if (i < list.count) list.m[i] = list.m[list.count];
            continue;
        }
        if (!orderer) entry.score = 0;
        ++i;
    }
    // The legal moves are scored together, after the pass: a move's score
    // depends on nothing but the board and the move itself.
    if (orderer) {
        if constexpr (White)
            orderer->OrderWhiteMoves(*this, list, orderer->orderPly, orderer->orderFollow);
        else
            orderer->OrderBlackMoves(*this, list, orderer->orderPly, orderer->orderFollow);
    }
    if (orderer && sort) {
        if constexpr (White)
            orderer->SortWhiteMoves(list);
        else
            orderer->SortBlackMoves(list);
    }
    return list.count;
}

template <bool White>
int ChessBoard::CountLegalMoves(MoveList& list) {
    GenCandidates<White, GenKind::ALL>(list);
    MoveTester<White> tester(*this, false);
    int n = 0;
    for (int i = 0; i < list.count; ++i)
        if (tester.Legal(list.m[i], false)) ++n;
    return n;
}

template int ChessBoard::CountLegalMoves<true>(MoveList&);
template int ChessBoard::CountLegalMoves<false>(MoveList&);

template int ChessBoard::FinishGeneratedList<true>(MoveList&, MoveOrderer*, bool);
template int ChessBoard::FinishGeneratedList<false>(MoveList&, MoveOrderer*, bool);

int ChessBoard::GenWhiteMoves(MoveList& list, MoveOrderer* orderer) {
    GenCandidates<true, GenKind::ALL>(list);
    return FinishGeneratedList<true>(list, orderer);
}
int ChessBoard::GenBlackMoves(MoveList& list, MoveOrderer* orderer) {
    GenCandidates<false, GenKind::ALL>(list);
    return FinishGeneratedList<false>(list, orderer);
}
int ChessBoard::GenWhiteCaptures(MoveList& list, MoveOrderer* orderer) {
    GenCandidates<true, GenKind::CAPTURES>(list);
    return FinishGeneratedList<true>(list, orderer);
}
int ChessBoard::GenBlackCaptures(MoveList& list, MoveOrderer* orderer) {
    GenCandidates<false, GenKind::CAPTURES>(list);
    return FinishGeneratedList<false>(list, orderer);
}
