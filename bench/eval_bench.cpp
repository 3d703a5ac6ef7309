// Evaluations per second over a fixed set of positions: the full evaluation
// with a window that never cuts, the lazy cut, the positional terms alone,
// the mating evaluator and the modern evaluation.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "board/board.h"
#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "eval/modern.h"

namespace {

// Openings, middlegames and endings, both sides to move.
const char* const POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9",
    "r3k2r/pp1q1ppp/2n1b3/3pP3/3P4/2N2N2/PP3PPP/R2QK2R b KQkq - 0 12",
    "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PBQ2PPP/2R2RK1 b - - 3 12",
    "r4rk1/1b3ppp/p2q1n2/1p1p4/3N4/1BP1Q3/PP3PPP/R4RK1 w - - 0 18",
    "6k1/pp3ppp/2p5/8/3P4/2P2N2/P4PPP/6K1 w - - 0 30",
    "8/5pk1/6p1/3R4/7P/6P1/r4PK1/8 b - - 4 41",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 50",
    "7k/8/7B/4r3/7p/8/5NK1/8 w - - 8 91",
};

// Each board lives on the heap because it carries its whole move history and repetition table, so
// the vector moves only pointers as it grows. A FEN that SetupFromFen refuses is left out, which
// is why the callers count with boards.size() and not with the length of POSITIONS.
std::vector<std::unique_ptr<ChessBoard>> Boards() {
    std::vector<std::unique_ptr<ChessBoard>> boards;
    for (const char* fen : POSITIONS) {
        auto board = std::make_unique<ChessBoard>();
        if (board->SetupFromFen(fen).ok) boards.push_back(std::move(board));
    }
    return boards;
}

// Picks the twin by the board's own side to move, so a mixed set of positions can run through one
// loop. The window reaches both twins as given, neither negated nor swapped for Black.
Score Evaluate(EvalCounter& counter, ChessBoard& board, Score alpha, Score beta) {
    return board.WhiteToMove() ? EvaluateWhiteToMove(counter, board, 2, alpha, beta)
                               : EvaluateBlackToMove(counter, board, 2, alpha, beta);
}

void BM_FullEvaluation(benchmark::State& state) {
    // Setup stays outside the timed loop, so parsing the FENs does not enter the measurement.
    auto boards = Boards();
    EvalCounter counter;
    for (auto _ : state)
        for (auto& board : boards)
            benchmark::DoNotOptimize(Evaluate(counter, *board, -32000, 32000));
    // One iteration evaluates the whole set, so items are iterations times boards: with ten
    // boards, 1000 iterations count as 10000 evaluations.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(boards.size()));
}
BENCHMARK(BM_FullEvaluation);

// A window far from every score: mate and draw tests, material and the king
// square, then the cut.
void BM_LazyCut(benchmark::State& state) {
    auto boards = Boards();
    EvalCounter counter;
    for (auto _ : state)
        for (auto& board : boards) benchmark::DoNotOptimize(Evaluate(counter, *board, 9000, 9001));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(boards.size()));
}
BENCHMARK(BM_LazyCut);

void BM_PositionalEval(benchmark::State& state) {
    auto boards = Boards();
    // PositionalEval takes no window and no counter, so no argument here can cut it short.
    for (auto _ : state)
        for (auto& board : boards) benchmark::DoNotOptimize(PositionalEval(*board));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(boards.size()));
}
BENCHMARK(BM_PositionalEval);

void BM_EndgameEval(benchmark::State& state) {
    // The stronger side is White twice and Black once; in the last two the lone king is to move
    // and in check from the rook on its file.
    const char* fens[] = {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "k7/8/8/8/8/2K5/8/R7 b - - 0 1",
                          "7r/8/5k2/8/7K/8/8/8 w - - 0 1"};
    std::vector<std::unique_ptr<ChessBoard>> boards;
    for (const char* fen : fens) {
        auto board = std::make_unique<ChessBoard>();
        if (board->SetupFromFen(fen).ok) boards.push_back(std::move(board));
    }
    EvalCounter counter;
    for (auto _ : state)
        for (auto& board : boards)
            benchmark::DoNotOptimize(EndgameEval(counter, *board, 2, -32000, 32000));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(boards.size()));
}
BENCHMARK(BM_EndgameEval);

// The modern evaluation, with its pawn cache (every structure here is met
// again at once) and without it (the pawn terms computed every time).
void BM_ModernEval(benchmark::State& state) {
    auto boards = Boards();
    for (auto _ : state)
        for (auto& board : boards) benchmark::DoNotOptimize(moderneval::Evaluate(*board));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(boards.size()));
}
BENCHMARK(BM_ModernEval);

void BM_ModernEvalWithoutPawnCache(benchmark::State& state) {
    auto boards = Boards();
    for (auto _ : state)
        for (auto& board : boards)
            benchmark::DoNotOptimize(moderneval::EvaluateWith(*board, moderneval::MODERN_WEIGHTS));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(boards.size()));
}
BENCHMARK(BM_ModernEvalWithoutPawnCache);

}  // namespace
