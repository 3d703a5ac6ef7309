// "go depth N", "go movetime MS" and "bench [depth]": the computer player's
// search behind the protocol.
#include <cstdio>
#include <cstdlib>

#include "board/ucimove.h"
#include "search/ucisearch.h"
#include "uci/commands.h"

namespace {

// The session's searcher: its table, history and predicted line carry over
// from one "go" to the next, as they do between a console player's moves.
UciSearcher& SessionSearcher() {
    static UciSearcher searcher;
    return searcher;
}

void PrintIteration(void*, const UciIteration& it) {
    char score[32];
    if (it.mateIn != 0)
        std::snprintf(score, sizeof score, "mate %d", it.mateIn);
    else
        std::snprintf(score, sizeof score, "cp %d", it.scoreCp);
    UciReply("info depth %d score %s nodes %u time %d pv %s", it.depth, score, it.nodes,
             it.elapsedMs, it.pv);
}

// A positive whole number, or 0 when the word is missing or not one.
int PositiveArgument(const char* word) {
    if (word == nullptr) return 0;
    char* end = nullptr;
    long value = std::strtol(word, &end, 10);
    if (end == word || *end != 0 || value <= 0) return 0;
    return value > 1000000000 ? 1000000000 : int(value);
}

void SearchAndAnswer(UciSession& session, const UciSearchLimits& limits) {
    Move best = SessionSearcher().Search(session.board, limits, 1, PrintIteration, nullptr);
    char text[UCI_MOVE_SIZE];
    WriteUciMove(best, session.board.WhiteToMove(), text);
    UciReply("bestmove %s", text);
}

}  // namespace

void GoDepth(UciSession& session, UciArgs& args) {
    UciSearchLimits limits;
    limits.depth = PositiveArgument(args.Next());
    if (limits.depth == 0) {
        UciReply("info string go depth needs a positive number");
        return;
    }
    // Iterations beyond 99 are never run.
    if (limits.depth > 100) limits.depth = 100;
    SearchAndAnswer(session, limits);
}

void GoMoveTime(UciSession& session, UciArgs& args) {
    UciSearchLimits limits;
    limits.moveTimeMs = PositiveArgument(args.Next());
    if (limits.moveTimeMs == 0) {
        UciReply("info string go movetime needs a positive number of milliseconds");
        return;
    }
    SearchAndAnswer(session, limits);
}

void CmdBench(UciSession&, UciArgs& args) {
    const char* word = args.Next();
    int depth = word ? PositiveArgument(word) : BENCH_DEFAULT_DEPTH;
    if (depth == 0) {
        UciReply("info string bench needs a positive depth");
        return;
    }
    if (depth > 100) depth = 100;
    BenchResult result = RunBench(depth);
    for (int i = 0; i < BENCH_POSITIONS; ++i)
        UciReply("Position %2d: %u", i + 1, result.visited[i]);
    const int64_t ms = result.elapsedMs > 0 ? result.elapsedMs : 1;
    UciReply("%s", "");
    UciReply("Nodes searched  : %llu", static_cast<unsigned long long>(result.total));
    UciReply("Nodes/second    : %llu", static_cast<unsigned long long>(result.total * 1000 / ms));
}
