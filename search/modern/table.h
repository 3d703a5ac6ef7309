// The modern search's transposition table: what earlier searches learnt of
// a position (its best move, a bound on its score, the depth that bound was
// searched to and the static evaluation), shared by every thread that
// searches the same game.
//
// Each entry is two 64-bit words written and read one at a time with no
// lock: the first is the position's key exclusive-or the second, so a pair
// torn by two threads writing at once no longer matches any key and is
// never taken for a hit.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "board/board.h"

namespace modern {

enum Bound : uint8_t { BOUND_NONE = 0, BOUND_UPPER = 1, BOUND_LOWER = 2, BOUND_EXACT = 3 };

// A probe's answer, unpacked.
struct TableHit {
    Move move;  // source and destination only; the null move when none
    int score = 0;
    int eval = 0;
    int depth = 0;
    Bound bound = BOUND_NONE;
};

class ModernTable {
public:
    // Sized for the megabytes given (at least one); allocation failure ends
    // the program.
    explicit ModernTable(int megabytes = 1);
    ~ModernTable();
    ModernTable(const ModernTable&) = delete;
    ModernTable& operator=(const ModernTable&) = delete;

    // Replaces the table by an empty one of that size (never during a
    // search); false, the old one kept, when the memory is missing.
    bool Resize(int megabytes);
    int Megabytes() const { return megabytes; }
    // Empties the table; a large one is cleared by that many threads at
    // once (never during a search).
    void Clear(int threads = 1);
    // A new move choice: older entries give way first.
    void NewSearch() { generation = uint8_t((generation + 1) & GENERATION_MASK); }

    bool Probe(uint64_t key, TableHit& hit) const;
    // Scores are stored as given: the caller turns mate scores into
    // distances from the node first.
    void Store(uint64_t key, Move move, int score, int eval, int depth, Bound bound);
    // Lets the memory of the entry's cluster come in while the move is made.
    void Prefetch(uint64_t key) const { __builtin_prefetch(ClusterOf(key)); }

    // Per mille of the first thousand entries written in this move choice.
    int HashFull() const;

private:
    static constexpr int CLUSTER = 4;
    static constexpr int MAX_CLEARING_THREADS = 64;
    static constexpr uint8_t GENERATION_MASK = 0x3F;
    struct Entry {
        std::atomic<uint64_t> check;  // key ^ data
        std::atomic<uint64_t> data;
    };
    struct alignas(64) Cluster {
        Entry entries[CLUSTER];
    };
    static_assert(sizeof(Cluster) == 64);

    // Placed by the key without its lowest 16 bits (see PositionKey).
    Cluster* ClusterOf(uint64_t key) const {
        return &clusters[size_t((unsigned __int128)(key >> 16) * clusterCount >> 48)];
    }

    void ClearClusters(size_t first, size_t end);

    Cluster* clusters = nullptr;
    size_t clusterCount = 0;
    int megabytes = 0;
    uint8_t generation = 0;
};

}  // namespace modern
