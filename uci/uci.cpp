// Command dispatch and the protocol's own commands.
#include "uci/uci.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "uci/commands.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct UciCommand {
    const char* name;
    void (*handler)(UciSession&, UciArgs&);
};

// One line per command; the handlers are declared in commands.h.
const UciCommand COMMANDS[] = {
    {"uci", CmdUci},
    {"isready", CmdIsReady},
    {"ucinewgame", CmdUciNewGame},
    {"position", CmdPosition},
    {"d", CmdDisplay},
    {"eval", CmdEval},
    {"go", CmdGo},
    {"bench", CmdBench},
    {"quit", CmdQuit},
};

}  // namespace

char* UciArgs::Take() {
    while (*cursor != 0 && IsBlank(*cursor)) ++cursor;
    if (*cursor == 0) return nullptr;
    char* start = cursor;
    while (*cursor != 0 && !IsBlank(*cursor)) ++cursor;
    peekedEnd = nullptr;
    if (*cursor != 0) {
        peekedEnd = cursor;
        *cursor++ = 0;
    }
    return start;
}

const char* UciArgs::Next() {
    if (peeked != nullptr) {
        const char* word = peeked;
        peeked = nullptr;
        return word;
    }
    return Take();
}

const char* UciArgs::Peek() {
    if (peeked == nullptr) peeked = Take();
    return peeked;
}

const char* UciArgs::Rest() {
    if (peeked != nullptr) {
        // Give the peeked word back to the rest of the line.
        if (peekedEnd != nullptr) *peekedEnd = ' ';
        cursor = peeked;
        peeked = nullptr;
    }
    while (*cursor != 0 && IsBlank(*cursor)) ++cursor;
    return cursor;
}

void UciReply(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void RunUciLine(UciSession& session, char* line) {
    UciArgs args(line);
    const char* name = args.Next();
    if (name == nullptr) return;
    for (const UciCommand& command : COMMANDS) {
        if (std::strcmp(command.name, name) == 0) {
            command.handler(session, args);
            return;
        }
    }
    UciReply("Unknown command: %.80s", name);
}

void CmdUci(UciSession&, UciArgs&) {
    UciReply("id name Zarvell");
    UciReply("id author the Zarvell developers");
    UciReply("uciok");
}

void CmdIsReady(UciSession&, UciArgs&) { UciReply("readyok"); }

void CmdUciNewGame(UciSession& session, UciArgs&) { session.board.Reset(); }

void CmdQuit(UciSession& session, UciArgs&) { session.quit = true; }
