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
    if (word != nullptr && std::strcmp(word, "depth") == 0) {
        args.Next();
        GoDepth(session, args);
        return;
    }
    if (word != nullptr && std::strcmp(word, "movetime") == 0) {
        args.Next();
        GoMoveTime(session, args);
        return;
    }
    UciReply("info string go: supported are go perft N, go depth N and go movetime MS");
}
