// Recently computed positional scores, kept by the searcher that computed
// them. Iterative deepening evaluates many of the same leaves again at every
// depth; a score found here is the one PositionalEval would compute.
//
// The positional score depends only on what stands on the 64 squares, the
// castling flags (whether each king and rook has moved) and the side to
// move, so an entry keeps all of them and is taken only when every one
// matches: two positions are never confused, whatever their hash codes.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/zeroedmemory.h"

class PositionalCache {
public:
    // 65,536 entries of one cache line each: 4 MB a searcher. About a fifth of
    // the positional evaluations of a search are found here.
    static constexpr int SIZE = 65536;

    // The flags the positional terms read.
    static constexpr uint16_t KEY_FLAGS = FLAG_WHITE_KING_MOVED | FLAG_WHITE_H_ROOK_MOVED |
                                          FLAG_WHITE_A_ROOK_MOVED | FLAG_BLACK_KING_MOVED |
                                          FLAG_BLACK_H_ROOK_MOVED | FLAG_BLACK_A_ROOK_MOVED;

    // The squares of each colour and of each kind but the king (a king
    // stands on every occupied square the other kinds leave) say what stands
    // on every square.
    struct alignas(64) Entry {
        uint64_t sets[7];  // White's, Black's, pawns, knights, bishops, rooks, queens
        uint16_t flags;
        uint8_t side;  // 0 for an empty entry, else 1 + White to move
        Score score;
    };

    // The entry a position belongs in.
    Entry& Slot(const ChessBoard& board) {
        const uint32_t mix = (board.hashCode ^ (board.whiteToMove ? 0x5BD1E995u : 0)) * 0x9E3779B1u;
        return entries[mix >> (32 - INDEX_BITS)];
    }

    // Whether the entry holds this very position; if so its score is the
    // position's positional score.
    static bool Holds(const Entry& entry, const ChessBoard& board) {
        const uint64_t* k = board.kinds;
        const uint64_t differ = (entry.sets[0] ^ board.occupied[0]) |
                                (entry.sets[1] ^ board.occupied[1]) | (entry.sets[2] ^ k[0]) |
                                (entry.sets[3] ^ k[1]) | (entry.sets[4] ^ k[2]) |
                                (entry.sets[5] ^ k[3]) | (entry.sets[6] ^ k[4]);
        return differ == 0 && entry.side == SideCode(board) &&
               entry.flags == (board.flags & KEY_FLAGS);
    }

    static void Store(Entry& entry, const ChessBoard& board, Score score) {
        entry.sets[0] = board.occupied[0];
        entry.sets[1] = board.occupied[1];
        for (int kind = 0; kind < 5; ++kind) entry.sets[2 + kind] = board.kinds[kind];
        entry.flags = board.flags & KEY_FLAGS;
        entry.side = SideCode(board);
        entry.score = score;
    }

private:
    static constexpr int INDEX_BITS = 16;
    static_assert(SIZE == 1 << INDEX_BITS);
    static_assert(sizeof(Entry) == 64);

    static uint8_t SideCode(const ChessBoard& board) { return board.whiteToMove ? 2 : 1; }

    Entry entries[SIZE];
};

// A searcher's table, held while the searcher lives. A table given back is
// kept for the next searcher as it stands, since an entry holds its whole
// position and so can never answer for another one; a new searcher then
// costs neither the clearing of a table nor the system's fresh pages.
struct PositionalCacheReturn {
    void operator()(PositionalCache* cache) const;
};
using PositionalCacheLease = std::unique_ptr<PositionalCache, PositionalCacheReturn>;

// A kept table if there is one, else a new empty one (fatal when memory is
// short). Searchers on different threads never hold the same table.
PositionalCacheLease LeasePositionalCache();
