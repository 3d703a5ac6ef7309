#include "search/transtable.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "board/fatal.h"
#include "board/zeroedmemory.h"
#include "search/scores.h"

namespace {

std::size_t HalfBytes(uint32_t entries) {
    return std::size_t(entries) * sizeof(TranspositionEntry);
}

const char OUT_OF_MEMORY[] = "Out of memory allocating TranspositionTable";

// Slots live in plain zeroed memory: an all-zero slot is an empty entry,
// and nothing needs constructing or destroying.
static_assert(std::is_trivially_copyable_v<TranspositionEntry> &&
              std::is_trivially_destructible_v<TranspositionEntry>);

// An empty half: all slots zero. Memory the system hands out afresh is zero
// already, so a large table costs nothing to empty until it is written
// (calloc would clear the block whenever the allocator reuses freed memory
// for it, as it does for a table made after another was freed).
TranspositionEntry* NewHalf(uint32_t entries) {
    return static_cast<TranspositionEntry*>(AllocateZeroed(HalfBytes(entries)));
}

void FreeHalf(TranspositionEntry* half, uint32_t entries) { FreeZeroed(half, HalfBytes(entries)); }

void Receive(TranspositionEntry& slot, uint16_t generation, uint32_t hash, int depth, int ply,
             Move move, Score alpha, Score beta) {
    slot.hashCode = hash;
    slot.depth = uint8_t(depth);
    slot.ply = uint8_t(ply);
    slot.generation = generation;
    slot.move = move;
    slot.alpha = alpha;
    slot.beta = beta;
}

bool IsPrime(uint32_t n) {
    if (n < 2) return false;
    for (uint32_t d = 2; uint64_t(d) * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

}  // namespace

uint32_t TranspositionTable::EntriesForMegabytes(int megabytes) {
    uint64_t bytes = uint64_t(megabytes < 1 ? 1 : megabytes) * 1024 * 1024;
    uint64_t fit = bytes / (2 * sizeof(TranspositionEntry));
    if (fit <= TRANSPOSITION_TABLE_SIZE) return TRANSPOSITION_TABLE_SIZE;
    uint32_t entries = fit > UINT32_MAX ? UINT32_MAX : uint32_t(fit);
    while (!IsPrime(entries)) --entries;
    return entries;
}

TranspositionTable::TranspositionTable(uint32_t entriesPerHalf) {
    if (entriesPerHalf == 0 || !Resize(entriesPerHalf)) {
        FatalChessError(OUT_OF_MEMORY);
    }
}

TranspositionTable::~TranspositionTable() {
    FreeHalf(whiteEntries, size);
    FreeHalf(blackEntries, size);
}

bool TranspositionTable::Resize(uint32_t entriesPerHalf) {
    if (entriesPerHalf == 0) return false;
    TranspositionEntry* white = NewHalf(entriesPerHalf);
    TranspositionEntry* black = white ? NewHalf(entriesPerHalf) : nullptr;
    if (!black) {
        FreeHalf(white, entriesPerHalf);
        return false;
    }
    FreeHalf(whiteEntries, size);
    FreeHalf(blackEntries, size);
    whiteEntries = white;
    blackEntries = black;
    size = entriesPerHalf;
    written = false;
    return true;
}

void TranspositionTable::Clear() {
    // A table nothing was stored in since it was last emptied is empty still.
    if (!written) return;
    written = false;
    std::memset(static_cast<void*>(whiteEntries), 0, sizeof(TranspositionEntry) * size);
    std::memset(static_cast<void*>(blackEntries), 0, sizeof(TranspositionEntry) * size);
}

void TranspositionTable::MarkAllStale() {
    if (generation < UINT16_MAX) {
        ++generation;
        return;
    }
    // Once in 65535 move choices: no entry may keep a generation that
    // comes round again.
    for (uint32_t i = 0; i < size; ++i) {
        whiteEntries[i].generation = 0;
        blackEntries[i].generation = 0;
    }
    generation = 1;
}

int TranspositionTable::HashFull() const {
    const uint32_t sample = size < 500 ? size : 500;
    int used = 0;
    for (uint32_t i = 0; i < sample; ++i) {
        used += whiteEntries[i].hashCode != 0 && !IsStale(whiteEntries[i]);
        used += blackEntries[i].hashCode != 0 && !IsStale(blackEntries[i]);
    }
    return int(uint64_t(used) * 1000 / (2 * sample));
}

template <bool White>
const TranspositionEntry* TranspositionTable::LookupT(const ChessBoard& board) const {
    const TranspositionEntry* half = White ? whiteEntries : blackEntries;
    uint32_t hash = board.hashCode;
    uint32_t slot = hash % size;
    for (int probe = 0; probe < TRANSPOSITION_PROBES; ++probe) {
        const TranspositionEntry& entry = half[slot];
        if (entry.hashCode == hash) return &entry;
        // Slots are only ever emptied all together, so nothing of this
        // position lies beyond an empty slot.
        if (entry.hashCode == 0) return nullptr;
        if (++slot == size) slot = 0;
    }
    return nullptr;
}

template <bool White>
void TranspositionTable::StoreT(const ChessBoard& board, int level, int ply, Move move, Score alpha,
                                Score beta) {
    written = true;
    TranspositionEntry* half = White ? whiteEntries : blackEntries;
    uint32_t hash = board.hashCode;
    int depth = level - ply < 0 ? 0 : level - ply;
    uint32_t home = hash % size;
    auto slotAt = [&](int probe) -> TranspositionEntry& {
        uint32_t i = home + uint32_t(probe);
        if (i >= size) i -= size;
        return half[i];
    };

    // Pass 1: the position's own slot, or the first empty one.
    for (int probe = 0; probe < TRANSPOSITION_PROBES; ++probe) {
        TranspositionEntry& slot = slotAt(probe);
        if (slot.hashCode == 0) {
            Receive(slot, generation, hash, depth, ply, move, alpha, beta);
            return;
        }
        if (slot.hashCode != hash) continue;
        bool replace;
        if (depth != slot.depth) {
            replace = depth > slot.depth;
        } else if (slot.IsExact()) {
            replace = false;
        } else if (alpha <= move.score && move.score <= beta) {
            replace = true;
        } else {
            replace = ply < slot.ply;
        }
        if (replace) Receive(slot, generation, hash, depth, ply, move, alpha, beta);
        return;
    }

    // Pass 2: a result of an earlier move choice gives way first.
    for (int probe = 0; probe < TRANSPOSITION_PROBES; ++probe) {
        TranspositionEntry& slot = slotAt(probe);
        if (IsStale(slot)) {
            Receive(slot, generation, hash, depth, ply, move, alpha, beta);
            return;
        }
    }

    // Pass 3: a slot the new result is worth more than: deeper, nearer the
    // top, or better for the side to move.
    for (int probe = 0; probe < TRANSPOSITION_PROBES; ++probe) {
        TranspositionEntry& slot = slotAt(probe);
        bool better = White ? move.score > slot.move.score : move.score < slot.move.score;
        if (depth > slot.depth || (depth == slot.depth && ply < slot.ply) ||
            (depth == slot.depth && ply == slot.ply && better)) {
            Receive(slot, generation, hash, depth, ply, move, alpha, beta);
            return;
        }
    }
}

const TranspositionEntry* TranspositionTable::LookupWhite(const ChessBoard& board) const {
    return LookupT<true>(board);
}

const TranspositionEntry* TranspositionTable::LookupBlack(const ChessBoard& board) const {
    return LookupT<false>(board);
}

void TranspositionTable::StoreWhite(const ChessBoard& board, int level, int ply, Move move,
                                    Score alpha, Score beta) {
    StoreT<true>(board, level, ply, move, alpha, beta);
}

void TranspositionTable::StoreBlack(const ChessBoard& board, int level, int ply, Move move,
                                    Score alpha, Score beta) {
    StoreT<false>(board, level, ply, move, alpha, beta);
}

Score AdjustStoredScore(const TranspositionEntry& entry, int ply) {
    int s = entry.move.score;
    if (s > MATE_THRESHOLD)
        s -= 10 * (ply - entry.ply);
    else if (s < -MATE_THRESHOLD)
        s += 10 * (ply - entry.ply);
    return Score(s);
}
