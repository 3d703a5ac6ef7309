// Perft speed: nodes per second of the generator with make/unmake, the inner
// loop of the search. Compare with another engine's "go perft" on the same
// machine (zarvell-uci prints the same counts).
#include <benchmark/benchmark.h>

#include "board/board.h"
#include "board/perft.h"

namespace {

const char* const INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const CASTLING_AND_PINS =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

void PerftBench(benchmark::State& state, const char* fen, int depth, uint64_t expected) {
    ChessBoard board;
    FenResult setup = board.SetupFromFen(fen);
    if (!setup.ok) {
        state.SkipWithError(setup.message);
        return;
    }
    uint64_t nodes = 0;
    for (auto _ : state) {
        uint64_t n = Perft(board, depth);
        if (n != expected) {
            state.SkipWithError("wrong node count");
            return;
        }
        nodes += n;
        benchmark::DoNotOptimize(n);
    }
    state.counters["nodes/s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
}

}  // namespace

// The figures to compare: initial position to depth 6, the castling and
// pins position to depth 5 (tens of seconds each).
BENCHMARK_CAPTURE(PerftBench, initial_depth6, INITIAL, 6, 119060324)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(PerftBench, castling_pins_depth5, CASTLING_AND_PINS, 5, 193690690)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// Quicker ones for a look while working on the generator.
BENCHMARK_CAPTURE(PerftBench, initial_depth5, INITIAL, 5, 4865609)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerftBench, castling_pins_depth4, CASTLING_AND_PINS, 4, 4085603)
    ->Unit(benchmark::kMillisecond);
