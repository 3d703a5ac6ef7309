// The UCI front end: one session reading commands line by line.
//
// Commands live in a table in uci.cpp; each topic has its own source file
// (position.cpp, perft.cpp, go.cpp, ...) and declares its handlers in
// commands.h, so adding a command is one handler plus one table line.
//
// Standard input is read on a thread that never waits for anything but
// input: "stop", "quit", "isready" and "uci" act on it at once. Every other
// command goes into a queue that the main thread works through in order; a
// command that needs the board or the player waits there for the search to
// end. A search runs on a thread of its own (engine.h).
#pragma once

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

#include "board/board.h"
#include "uci/engine.h"
#include "uci/gameresult.h"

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
// GUIs and match tools take a sensible table for granted; Hash 1 is the
// console's own table, which the bench always uses.
constexpr int HASH_DEFAULT_MB = 16;
constexpr int OVERHEAD_MAX_MS = 5000;
constexpr int OVERHEAD_DEFAULT_MS = 30;
// Searchers of the modern search at most (the option's maximum is the
// machine's cores, if fewer).
constexpr int THREADS_MAX = 256;
// The most lines an analysis shows (fewer when there are fewer moves).
constexpr int MULTI_PV_MAX = 64;
constexpr int ELO_DEFAULT = 1500;

struct UciOptions {
    int hashMegabytes = HASH_DEFAULT_MB;
    int threads = 1;        // searchers of the modern search; the classic one searches alone
    bool ownBook = true;    // the opening library, in games from the initial position
    bool learning = false;  // consult and extend zarvell.tre in timed searches
    int moveOverhead = OVERHEAD_DEFAULT_MS;  // kept back from the clock for the GUI's delays
    bool modernSearch = true;                // the Search option: Modern (true) or Classic
    // The Evaluation option of the modern search: Modern (true) or Classic.
    bool modernEvaluation = modern::MODERN_EVALUATION_DEFAULT;
    int multiPv = 1;             // the best lines shown
    bool ponder = false;         // the GUI may think in the opponent's time ("go ponder")
    bool limitStrength = false;  // play as a weaker player of about the rating elo
    int elo = ELO_DEFAULT;
};

// The commands read but not yet carried out, shared by the input thread and
// the main thread.
class UciQueue {
public:
    struct Entry {
        std::string line;
        bool readyOk = false;    // an "isready" to answer in its turn
        bool search = false;     // a "go": it starts a search, which answers bestmove
        bool stopped = false;    // a "stop" came after it: a search it starts ends at once
        bool ponderHit = false;  // a "ponderhit" came after it: it starts as played
    };
    // The input thread's side.
    void Push(Entry entry);
    // True when "readyok" may be written now: nothing before it is being
    // carried out or waits except for a search that is running, and no
    // search told to stop is still to answer. Otherwise it is queued and
    // answered in its turn (false).
    bool ReadyNowOrQueue(bool searchRunning);
    // Every command queued so far is to stop the search it starts.
    void StopQueued();
    // A "ponderhit" for a "go ponder" still queued or being started: its
    // search is told once it has started (Done).
    void PonderHitQueued();
    // No more commands: the end of input, or "quit".
    void End(bool quit);
    // Nobody reads the answers any more: the commands still queued are
    // dropped and no more are taken.
    void Abandon();

    // The main thread's side: the next command, or false once the input has
    // ended and nothing is left.
    bool Pop(Entry& entry);
    // The command popped last is done; true when a "stop" has come for it.
    // ponderHit: a "ponderhit" has come for it.
    bool Done(bool& ponderHit);
    // The main thread waits for a search (true) or goes on (false). The
    // "isready" entries in the queue are taken out on the way in and their
    // number returned, to be answered at once: isready never waits for a
    // search.
    int WaitingForSearch(bool now);
    bool Quitting();

private:
    // A "go" told to stop, carried out now or queued before end.
    bool StoppedSearchAhead(std::deque<Entry>::const_iterator end) const;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Entry> entries;
    bool busy = false;              // the main thread carries out a command,
    bool currentSearch = false;     // ... a "go",
    bool currentStopped = false;    // ... a "stop" has come for it,
    bool currentPonderHit = false;  // ... a "ponderhit" came before it started,
    bool waiting = false;           // ... it waits for a search to end
    bool ended = false;
    bool quitting = false;
};

struct UciSession {
    ChessBoard board;
    ChessBoard nextBoard;  // where "position" builds the new position before taking it
    UciOptions options;
    UciEngine engine{options.hashMegabytes};
    UciQueue queue;
    UciGameLearning results;  // the game being played, to learn its result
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
// A line could not be written: the reader (the GUI) has gone. While ServeUci
// runs, the first such line stops the search and drops the queued commands,
// and ServeUci returns without waiting for the end of the input; the
// program then ends at once (zarvell-uci with exit status 1).
bool UciOutputLost();
// Longer output written by a function of its own, under the same lock.
void WriteUciText(void (*write)(std::FILE* out, void* context), void* context);

// Runs one input line on the calling thread, every command in its turn.
// Empty lines are ignored; an unknown command gets an "info string" line.
// The line is modified (split into words).
void RunUciLine(UciSession& session, char* line);

// The protocol over a stream of lines: readLine gives the next one (false at
// the end of input; tooLong set for a line it did not keep). It is called on
// an input thread of its own, while the calling thread carries out the
// commands. Returns at "quit" or at the end of input, once every search has
// answered.
using UciLineReader = bool (*)(std::string& line, bool& tooLong);
void ServeUci(UciSession& session, UciLineReader readLine, size_t longestLine);

// Waits for the search to answer: a search with a limit is let finish, an
// infinite one is stopped. Commands that need the board or the player come
// after the search this way (a GUI waits for bestmove anyway, a script of
// commands piped in runs in order), and so does the end of input.
void FinishSearch(UciSession& session);
