// The transposition table: results of searched positions, kept between the
// moves of a game. Its owner (a program, a front end, a trainer's worker)
// creates it, hands it to its computer players and clears it when it starts
// afresh.
//
// The position hash leaves out the side to move, so the table has one half
// for positions with White to move and one for Black to move. A position's
// probe window is the 16 slots from hashCode % size on, wrapping round.
//
// Results of earlier move choices stay usable but give way first to new
// ones. An entry knows the move choice that stored it by its generation:
// it is stale when that is not the table's current one, so starting a move
// choice costs nothing, whatever the size of the table.
#pragma once

#include <cstdint>

#include "board/board.h"

constexpr uint32_t TRANSPOSITION_TABLE_SIZE = 49663;  // entries per half
constexpr int TRANSPOSITION_PROBES = 16;

struct TranspositionEntry {
    uint32_t hashCode = 0;    // 0 marks an empty slot; real hash codes are never 0
    uint8_t depth = 0;        // full-width depth that remained below the node
    uint8_t ply = 0;          // ply at which the node was searched
    uint16_t generation = 0;  // the move choice that stored it; 0 for none
    Move move;                // the node's best move; its score is the node's result
    Score alpha = 0;
    Score beta = 0;

    // The stored result lies inside the window it was searched with.
    bool IsExact() const { return alpha <= move.score && move.score <= beta; }
};
// The table's size in megabytes (the UCI Hash option) counts on it.
static_assert(sizeof(TranspositionEntry) == 16, "a table entry is 16 bytes");

class TranspositionTable {
public:
    // Allocates and empties both halves; allocation failure ends the program.
    explicit TranspositionTable(uint32_t entriesPerHalf = TRANSPOSITION_TABLE_SIZE);
    ~TranspositionTable();
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    // The entries per half for a size in megabytes: as many as fit, never
    // fewer than the console's table (which is what 1 MB gives), and a prime
    // number, as the console's is, since the slot is hashCode % size.
    static uint32_t EntriesForMegabytes(int megabytes);

    // Replaces both halves by empty ones of the given size (never during a
    // search). Returns false, keeping the old table, if the memory is missing.
    bool Resize(uint32_t entriesPerHalf);

    void Clear();
    // Every entry, empty or not, becomes one of an earlier move choice.
    void MarkAllStale();
    // The entry comes from an earlier move choice than the current one.
    bool IsStale(const TranspositionEntry& entry) const { return entry.generation != generation; }

    const TranspositionEntry* LookupWhite(const ChessBoard& board) const;
    const TranspositionEntry* LookupBlack(const ChessBoard& board) const;
    void StoreWhite(const ChessBoard& board, int level, int ply, Move move, Score alpha,
                    Score beta);
    void StoreBlack(const ChessBoard& board, int level, int ply, Move move, Score alpha,
                    Score beta);

    // Per mille of the table holding results of the current move choice,
    // counted over the first 500 slots of each half.
    int HashFull() const;

    uint32_t Size() const { return size; }
    // Slot access for tests and diagnostics.
    const TranspositionEntry& WhiteSlot(uint32_t i) const { return whiteEntries[i]; }
    const TranspositionEntry& BlackSlot(uint32_t i) const { return blackEntries[i]; }

private:
    template <bool White>
    const TranspositionEntry* LookupT(const ChessBoard& board) const;
    template <bool White>
    void StoreT(const ChessBoard& board, int level, int ply, Move move, Score alpha, Score beta);

    uint32_t size = 0;
    // The current move choice, 1 .. 65535; entries of every other one are
    // stale. When it runs out, all entries are set back to 0 once.
    uint16_t generation = 1;
    TranspositionEntry* whiteEntries = nullptr;
    TranspositionEntry* blackEntries = nullptr;
    // Whether anything was stored since the table was last emptied: emptying
    // a table that is empty already costs nothing.
    bool written = false;
};

// A stored result moved to another ply: a mate found further from the top
// level is worth less.
Score AdjustStoredScore(const TranspositionEntry& entry, int ply);
