// "go": the variants of the command, picked by their first word.
#include <cstring>

#include "uci/commands.h"

void CmdGo(UciSession& session, UciArgs& args) {
    const char* word = args.Peek();
    if (word != nullptr && std::strcmp(word, "perft") == 0) {
        args.Next();
        GoPerft(session, args);
        return;
    }
    UciReply("info string go: only go perft N is supported");
}
