// "bench [depth [threads]]": the fixed set of positions of the search's
// bench, each searched to the same depth with no randomness, library or
// learning tree. The total of the visited counts is a signature of the
// search: any change to what the search does changes it, and nothing else
// does (the bench's searchers own tables of the console's size, whatever
// Hash says). The modern search may bench with several threads (the Threads
// option's, or the number given): the counts then differ from run to run,
// and the time to reach the depth is shown too. The classic search always
// searches alone.
#include "computer/modern/ucimodern.h"
#include "computer/ucisearch.h"
#include "uci/commands.h"

namespace {

constexpr int BENCH_MAX_DEPTH = 20;

}  // namespace

void CmdBench(UciSession& session, UciArgs& args) {
    const bool modernSearch = session.options.modernSearch;
    long long depth = modernSearch ? modern::MODERN_BENCH_DEFAULT_DEPTH : BENCH_DEFAULT_DEPTH;
    long long threads = session.options.threads;
    const char* word = args.Next();
    if (word != nullptr && (!ReadInteger(word, depth) || depth < 1 || depth > BENCH_MAX_DEPTH)) {
        UciReply("info string bench needs a depth from 1 to %d", BENCH_MAX_DEPTH);
        return;
    }
    word = args.Next();
    if (word != nullptr && (!ReadInteger(word, threads) || threads < 1 || threads > THREADS_MAX)) {
        UciReply("info string bench needs a number of threads from 1 to %d", THREADS_MAX);
        return;
    }
    if (!modernSearch) threads = 1;
    // The search the Search option selects.
    BenchResult result =
        modernSearch
            ? modern::RunModernBench(int(depth), session.options.modernEvaluation, int(threads))
            : RunBench(int(depth));
    // A search after the bench starts a new game, as it always has.
    session.engine.NewGame();
    for (int i = 0; i < BENCH_POSITIONS; ++i)
        UciReply("Position %2d: %u", i + 1, result.visited[i]);
    const long long ms = result.elapsedMs > 0 ? result.elapsedMs : 1;
    UciReply("%s", "");
    UciReply("Nodes searched  : %llu", static_cast<unsigned long long>(result.total));
    UciReply("Nodes/second    : %llu", static_cast<unsigned long long>(result.total) * 1000 /
                                           static_cast<unsigned long long>(ms));
    if (threads > 1) {
        UciReply("Threads         : %lld", threads);
        UciReply("Time (ms)       : %lld", ms);
    }
}
