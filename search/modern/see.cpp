#include "search/modern/see.h"

namespace modern {

namespace {

// The steps of each colour are each other's mirror images, so that colour
// twins meet their attackers in the same order.
constexpr int Mirrored(int step) {
    const int rank = (step + 42) / 12 - 3;
    return step - 24 * rank;
}
struct Steps {
    int knight[8], diagonal[4], line[4];
};
constexpr Steps WHITE_STEPS = {
    {10, -10, 14, -14, 23, -23, 25, -25}, {11, -11, 13, -13}, {1, -1, 12, -12}};
constexpr Steps MirroredSteps(const Steps& w) {
    Steps b{};
    for (int i = 0; i < 8; ++i) b.knight[i] = Mirrored(w.knight[i]);
    for (int i = 0; i < 4; ++i) b.diagonal[i] = Mirrored(w.diagonal[i]);
    for (int i = 0; i < 4; ++i) b.line[i] = Mirrored(w.line[i]);
    return b;
}
constexpr Steps BLACK_STEPS = MirroredSteps(WHITE_STEPS);
static_assert(BLACK_STEPS.knight[0] == -14 && BLACK_STEPS.diagonal[0] == -13 &&
              BLACK_STEPS.line[2] == -12);

bool Present(const ChessBoard& board, uint64_t occupied, int o) {
    return board.board[o] != OFF_BOARD && (occupied & SquareBit(o)) != 0;
}

bool IsWhitePiece(PieceWord w) { return (w & WHITE_MASK) != 0; }

// The cheapest piece of the side that attacks the square with the pieces
// of `occupied` still standing: its kind (-1 for none) and square.
int CheapestAttacker(const ChessBoard& board, int target, bool white, uint64_t occupied,
                     int& from) {
    const Steps& steps = white ? WHITE_STEPS : BLACK_STEPS;
    const PieceWord pawn = white ? W_PAWN : B_PAWN;
    const int pawnFrom[2] = {white ? target - 11 : target + 13, white ? target - 13 : target + 11};
    for (int o : pawnFrom)
        if (board.board[o] == pawn && Present(board, occupied, o)) {
            from = o;
            return KIND_PAWN;
        }
    const PieceWord knight = white ? W_KNIGHT : B_KNIGHT;
    for (int step : steps.knight) {
        const int o = target + step;
        if (board.board[o] == knight && Present(board, occupied, o)) {
            from = o;
            return KIND_KNIGHT;
        }
    }
    // The first piece standing on each ray; the cheapest slider among them.
    int best = -1, bestFrom = 0;
    auto scan = [&](const int* rays, int slider) {
        for (int r = 0; r < 4; ++r) {
            int o = target + rays[r];
            int distance = 1;
            while (board.board[o] != OFF_BOARD && !Present(board, occupied, o)) {
                o += rays[r];
                ++distance;
            }
            const PieceWord w = board.board[o];
            if (w == OFF_BOARD || IsWhitePiece(w) != white) continue;
            const int kind = PieceKind(w);
            const bool attacks =
                kind == slider || kind == KIND_QUEEN || (kind == KIND_KING && distance == 1);
            if (attacks && (best < 0 || SEE_VALUE[kind] < SEE_VALUE[best])) {
                best = kind;
                bestFrom = o;
            }
        }
    };
    scan(steps.diagonal, KIND_BISHOP);
    scan(steps.line, KIND_ROOK);
    from = bestFrom;
    return best;
}

}  // namespace

PieceWord CapturedBy(const ChessBoard& board, Move move) {
    if (!move.IsSpecial()) return board.board[move.dest];
    if (move.IsEnPassant()) return board.WhiteToMove() ? B_PAWN : W_PAWN;
    if (move.IsCastle()) return EMPTY_SQUARE;
    const int landing = move.Landing(board.WhiteToMove());
    if (landing < 0) return EMPTY_SQUARE;
    return board.board[landing];
}

bool ExchangeIsSafe(const ChessBoard& board, Move move) {
    if (!move.IsPromotion()) {
        // Taken back at once, the piece taken still pays for the one lost.
        const PieceWord victim = CapturedBy(board, move);
        if (victim != EMPTY_SQUARE &&
            SEE_VALUE[PieceKind(victim)] >= SEE_VALUE[PieceKind(board.board[move.From()])])
            return true;
    }
    return StaticExchange(board, move) >= 0;
}

int StaticExchange(const ChessBoard& board, Move move) {
    if (move.IsCastle() || move.IsEditRecord()) return 0;
    const bool white = board.WhiteToMove();
    const int from = move.From();
    const int target = move.Landing(white);
    uint64_t occupied = board.occupied[0] | board.occupied[1];
    occupied &= ~SquareBit(from);

    int gain[40];
    const PieceWord captured = CapturedBy(board, move);
    gain[0] = captured == EMPTY_SQUARE ? 0 : SEE_VALUE[PieceKind(captured)];
    int onSquare = SEE_VALUE[PieceKind(board.board[from])];
    if (move.IsPromotion()) {
        const int promoted = move.PromotionPiece();
        gain[0] += SEE_VALUE[promoted] - SEE_VALUE[KIND_PAWN];
        onSquare = SEE_VALUE[promoted];
    }
    if (move.IsEnPassant()) occupied &= ~SquareBit(white ? target - 12 : target + 12);

    int d = 0;
    bool side = !white;
    while (d < 38) {
        int attackerFrom = 0;
        const int kind = CheapestAttacker(board, target, side, occupied, attackerFrom);
        if (kind < 0) break;
        if (kind == KIND_KING) {
            // The king may take only when nothing can take it back.
            int other = 0;
            if (CheapestAttacker(board, target, !side, occupied & ~SquareBit(attackerFrom),
                                 other) >= 0)
                break;
        }
        ++d;
        gain[d] = onSquare - gain[d - 1];
        onSquare = SEE_VALUE[kind];
        occupied &= ~SquareBit(attackerFrom);
        side = !side;
    }
    // gain[d] is the d-th capture's balance for its side if nothing takes
    // back; from the last capture back, each side takes only when that
    // beats stopping.
    while (d > 0) {
        if (gain[d] > -gain[d - 1]) gain[d - 1] = -gain[d];
        --d;
    }
    return gain[0];
}

}  // namespace modern
