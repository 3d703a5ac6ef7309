// Perft over the board's own generator and make/unmake.
#include "board/perft.h"

namespace {

// One list per ply, made once per count, so the lists stay warm in the cache.
template <bool White>
uint64_t PerftT(ChessBoard& board, int depth, MoveList* lists) {
    // The last ply needs only the number of legal moves.
    if (depth == 1) return uint64_t(board.CountLegalMoves<White>());
    MoveList& list = lists[0];
    int n = White ? board.GenWhiteMoves(list, nullptr) : board.GenBlackMoves(list, nullptr);
    uint64_t total = 0;
    UnmoveInfo info;
    for (int i = 0; i < n; ++i) {
        board.MakeMoveOf<White>(list.m[i], info, false, false);
        total += PerftT<!White>(board, depth - 1, lists + 1);
        board.UnmakeMoveOf<White>(list.m[i], info);
    }
    return total;
}

}  // namespace

uint64_t Perft(ChessBoard& board, int depth) {
    if (depth <= 0) return 1;
    if (depth > MAX_PERFT_DEPTH) depth = MAX_PERFT_DEPTH;
    static MoveList lists[MAX_PERFT_DEPTH];
    return board.WhiteToMove() ? PerftT<true>(board, depth, lists)
                               : PerftT<false>(board, depth, lists);
}

int PerftDivide(ChessBoard& board, int depth, Move* moves, uint64_t* counts) {
    MoveList list;
    int n = board.GenMoves(list, nullptr);
    UnmoveInfo info;
    for (int i = 0; i < n; ++i) {
        moves[i] = list.m[i];
        board.MakeMoveForSide(list.m[i], info, false, false);
        counts[i] = Perft(board, depth - 1);
        board.UnmakeMoveForSide(list.m[i], info);
    }
    return n;
}
