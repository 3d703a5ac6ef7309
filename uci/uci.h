// The UCI front end: one session reading commands line by line.
//
// Commands live in a table in uci.cpp; each topic has its own source file
// (position.cpp, perft.cpp, go.cpp, ...) and declares its handlers in
// commands.h, so adding a command is one handler plus one table line.
//
// Standard input is read on the main thread; a search runs on a thread of
// its own (engine.h), so "stop", "quit" and "isready" are answered while it
// thinks.
#pragma once

#include <cstdio>

#include "board/board.h"
#include "uci/engine.h"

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

// The settings a GUI changes with "setoption" (options.cpp).
constexpr int HASH_MIN_MB = 1;
constexpr int HASH_MAX_MB = 4096;
constexpr int HASH_DEFAULT_MB = 1;
constexpr int OVERHEAD_MAX_MS = 5000;
constexpr int OVERHEAD_DEFAULT_MS = 30;

struct UciOptions {
    int hashMegabytes = HASH_DEFAULT_MB;
    bool ownBook = true;    // the opening library, in games from the initial position
    bool learning = false;  // consult and extend zarvell.tre in timed searches
    int moveOverhead = OVERHEAD_DEFAULT_MS;  // kept back from the clock for the GUI's delays
};

struct UciSession {
    ChessBoard board;
    ChessBoard nextBoard;  // where "position" builds the new position before taking it
    UciOptions options;
    UciEngine engine;
    bool quit = false;
};

// The stream the protocol's lines go to (standard output unless changed).
// main() moves the program's standard output elsewhere, so that a stray
// message of the engine can never reach the GUI between "go" and "bestmove".
void SetUciOutput(std::FILE* out);
std::FILE* UciOutput();

// Writes one line of output (the line end is added) and flushes it, so a
// GUI on the other end of a pipe sees it at once. Safe from both threads:
// lines never interleave.
void UciReply(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Runs one input line. Empty lines are ignored; an unknown command gets an
// "info string" line. The line is modified (split into words).
void RunUciLine(UciSession& session, char* line);

// Waits for the search to answer: a search with a limit is let finish, an
// infinite one is stopped. Commands that need the board or the player come
// after the search this way (a GUI waits for bestmove anyway, a script of
// commands piped in runs in order), and so does the end of input.
void FinishSearch(UciSession& session);
