// The UCI front end: one session reading commands line by line.
//
// Commands live in a table in uci.cpp; each topic has its own source file
// (position.cpp, perft.cpp, go.cpp, ...) and declares its handlers in
// commands.h, so adding a command is one handler plus one table line.
#pragma once

#include "board/board.h"

// The words after a command's name. Splits the line in place.
class UciArgs {
public:
    explicit UciArgs(char* rest) : cursor(rest) {}
    // The next word, or nullptr at the end of the line.
    const char* Next();
    // The next word without taking it (nullptr at the end of the line).
    const char* Peek();
    // Everything not yet taken, leading blanks skipped ("" at the end).
    const char* Rest();

private:
    char* cursor;
    char* peeked = nullptr;     // word split off by Peek, not yet taken
    char* peekedEnd = nullptr;  // where Peek wrote its terminator, if it did
    char* Take();
};

struct UciSession {
    ChessBoard board;
    bool quit = false;
};

// Writes one line of output (the line end is added) and flushes it, so a
// GUI on the other end of a pipe sees it at once.
void UciReply(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Runs one input line. Empty lines are ignored; an unknown command gets a
// one-line message. The line is modified (split into words).
void RunUciLine(UciSession& session, char* line);
