// go perft N: the move-tree count below every root move, then the total.
#include "board/perft.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "board/ucimove.h"
#include "uci/commands.h"

// Validates the depth word, has PerftDivide fill two parallel arrays from the session's board,
// then prints one line per root move and sums the counts.
void GoPerft(UciSession& session, UciArgs& args) {
    const char* word = args.Next();
    char* end = nullptr;
    long depth = word != nullptr ? std::strtol(word, &end, 10) : 0;
    // The null test must come first, since end is only set when a word was parsed; "5x" leaves end
    // at 'x' and is refused.
    if (word == nullptr || *end != 0 || depth < 1 || depth > MAX_PERFT_DEPTH) {
        UciReply("info string go perft needs a depth from 1 to %d", MAX_PERFT_DEPTH);
        return;
    }
    // Static, so off the stack but shared between calls: two must not overlap.
    static Move moves[MOVE_LIST_CAPACITY];
    static uint64_t counts[MOVE_LIST_CAPACITY];
    bool white = session.board.WhiteToMove();
    int n = PerftDivide(session.board, int(depth), moves, counts);
    uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        char text[UCI_MOVE_SIZE];
        WriteUciMove(moves[i], white, text);
        UciReply("%s: %llu", text, static_cast<unsigned long long>(counts[i]));
        total += counts[i];
    }
    UciReply("%s", "");
    UciReply("Nodes searched: %llu", static_cast<unsigned long long>(total));
}
