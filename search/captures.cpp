/*
 * Generates the tactical moves of one side in two stages. A scan over the 64 squares sends each
 * own piece to a helper that appends its captures and, for pawns, promotions and en passant,
 * without asking whether the own king is left attacked. FinishGeneratedList then does the legality
 * pass over that list and supplies the returned count. Colour is a template parameter, so
 * directions and piece masks come from Side<White>, and the two public functions only choose the
 * instance.
 */
#include "search/captures.h"

#include "board/side.h"
#include "search/computer.h"

namespace {

// Offsets on a board whose ranks lie 12 apart: 25 is two ranks up and one file over, -10 one rank
// down and two files over.
constexpr int KNIGHT_JUMPS[8] = {25, 23, -23, -25, 14, -10, 10, -14};
constexpr int BISHOP_RAYS[4] = {13, 11, -13, -11};
constexpr int ROOK_RAYS[4] = {12, -1, -12, 1};
constexpr int QUEEN_RAYS[8] = {13, 11, -13, -11, 12, -1, -12, 1};
constexpr int KING_STEPS[8] = {12, -12, 1, -1, 13, 11, -11, -13};

template <bool White>
void AddPromotions(MoveList& list, int source, uint8_t kind) {
    // Queen first, knight last; this order survives when the list is not sorted. The destination
    // holds a promotion code, not a square.
    for (int piece = PROMOTE_QUEEN; piece >= PROMOTE_KNIGHT; --piece)
        list.AddMove(source, kind + piece);
}

template <bool White>
void AddRayCaptures(const ChessBoard& board, MoveList& list, int o, const int* rays, int count) {
    using S = Side<White>;
    // There is no bounds test: squares beyond the edge must read as neither empty nor enemy, or
    // the slide would run on or add a false capture.
    for (int r = 0; r < count; ++r) {
        int t = o + rays[r];
        while (board.board[t] == EMPTY_SQUARE) t += rays[r];
        if (board.board[t] & S::ENEMY) list.AddMove(o, t);
    }
}

template <bool White>
void AddStepCaptures(const ChessBoard& board, MoveList& list, int o, const int* steps) {
    using S = Side<White>;
    for (int k = 0; k < 8; ++k)
        if (board.board[o + steps[k]] & S::ENEMY) list.AddMove(o, o + steps[k]);
}

template <bool White>
void AddPawnCaptures(const ChessBoard& board, MoveList& list, int o) {
    using S = Side<White>;
    const int east = o + S::CAPTURE_EAST;
    const int west = o + S::CAPTURE_WEST;
    const int rank = RankOf(o);
    if (rank == S::EN_PASSANT_RANK) {
        // The enemy pawn beside ours must have just made its double step.
        const Move last = board.lastMove;
        // With a white pawn on e5, Black's d7-d5 matches on the west side: it started one step
        // beyond the target d6 and landed beside us. The pawn test rules out a rook making the
        // same move.
        const int lastFrom = last.From();
        if (board.board[east] & S::ENEMY)
            list.AddMove(o, east);
        else if (lastFrom == east + S::FORWARD && last.dest == o + 1 &&
                 board.board[o + 1] == S::ENEMY_PAWN)
            list.AddMove(o, EN_PASSANT_EAST);
        if (board.board[west] & S::ENEMY)
            list.AddMove(o, west);
        else if (lastFrom == west + S::FORWARD && last.dest == o - 1 &&
                 board.board[o - 1] == S::ENEMY_PAWN)
            list.AddMove(o, EN_PASSANT_WEST);
    } else if (rank == S::PROMOTION_RANK) {
        if (board.board[o + S::FORWARD] == EMPTY_SQUARE)
            AddPromotions<White>(list, o, PROMOTE_AHEAD);
        if (board.board[east] & S::ENEMY) AddPromotions<White>(list, o, PROMOTE_CAPTURE_EAST);
        if (board.board[west] & S::ENEMY) AddPromotions<White>(list, o, PROMOTE_CAPTURE_WEST);
    } else {
        if (board.board[east] & S::ENEMY) list.AddMove(o, east);
        if (board.board[west] & S::ENEMY) list.AddMove(o, west);
    }
}

template <bool White>
int GenCapturesT(ChessBoard& board, MoveList& list, ComputerChessPlayer* player) {
    using S = Side<White>;
    list.count = 0;
    // White scans from rank 1 up, Black from rank 8 down; files a to h.
    for (int r = 0; r < 8; ++r) {
        const int rank = White ? r : 7 - r;
        for (int file = 0; file < 8; ++file) {
            const int o = OffsetOf(file, rank);
            const PieceWord piece = board.board[o];
            if (!(piece & S::OWN)) continue;
            switch (PieceKind(piece)) {
                case 0:
                    AddPawnCaptures<White>(board, list, o);
                    break;
                case 1:
                    AddStepCaptures<White>(board, list, o, KNIGHT_JUMPS);
                    break;
                case 2:
                    AddRayCaptures<White>(board, list, o, BISHOP_RAYS, 4);
                    break;
                case 3:
                    AddRayCaptures<White>(board, list, o, ROOK_RAYS, 4);
                    break;
                case 4:
                    AddRayCaptures<White>(board, list, o, QUEEN_RAYS, 8);
                    break;
                default:
                    AddStepCaptures<White>(board, list, o, KING_STEPS);
                    break;
            }
        }
    }

    // The same legality pass as full generation: one make and unmake serve
    // the check marking and the ordering.
    return board.FinishGeneratedList<White>(list, player);
}

}  // namespace

int GenWhiteCaptures(ChessBoard& board, MoveList& list, ComputerChessPlayer* player) {
    return GenCapturesT<true>(board, list, player);
}

int GenBlackCaptures(ChessBoard& board, MoveList& list, ComputerChessPlayer* player) {
    return GenCapturesT<false>(board, list, player);
}
