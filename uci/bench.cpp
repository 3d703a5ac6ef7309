// "bench [depth]": a fixed set of positions, each searched to the same depth
// with no randomness, library or learning tree. The total of the visited
// counts is a signature of the search: any change to what the search does
// changes it, and nothing else does (the table has its default size here,
// whatever Hash says).
#include <chrono>

#include "uci/commands.h"

namespace {

constexpr int BENCH_DEFAULT_DEPTH = 5;
constexpr int BENCH_MAX_DEPTH = 20;

// Openings, middlegames of both sides to move, tactics and endgames
// (pawn endings, a rook ending, the bare king against queen and rook).
const char* const BENCH_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5",
    "rnbqkb1r/ppp2ppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR b KQkq - 3 4",
    "r1bqkb1r/pp2pppp/2np1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 2 6",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P3/2NP1N2/PPP1QPPP/R4RK1 w - - 0 10",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 2 11",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
    "8/8/8/4k3/8/8/8/4KQ2 w - - 0 1",
    "8/8/3k4/8/8/8/8/R3K3 w - - 0 1",
};

}  // namespace

void CmdBench(UciSession& session, UciArgs& args) {
    long long depth = BENCH_DEFAULT_DEPTH;
    const char* word = args.Next();
    if (word != nullptr && (!ReadInteger(word, depth) || depth < 1 || depth > BENCH_MAX_DEPTH)) {
        UciReply("info string bench needs a depth from 1 to %d", BENCH_MAX_DEPTH);
        return;
    }
    session.engine.ResizeHash(HASH_DEFAULT_MB);
    const int count = int(sizeof BENCH_POSITIONS / sizeof BENCH_POSITIONS[0]);
    static ChessBoard board;  // large; one command at a time
    unsigned long long total = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        FenResult result = board.SetupFromFen(BENCH_POSITIONS[i]);
        if (!result.ok) {
            UciReply("info string bench position %d: %s", i + 1, result.message);
            continue;
        }
        uint32_t visited = session.engine.FixedDepthCount(board, int(depth) - 1);
        UciReply("Position %2d/%d: %10lu  %s", i + 1, count, static_cast<unsigned long>(visited),
                 BENCH_POSITIONS[i]);
        total += visited;
    }
    auto elapsed = std::chrono::steady_clock::now() - start;
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    if (!session.engine.ResizeHash(session.options.hashMegabytes))
        UciReply("info string not enough memory for Hash %d", session.options.hashMegabytes);
    UciReply("%s", "");
    UciReply("Total time (ms) : %lld", ms);
    UciReply("Nodes searched  : %llu", total);
    UciReply("Nodes/second    : %llu",
             total * 1000 / static_cast<unsigned long long>(ms > 0 ? ms : 1));
}
