#include "eval/positionalcache.h"

#include <mutex>

namespace {

// Tables given back, at most as many as searchers ever ran at once (beyond
// POOL_SIZE they are freed). A plain array, so that no destructor at exit
// can run after a searcher that outlives it gives its table back.
constexpr int POOL_SIZE = 64;
std::mutex poolMutex;
PositionalCache* pool[POOL_SIZE];
int pooled = 0;

}  // namespace

void PositionalCacheReturn::operator()(PositionalCache* cache) const {
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        if (pooled < POOL_SIZE) {
            pool[pooled++] = cache;
            return;
        }
    }
    ZeroedFree<PositionalCache>()(cache);
}

PositionalCacheLease LeasePositionalCache() {
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        if (pooled > 0) return PositionalCacheLease(pool[--pooled]);
    }
    return PositionalCacheLease(
        MakeZeroedOrFatal<PositionalCache>(
            "Out of memory creating a searcher's table of positional scores")
            .release());
}
