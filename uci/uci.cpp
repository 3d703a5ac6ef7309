// Command dispatch, the output stream, and the protocol's own commands.
#include "uci/uci.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "uci/commands.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where and when a command is carried out.
enum class DuringSearch {
    LIVE,   // by the input thread at once, the search goes on (isready, uci, stop, quit)
    AFTER,  // in its turn, once the search has ended: it needs the board or the player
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
    {"ponderhit", CmdPonderHit, DuringSearch::LIVE},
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
// Set at the first line that could not be written: the reader has gone.
std::atomic<bool> outputLost{false};
void (*outputLostHook)(void* context) = nullptr;
void* outputLostContext = nullptr;

// Nobody reads the engine any more (the GUI has gone): the search is
// stopped, the commands still queued are dropped, and the engine ends.
void AbandonSession(void* context) {
    UciSession& session = *static_cast<UciSession*>(context);
    session.queue.Abandon();
    session.engine.Stop();
}

// Plain text for the protocol: blanks and the printable characters of
// ASCII. Control bytes and bytes beyond ASCII are not.
bool IsPrintable(unsigned char byte) { return byte >= 32 && byte < 127; }

// A whole word that is a decimal integer; beyond tells that it does not fit
// 64 bits, and value is then the nearest of LLONG_MIN and LLONG_MAX (as
// strtoll gives it).
bool ReadWholeInteger(const char* word, long long& value, bool& beyond) {
    if (word == nullptr || *word == 0) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(word, &end, 10);
    beyond = errno == ERANGE;
    return (errno == 0 || beyond) && *end == 0 && end != word;
}

const UciCommand* FindCommand(const char* name) {
    for (const UciCommand& command : COMMANDS)
        if (std::strcmp(command.name, name) == 0) return &command;
    return nullptr;
}

// The input thread: reads until "quit" or the end of input, carrying out
// the live commands itself and queueing the others.
void ReadCommands(UciSession& session, UciLineReader readLine, size_t longestLine) {
    std::string line, words;
    bool tooLong = false;
    while (!session.quit && readLine(line, tooLong)) {
        if (tooLong) {
            UciReply("info string line longer than %zu bytes ignored", longestLine);
            continue;
        }
        words = line;
        UciArgs args(words.data());
        const char* name = args.Next();
        if (name == nullptr) continue;
        const UciCommand* command = FindCommand(name);
        if (command != nullptr && command->duringSearch == DuringSearch::LIVE) {
            command->handler(session, args);
        } else {
            UciQueue::Entry entry;
            entry.line = line;
            entry.search = command != nullptr && command->handler == CmdGo;
            session.queue.Push(std::move(entry));
        }
    }
    session.queue.End(session.quit);
}

}  // namespace

void UciQueue::Push(Entry entry) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(std::move(entry));
    }
    changed.notify_all();
}

// A "go" told to stop is carried out or queued before the end: its
// bestmove comes before any "readyok" behind it.
bool UciQueue::StoppedSearchAhead(std::deque<Entry>::const_iterator end) const {
    if (busy && currentSearch && currentStopped) return true;
    for (auto entry = entries.cbegin(); entry != end; ++entry)
        if (entry->search && entry->stopped) return true;
    return false;
}

bool UciQueue::ReadyNowOrQueue(bool searchRunning) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!StoppedSearchAhead(entries.cend()) &&
            ((waiting && searchRunning) || (!busy && entries.empty())))
            return true;
        Entry ready;
        ready.readyOk = true;
        entries.push_back(ready);
    }
    changed.notify_all();
    return false;
}

void UciQueue::StopQueued() {
    std::lock_guard<std::mutex> lock(mutex);
    for (Entry& entry : entries) entry.stopped = true;
    if (busy) currentStopped = true;
}

void UciQueue::Abandon() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        entries.clear();
        ended = true;
        quitting = true;
    }
    changed.notify_all();
}

void UciQueue::PonderHitQueued() {
    std::lock_guard<std::mutex> lock(mutex);
    for (Entry& entry : entries)
        if (entry.search) entry.ponderHit = true;
    if (busy && currentSearch) currentPonderHit = true;
}

void UciQueue::End(bool quit) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        quitting = quitting || quit;
    }
    changed.notify_all();
}

bool UciQueue::Pop(Entry& entry) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return ended || !entries.empty(); });
    if (entries.empty()) return false;
    entry = std::move(entries.front());
    entries.pop_front();
    busy = true;
    currentSearch = entry.search;
    currentStopped = entry.stopped;
    currentPonderHit = entry.ponderHit;
    return true;
}

bool UciQueue::Done(bool& ponderHit) {
    std::lock_guard<std::mutex> lock(mutex);
    busy = false;
    ponderHit = currentPonderHit;
    return currentStopped;
}

int UciQueue::WaitingForSearch(bool now) {
    std::lock_guard<std::mutex> lock(mutex);
    waiting = now;
    if (!now) return 0;
    int answered = 0;
    for (auto entry = entries.begin(); entry != entries.end();) {
        if (entry->readyOk && !StoppedSearchAhead(entry)) {
            entry = entries.erase(entry);
            ++answered;
        } else {
            ++entry;
        }
    }
    return answered;
}

bool UciQueue::Quitting() {
    std::lock_guard<std::mutex> lock(mutex);
    return quitting;
}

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

    bool lostNow = false;
    {
        std::lock_guard<std::mutex> lock(outputMutex);
        std::FILE* out = UciOutput();
        // Input quoted back can hold no byte that would upset the GUI's reader.
        for (const char* c = text; c < text + n; ++c) {
            unsigned char byte = static_cast<unsigned char>(*c);
            std::fputc(IsPrintable(byte) ? byte : '?', out);
        }
        std::fputc('\n', out);
        if ((std::fflush(out) != 0 || std::ferror(out)) && !outputLost.exchange(true))
            lostNow = true;
    }
    // Outside the lock: stopping the search waits for no line.
    if (lostNow && outputLostHook) outputLostHook(outputLostContext);
}

bool UciOutputLost() { return outputLost.load(); }

void WriteUciText(void (*write)(std::FILE* out, void* context), void* context) {
    std::lock_guard<std::mutex> lock(outputMutex);
    write(UciOutput(), context);
    std::fflush(UciOutput());
}

void EchoWord(const char* word, char* out, int size) {
    int n = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(word);
         *c != 0 && n < size - 4; ++c) {
        out[n++] = IsPrintable(*c) ? char(*c) : '?';
    }
    if (*word != 0 && std::strlen(word) > size_t(n)) {
        std::memcpy(out + n, "...", 3);
        n += 3;
    }
    out[n] = 0;
}

bool ReadInteger(const char* word, long long& value) {
    bool beyond = false;
    return ReadWholeInteger(word, value, beyond) && !beyond;
}

bool ReadSaturatedInteger(const char* word, long long& value) {
    bool beyond = false;
    return ReadWholeInteger(word, value, beyond);
}

void RunUciLine(UciSession& session, char* line) {
    UciArgs args(line);
    const char* name = args.Next();
    if (name == nullptr) return;
    const UciCommand* command = FindCommand(name);
    if (command != nullptr) {
        if (command->duringSearch == DuringSearch::AFTER) FinishSearch(session);
        command->handler(session, args);
        return;
    }
    char echo[ECHO_SIZE];
    EchoWord(name, echo, sizeof echo);
    UciReply("info string unknown command %s", echo);
}

void ServeUci(UciSession& session, UciLineReader readLine, size_t longestLine) {
    outputLostContext = &session;
    outputLostHook = AbandonSession;
    std::thread input(ReadCommands, std::ref(session), readLine, longestLine);
    UciQueue::Entry entry;
    while (session.queue.Pop(entry)) {
        if (entry.readyOk) {
            session.engine.WaitIfStopped();
            UciReply("readyok");
        } else {
            RunUciLine(session, entry.line.data());
        }
        // A "stop" or "ponderhit" that came while it was carried out (or
        // before) is for the search it started, too.
        bool ponderHit = false;
        if (session.queue.Done(ponderHit)) session.engine.Stop();
        if (ponderHit) session.engine.PonderHit();
    }
    if (session.queue.Quitting()) session.engine.Stop();
    FinishSearch(session);
    // The end of the input ends the game being played, as quit does.
    session.engine.Wait();
    FinishGame(session);
    // With nobody reading, the input may never end: the process ends
    // without waiting for it (UciOutputLost).
    if (UciOutputLost())
        input.detach();
    else
        input.join();
    outputLostHook = nullptr;
}

void FinishSearch(UciSession& session) {
    if (session.engine.Infinite()) session.engine.Stop();
    // A search whose bestmove is out may still be storing what it learned:
    // the next command may write the same tree (a game's result), so it
    // waits for that store rather than meet its lock.
    if (!session.engine.Searching()) {
        session.engine.Wait();
        return;
    }
    int readyOks = session.queue.WaitingForSearch(true);
    if (readyOks > 0) {
        session.engine.WaitIfStopped();
        for (int i = 0; i < readyOks; ++i) UciReply("readyok");
    }
    session.engine.Wait();
    session.queue.WaitingForSearch(false);
}

void CmdUci(UciSession&, UciArgs&) {
    UciReply("id name Zarvell");
    UciReply("id author the Zarvell developers");
    PrintUciOptions();
    UciReply("uciok");
}

// "readyok" at once when the engine is searching or idle; after the
// commands before it when it is still carrying them out (a new table being
// made, a position set up), so that a GUI that waits for it finds them done.
// A search told to stop answers before it.
void CmdIsReady(UciSession& session, UciArgs&) {
    if (!session.queue.ReadyNowOrQueue(session.engine.Searching())) return;
    session.engine.WaitIfStopped();
    UciReply("readyok");
}

// Ends the search running and those of every "go" read before; their
// bestmoves follow within milliseconds. Ignored when idle.
void CmdStop(UciSession& session, UciArgs&) {
    session.queue.StopQueued();
    session.engine.Stop();
}

// The expected move was played: a ponder search goes on as the timed
// search it was given. A "go ponder" not yet started is told once it has.
void CmdPonderHit(UciSession& session, UciArgs&) {
    if (session.engine.PonderHit()) return;
    session.queue.PonderHitQueued();
    session.engine.PonderHit();
}

void CmdUciNewGame(UciSession& session, UciArgs&) {
    FinishGame(session);
    session.board.Reset();
    session.engine.NewGame();
}

void FinishGame(UciSession& session) {
    session.results.TakeAnswer(session.engine.LastAnswer());
    session.results.GameOver(session.options.learning);
}

// Nothing more is read. Every search, running or still to start, is
// stopped as by "stop"; the commands read before are carried out (a script
// piped in ends with "quit"), and the program ends when they are done.
void CmdQuit(UciSession& session, UciArgs&) {
    session.queue.StopQueued();
    session.engine.Stop();
    session.queue.End(true);
    session.quit = true;
}
