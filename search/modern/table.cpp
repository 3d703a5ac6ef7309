#include "search/modern/table.h"

#include <thread>

#include "board/fatal.h"
#include "board/zeroedmemory.h"

namespace modern {

namespace {

// The data word: move source and destination (16 bits), score and
// evaluation (16 bits each), depth (8 bits), bound (2 bits) and generation
// (6 bits).
uint64_t Pack(Move move, int score, int eval, int depth, Bound bound, uint8_t generation) {
    const uint64_t m = uint64_t(move.source & 0x7F) | (uint64_t(move.dest) << 8);
    return m | (uint64_t(uint16_t(int16_t(score))) << 16) |
           (uint64_t(uint16_t(int16_t(eval))) << 32) | (uint64_t(uint8_t(depth)) << 48) |
           (uint64_t(bound) << 56) | (uint64_t(generation) << 58);
}

int DepthOf(uint64_t data) { return int((data >> 48) & 0xFF); }
Bound BoundOf(uint64_t data) { return Bound((data >> 56) & 3); }
uint8_t GenerationOf(uint64_t data) { return uint8_t(data >> 58); }

}  // namespace

ModernTable::ModernTable(int mb) {
    if (!Resize(mb)) FatalChessError("Out of memory creating the transposition table");
}

ModernTable::~ModernTable() {
    if (clusters) FreeZeroed(clusters, clusterCount * sizeof(Cluster));
}

bool ModernTable::Resize(int mb) {
    if (mb < 1) mb = 1;
    const size_t count = (size_t(mb) << 20) / sizeof(Cluster);
    void* memory = AllocateZeroed(count * sizeof(Cluster));
    if (!memory) return false;
    if (clusters) FreeZeroed(clusters, clusterCount * sizeof(Cluster));
    // Zero bytes are a valid empty cluster: every word an atomic 0.
    clusters = static_cast<Cluster*>(memory);
    clusterCount = count;
    megabytes = mb;
    generation = 0;
    return true;
}

void ModernTable::ClearClusters(size_t first, size_t end) {
    for (size_t i = first; i < end; ++i)
        for (Entry& e : clusters[i].entries) {
            e.check.store(0, std::memory_order_relaxed);
            e.data.store(0, std::memory_order_relaxed);
        }
}

void ModernTable::Clear(int threads) {
    // Below this many clusters (64 MB) a thread of its own costs more than
    // it saves.
    constexpr size_t SHARE_FROM = size_t(1) << 20;
    if (threads > MAX_CLEARING_THREADS) threads = MAX_CLEARING_THREADS;
    if (threads <= 1 || clusterCount < SHARE_FROM) {
        ClearClusters(0, clusterCount);
    } else {
        std::thread helpers[MAX_CLEARING_THREADS];
        const size_t share = clusterCount / size_t(threads);
        for (int t = 1; t < threads; ++t) {
            const size_t end = t + 1 == threads ? clusterCount : share * size_t(t + 1);
            helpers[t] = std::thread(&ModernTable::ClearClusters, this, share * size_t(t), end);
        }
        ClearClusters(0, share);
        for (int t = 1; t < threads; ++t) helpers[t].join();
    }
    generation = 0;
}

bool ModernTable::Probe(uint64_t key, TableHit& hit) const {
    const Cluster* c = ClusterOf(key);
    for (const Entry& e : c->entries) {
        const uint64_t data = e.data.load(std::memory_order_relaxed);
        const uint64_t check = e.check.load(std::memory_order_relaxed);
        if ((check ^ data) != key || data == 0) continue;
        hit.move = MakeMove(int(data & 0x7F), int((data >> 8) & 0xFF));
        hit.score = int16_t(uint16_t(data >> 16));
        hit.eval = int16_t(uint16_t(data >> 32));
        hit.depth = DepthOf(data);
        hit.bound = BoundOf(data);
        return true;
    }
    return false;
}

void ModernTable::Store(uint64_t key, Move move, int score, int eval, int depth, Bound bound) {
    Cluster* c = ClusterOf(key);
    if (depth < 0) depth = 0;
    if (depth > 255) depth = 255;
    Entry* target = nullptr;
    int worst = 1 << 30;
    for (Entry& e : c->entries) {
        const uint64_t data = e.data.load(std::memory_order_relaxed);
        const uint64_t check = e.check.load(std::memory_order_relaxed);
        if (data == 0 || (check ^ data) == key) {
            // The same position again (or an empty slot): the old move is
            // kept when the new result has none, and a deeper result of
            // this move choice gives way only to an exact one.
            if (data != 0) {
                if (move.IsNull()) move = MakeMove(int(data & 0x7F), int((data >> 8) & 0xFF));
                if (bound != BOUND_EXACT && GenerationOf(data) == generation &&
                    depth + 3 < DepthOf(data))
                    return;
            }
            target = &e;
            break;
        }
        // Otherwise the shallowest entry, older move choices first.
        const int age = (generation - GenerationOf(data)) & GENERATION_MASK;
        const int value = DepthOf(data) - 8 * age;
        if (value < worst) {
            worst = value;
            target = &e;
        }
    }
    const uint64_t word = Pack(move, score, eval, depth, bound, generation);
    // A word of all zeroes would read as an empty slot; a stored entry
    // always has a bound, so it is never zero.
    target->data.store(word, std::memory_order_relaxed);
    target->check.store(key ^ word, std::memory_order_relaxed);
}

int ModernTable::HashFull() const {
    int used = 0;
    const size_t clustersSeen = clusterCount < 250 ? clusterCount : 250;
    for (size_t i = 0; i < clustersSeen; ++i)
        for (const Entry& e : clusters[i].entries) {
            const uint64_t data = e.data.load(std::memory_order_relaxed);
            if (data != 0 && GenerationOf(data) == generation) ++used;
        }
    return clustersSeen ? int(used * 1000 / (clustersSeen * CLUSTER)) : 0;
}

}  // namespace modern
