// Command dispatch, the output stream, and the protocol's own commands.
#include "uci/uci.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "uci/commands.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// What a command may do while a search runs.
enum class DuringSearch {
    LIVE,   // answered at once, the search goes on (isready, uci, stop, quit)
    AFTER,  // needs the board or the player: carried out after the search
};

struct UciCommand {
    const char* name;
    void (*handler)(UciSession&, UciArgs&);
    DuringSearch duringSearch;
};

void CmdIgnore(UciSession&, UciArgs&) {}

// One line per command; the handlers are declared in commands.h.
const UciCommand COMMANDS[] = {
    {"uci", CmdUci, DuringSearch::LIVE},
    {"isready", CmdIsReady, DuringSearch::LIVE},
    {"stop", CmdStop, DuringSearch::LIVE},
    {"ponderhit", CmdStop, DuringSearch::LIVE},  // "go ponder" searches until either
    {"quit", CmdQuit, DuringSearch::LIVE},
    {"debug", CmdIgnore, DuringSearch::LIVE},     // nothing extra to tell
    {"register", CmdIgnore, DuringSearch::LIVE},  // nothing to register
    {"ucinewgame", CmdUciNewGame, DuringSearch::AFTER},
    {"setoption", CmdSetOption, DuringSearch::AFTER},
    {"position", CmdPosition, DuringSearch::AFTER},
    {"go", CmdGo, DuringSearch::AFTER},
    {"bench", CmdBench, DuringSearch::AFTER},
    {"d", CmdDisplay, DuringSearch::AFTER},
    {"eval", CmdEval, DuringSearch::AFTER},
};

std::FILE* output = nullptr;
std::mutex outputMutex;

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

void SetUciOutput(std::FILE* out) { output = out; }

std::FILE* UciOutput() { return output != nullptr ? output : stdout; }

void UciReply(const char* format, ...) {
    char small[1024];
    std::string large;
    std::va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    const char* text = small;
    if (n >= int(sizeof small)) {
        large.resize(size_t(n) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        text = large.data();
    }
    va_end(again);
    if (n < 0) n = 0;

    std::lock_guard<std::mutex> lock(outputMutex);
    std::FILE* out = UciOutput();
    // The protocol is plain text: input quoted back can hold no byte that
    // would upset the GUI's reader.
    for (const char* c = text; c < text + n; ++c) {
        unsigned char byte = static_cast<unsigned char>(*c);
        std::fputc(byte >= 32 && byte < 127 ? byte : '?', out);
    }
    std::fputc('\n', out);
    std::fflush(out);
}

void EchoWord(const char* word, char* out, int size) {
    int n = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(word);
         *c != 0 && n < size - 4; ++c) {
        out[n++] = (*c >= 33 && *c < 127) ? char(*c) : '?';
    }
    if (*word != 0 && std::strlen(word) > size_t(n)) {
        std::memcpy(out + n, "...", 3);
        n += 3;
    }
    out[n] = 0;
}

bool ReadInteger(const char* word, long long& value) {
    if (word == nullptr || *word == 0) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(word, &end, 10);
    return errno == 0 && *end == 0 && end != word;
}

void RunUciLine(UciSession& session, char* line) {
    UciArgs args(line);
    const char* name = args.Next();
    if (name == nullptr) return;
    for (const UciCommand& command : COMMANDS) {
        if (std::strcmp(command.name, name) != 0) continue;
        if (command.duringSearch == DuringSearch::AFTER) FinishSearch(session);
        command.handler(session, args);
        return;
    }
    char echo[ECHO_SIZE];
    EchoWord(name, echo, sizeof echo);
    UciReply("info string unknown command %s", echo);
}

void FinishSearch(UciSession& session) {
    if (session.engine.Infinite()) session.engine.Stop();
    session.engine.Wait();
}

void CmdUci(UciSession&, UciArgs&) {
    UciReply("id name Zarvell");
    UciReply("id author the Zarvell developers");
    PrintUciOptions();
    UciReply("uciok");
}

void CmdIsReady(UciSession&, UciArgs&) { UciReply("readyok"); }

// The search answers with its bestmove before the next command is read, so
// a GUI sees it before anything it asks next. Ignored when idle.
void CmdStop(UciSession& session, UciArgs&) {
    session.engine.Stop();
    session.engine.Wait();
}

void CmdUciNewGame(UciSession& session, UciArgs&) {
    session.board.Reset();
    session.engine.NewGame();
}

void CmdQuit(UciSession& session, UciArgs&) {
    session.engine.Stop();
    session.engine.Wait();
    session.quit = true;
}
