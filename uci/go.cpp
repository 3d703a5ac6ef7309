// "go": the search of the current position, and "go perft N".
//
// go [wtime N] [btime N] [winc N] [binc N] [movestogo N] [movetime N]
//    [depth N] [nodes N] [mate N] [infinite] [ponder] [searchmoves m1 m2 ...]
//
// Limits combine: the search ends at the first one reached. With no limit
// at all the search goes to the console's default depth. "go ponder" thinks
// in the opponent's time without a clock until "ponderhit", when the limits
// given apply with the time thought so far counted (the classic search
// ponders as "go infinite", and answers at "ponderhit"). searchmoves
// restricts the modern search to the legal moves listed. A
// keyword without its number, or a depth, movetime, nodes or mate that is not
// positive, refuses the command's limits with an info string; the GUI still
// waits for its bestmove, so a search of one iteration gives it (or 0000 when
// there is no legal move). Numbers too large for the engine are taken at its
// largest: a week of time, depth 100, mate 50, 4294967295 nodes.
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
// The longest clock, increment or move time taken as it is: a week.
// Longer ones are taken as a week, which no search lasts anyway.
constexpr long long MAX_CLOCK_MS = 7LL * 24 * 3600 * 1000;
constexpr long long MAX_MOVES_TO_GO = 1000;

struct GoRequest {
    long long wtime = -1, btime = -1;  // -1 when not given
    long long winc = 0, binc = 0;
    long long movesToGo = 0;
    long long moveTime = -1;
    long long depth = -1;
    long long nodes = -1;
    long long mate = -1;
    bool infinite = false;
    bool ponder = false;
    bool restricted = false;  // searchmoves given
    MoveList searchMoves;     // the legal ones of them
};

// The keywords that take a number, and the largest value each is taken at.
struct NumberWord {
    const char* name;
    long long GoRequest::*field;
    long long largest;
    bool positive;  // 0 or less refuses the command (a clock may run below 0:
                    // some GUIs send what is left even then, taken as nothing)
};
const NumberWord NUMBER_WORDS[] = {
    {"wtime", &GoRequest::wtime, MAX_CLOCK_MS, false},
    {"btime", &GoRequest::btime, MAX_CLOCK_MS, false},
    {"winc", &GoRequest::winc, MAX_CLOCK_MS, false},
    {"binc", &GoRequest::binc, MAX_CLOCK_MS, false},
    {"movestogo", &GoRequest::movesToGo, MAX_MOVES_TO_GO, false},
    {"movetime", &GoRequest::moveTime, MAX_CLOCK_MS, true},
    {"depth", &GoRequest::depth, MAX_UCI_DEPTH, true},
    {"nodes", &GoRequest::nodes, UINT32_MAX, true},
    // A mate in N moves is found within 2N plies.
    {"mate", &GoRequest::mate, MAX_UCI_DEPTH / 2, true},
};

bool LooksLikeMove(const char* word) {
    size_t n = word != nullptr ? std::strlen(word) : 0;
    return (n == 4 || n == 5) && word[0] >= 'a' && word[0] <= 'h' && word[1] >= '1' &&
           word[1] <= '8';
}

// False, with a message, for a keyword without its number or with a number
// out of range: the limits asked for are not used. Unknown words get a message
// and are left out. Every number is brought into its range here, before
// anything is computed from it.
bool ParseGo(UciArgs& args, GoRequest& request, const MoveList& legal, bool white) {
    for (const char* word = args.Next(); word != nullptr; word = args.Next()) {
        const NumberWord* keyword = nullptr;
        for (const NumberWord& w : NUMBER_WORDS)
            if (std::strcmp(word, w.name) == 0) keyword = &w;
        if (keyword != nullptr) {
            long long value = 0;
            if (!ReadSaturatedInteger(args.Peek(), value)) {
                UciReply("info string go: %s needs a number; searching depth 1 only",
                         keyword->name);
                return false;
            }
            args.Next();
            if (keyword->positive && value <= 0) {
                UciReply("info string go: %s needs a positive number; searching depth 1 only",
                         keyword->name);
                return false;
            }
            request.*keyword->field = std::clamp(value, 0LL, keyword->largest);
        } else if (std::strcmp(word, "infinite") == 0) {
            request.infinite = true;
        } else if (std::strcmp(word, "ponder") == 0) {
            request.ponder = true;
        } else if (std::strcmp(word, "searchmoves") == 0) {
            request.restricted = true;
            while (LooksLikeMove(args.Peek())) {
                const char* text = args.Next();
                Move m;
                if (FindUciMove(legal, white, text, m) != UciMoveStatus::OK) {
                    char echo[ECHO_SIZE];
                    EchoWord(text, echo, sizeof echo);
                    UciReply("info string go: searchmoves %s is not a legal move here; left out",
                             echo);
                } else if (!request.searchMoves.ContainsMove(m)) {
                    request.searchMoves.AddMove(m);
                }
            }
        } else {
            char echo[ECHO_SIZE];
            EchoWord(word, echo, sizeof echo);
            UciReply("info string go: unknown word %s ignored", echo);
        }
    }
    return true;
}

UciSearchLimits LimitsFor(const GoRequest& r, const UciSession& session) {
    UciSearchLimits limits;
    const bool white = session.board.WhiteToMove();
    const long long remaining = white ? r.wtime : r.btime;  // -1: not given
    const long long increment = white ? r.winc : r.binc;
    const int overhead = session.options.moveOverhead;
    long long depth = r.depth;
    if (r.mate > 0 && (depth < 0 || 2 * r.mate < depth)) depth = 2 * r.mate;
    const bool fixedDepth = depth > 0;
    if (fixedDepth) limits.depth = int(depth);
    if (r.nodes > 0) limits.nodes = uint32_t(r.nodes);

    TimeBudget budget;
    bool clock = false;
    const bool modern = session.options.modernSearch;
    // Pondering without a clock (or with the classic search) answers only
    // when told to.
    const bool pondering = r.ponder && !r.infinite;
    const bool ponderOnClock =
        pondering && modern &&
        (r.moveTime > 0 || remaining >= 0 || (white ? r.btime : r.wtime) >= 0);
    limits.ponder = r.ponder;
    limits.answerAtPonderHit = pondering && !ponderOnClock;
    if (r.infinite || limits.answerAtPonderHit) {
        limits.infinite = true;
    } else if (r.moveTime > 0) {
        budget = BudgetForMoveTime(r.moveTime, overhead);
        clock = true;
    } else if (remaining >= 0 || (white ? r.btime : r.wtime) >= 0) {
        // Only the opponent's clock given: ours is taken as empty.
        budget = BudgetForClock(std::max(remaining, 0LL), increment, int(r.movesToGo), overhead);
        clock = true;
    } else if (!fixedDepth && r.nodes <= 0) {
        UciReply("info string go: no limit given; searching to depth %d",
                 DEFAULT_LAST_ITERATION + 1);
        limits.depth = DEFAULT_LAST_ITERATION + 1;
    }
    if (clock && modern) {
        // The modern search keeps a clock of its own.
        const ModernBudget own = r.moveTime > 0
                                     ? ModernBudgetForMoveTime(r.moveTime)
                                     : ModernBudgetForClock(std::max(remaining, 0LL), increment,
                                                            int(r.movesToGo), overhead);
        limits.moveTimeMs = own.stopMs;
        limits.optimumMs = own.optimumMs;
        limits.hardMs = own.hardMs;
        limits.fixedMoveTime = own.fixedTime;
    } else if (clock) {
        limits.moveTimeMs = budget.softMs;
        limits.hardMs = budget.hardMs;
        limits.extendedSearch = budget.extendedSearch;
        if (budget.quick) limits.depth = 1;
    }
    // The library plays games, not analysis; it knows only games from the
    // initial position, which it checks itself.
    limits.useOpeningBook = session.options.ownBook && !r.infinite && !fixedDepth;
    limits.useLearnTree = session.options.learning;

    // Analysis and levels are the modern search's.
    const UciOptions& o = session.options;
    if (modern) {
        limits.multiPv = o.multiPv;
        limits.elo = o.limitStrength ? o.elo : 0;
        if (r.restricted && r.searchMoves.count == 0)
            UciReply("info string go: no legal move among searchmoves; every move is searched");
        limits.searchMoves = r.searchMoves;
        // A weaker player's answer is its own, not the tree's.
        if (limits.elo > 0) limits.useLearnTree = false;
    } else {
        if (o.multiPv > 1) UciReply("info string MultiPV needs Search Modern; one line is shown");
        if (o.limitStrength)
            UciReply("info string UCI_LimitStrength needs Search Modern; full strength");
        if (r.restricted)
            UciReply("info string go: searchmoves needs Search Modern; every move is searched");
    }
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
    MoveList legal;
    session.board.GenMoves(legal, nullptr);
    GoRequest request;
    const bool understood = ParseGo(args, request, legal, session.board.WhiteToMove());

    if (legal.count == 0) {
        bool mated = session.board.SideToMoveInCheck();
        UciReply("info depth 0 score %s", mated ? "mate 0" : "cp 0");
        UciReply("bestmove 0000");
        return;
    }
    UciSearchLimits limits;
    if (understood) {
        limits = LimitsFor(request, session);
    } else {
        // Every go is answered with a bestmove, or a GUI waits for ever: a
        // command whose limits were refused gets the first iteration's move.
        limits.depth = 1;
    }
    session.engine.Start(session.board, limits, start);
}
