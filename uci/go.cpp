// "go": the search of the current position, and "go perft N".
//
// go [wtime N] [btime N] [winc N] [binc N] [movestogo N] [movetime N]
//    [depth N] [nodes N] [infinite] [ponder] [searchmoves m1 m2 ...]
//
// Limits combine: the search ends at the first one reached. With no limit
// at all the search goes to the console's default depth. "go ponder" is
// searched like "go infinite" (the engine offers no Ponder option). A
// keyword without its number, or a depth, movetime, nodes or mate that is not
// positive, refuses the whole command with an info string: nothing is
// searched and no bestmove comes.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "board/ucimove.h"
#include "uci/commands.h"
#include "uci/timeman.h"

namespace {

// The iteration a computer player runs to when nothing else is set.
constexpr int DEFAULT_LAST_ITERATION = 3;
// Deepest UCI depth accepted (the timed search's last iteration is 99).
constexpr int MAX_UCI_DEPTH = 100;

struct GoRequest {
    long long wtime = -1, btime = -1;  // -1 when not given
    long long winc = 0, binc = 0;
    long long movesToGo = 0;
    long long moveTime = -1;
    long long depth = -1;
    long long nodes = -1;
    long long mate = -1;
    bool infinite = false;
};

// The keywords that take a number.
struct NumberWord {
    const char* name;
    long long GoRequest::*field;
};
const NumberWord NUMBER_WORDS[] = {
    {"wtime", &GoRequest::wtime},         {"btime", &GoRequest::btime},
    {"winc", &GoRequest::winc},           {"binc", &GoRequest::binc},
    {"movestogo", &GoRequest::movesToGo}, {"movetime", &GoRequest::moveTime},
    {"depth", &GoRequest::depth},         {"nodes", &GoRequest::nodes},
    {"mate", &GoRequest::mate},
};

bool LooksLikeMove(const char* word) {
    size_t n = word != nullptr ? std::strlen(word) : 0;
    return (n == 4 || n == 5) && word[0] >= 'a' && word[0] <= 'h' && word[1] >= '1' &&
           word[1] <= '8';
}

// Keywords whose number must be above 0 (a clock may run below 0: some
// GUIs send what is left even then, and it is taken as nothing left).
bool MustBePositive(const char* keyword) {
    return std::strcmp(keyword, "depth") == 0 || std::strcmp(keyword, "movetime") == 0 ||
           std::strcmp(keyword, "nodes") == 0 || std::strcmp(keyword, "mate") == 0;
}

// False, with a message, for a keyword without its number or with a number
// out of range: the command is not carried out. Unknown words get a message
// and are left out.
bool ParseGo(UciArgs& args, GoRequest& request) {
    for (const char* word = args.Next(); word != nullptr; word = args.Next()) {
        const NumberWord* keyword = nullptr;
        for (const NumberWord& w : NUMBER_WORDS)
            if (std::strcmp(word, w.name) == 0) keyword = &w;
        if (keyword != nullptr) {
            long long value = 0;
            if (!ReadInteger(args.Peek(), value)) {
                UciReply("info string go: %s needs a number; nothing searched", keyword->name);
                return false;
            }
            args.Next();
            if (MustBePositive(keyword->name) && value <= 0) {
                UciReply("info string go: %s needs a positive number; nothing searched",
                         keyword->name);
                return false;
            }
            request.*keyword->field = value < 0 ? 0 : value;
        } else if (std::strcmp(word, "infinite") == 0 || std::strcmp(word, "ponder") == 0) {
            request.infinite = true;
        } else if (std::strcmp(word, "searchmoves") == 0) {
            // The search has no way to leave moves out: the whole list is searched.
            UciReply("info string go: searchmoves is not supported; every move is searched");
            while (LooksLikeMove(args.Peek())) args.Next();
        } else {
            char echo[ECHO_SIZE];
            EchoWord(word, echo, sizeof echo);
            UciReply("info string go: unknown word %s ignored", echo);
        }
    }
    return true;
}

SearchLimits LimitsFor(const GoRequest& r, const UciSession& session) {
    SearchLimits limits;
    const bool white = session.board.WhiteToMove();
    const long long remaining = white ? r.wtime : r.btime;  // -1: not given
    const long long increment = white ? r.winc : r.binc;
    const int overhead = session.options.moveOverhead;
    long long depth = r.depth;
    // A mate in N moves is found within 2N plies.
    if (r.mate > 0 && (depth < 0 || 2 * r.mate < depth)) depth = 2 * r.mate;
    bool fixedDepth = depth > 0;
    if (fixedDepth) limits.lastIteration = int(std::min<long long>(depth, MAX_UCI_DEPTH)) - 1;
    if (r.nodes > 0) limits.nodes = uint32_t(std::min<long long>(r.nodes, UINT32_MAX));

    TimeBudget budget;
    bool clock = false;
    if (r.infinite) {
        limits.infinite = true;
    } else if (r.moveTime > 0) {
        budget = BudgetForMoveTime(long(r.moveTime), overhead);
        clock = true;
    } else if (remaining >= 0 || (white ? r.btime : r.wtime) >= 0) {
        // Only the opponent's clock given: ours is taken as empty.
        budget = BudgetForClock(long(std::max(remaining, 0LL)), long(increment),
                                int(std::min(r.movesToGo, 1000LL)), overhead);
        clock = true;
    } else if (!fixedDepth && r.nodes <= 0) {
        UciReply("info string go: no limit given; searching to depth %d",
                 DEFAULT_LAST_ITERATION + 1);
        limits.lastIteration = DEFAULT_LAST_ITERATION;
    }
    if (clock) {
        limits.softMs = budget.softMs;
        limits.hardMs = budget.hardMs;
        limits.extendedSearch = budget.extendedSearch;
        if (budget.quick) limits.lastIteration = 0;
    }
    // The library plays games, not analysis; it knows only games from the
    // initial position, which it checks itself.
    limits.useBook = session.options.ownBook && !r.infinite && !fixedDepth;
    limits.useLearning = session.options.learning;
    return limits;
}

}  // namespace

void CmdGo(UciSession& session, UciArgs& args) {
    const UciClock::time_point start = UciClock::now();
    const char* word = args.Peek();
    if (word != nullptr && std::strcmp(word, "perft") == 0) {
        args.Next();
        GoPerft(session, args);
        return;
    }
    GoRequest request;
    if (!ParseGo(args, request)) return;

    MoveList legal;
    session.board.GenMoves(legal, nullptr);
    if (legal.count == 0) {
        bool mated = session.board.WhiteToMove() ? session.board.WhiteInCheck()
                                                 : session.board.BlackInCheck();
        UciReply("info depth 0 score %s", mated ? "mate 0" : "cp 0");
        UciReply("bestmove 0000");
        return;
    }
    session.engine.Start(session.board, LimitsFor(request, session), start);
}
