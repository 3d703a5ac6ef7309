// zarvell-uci: the engine behind the UCI protocol, reading commands from
// standard input until "quit" or the end of input. Words on the command line
// are run as one command first; the program then ends (zarvell-uci bench).
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "learn/lrntree.h"
#include "uci/uci.h"

namespace {

// Longer lines are not read into memory: they are skipped with a message.
// (The longest real command, a position with the moves of a long game, is
// far shorter.)
constexpr size_t MAX_LINE_BYTES = 2u << 20;

constexpr int UCI_TREE_LOCK_WAIT_MS = 50;

// Reads one line without its line end; false at the end of input. Control
// bytes (a NUL included) become blanks, so binary junk can only form words
// that no command knows. A line beyond the limit comes back empty, with
// tooLong set.
bool ReadLine(std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    int c;
    bool any = false;
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n') break;
        if (tooLong) continue;
        if (line.size() >= MAX_LINE_BYTES) {
            tooLong = true;
            line.clear();
            continue;
        }
        line.push_back((c < 32 && c != '\t') || c == 127 ? ' ' : char(c));
    }
    return any;
}

// The protocol's lines get their own copy of standard output; the program's
// standard output itself then goes to standard error, so that nothing but
// the protocol ever reaches the GUI.
void SeparateProtocolOutput() {
    int fd = dup(STDOUT_FILENO);
    if (fd < 0) return;
    std::FILE* out = fdopen(fd, "w");
    if (out == nullptr) {
        close(fd);
        return;
    }
    std::fflush(stdout);
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::fclose(out);
        return;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    SetUciOutput(out);
}

UciSession session;  // holds boards and the player, too large for the stack

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);  // a GUI that has gone away ends us at the next read
    // A search's lookup and result wait only a moment for a tree another
    // process holds: the engine's time is the GUI's clock.
    SetTreeLockWait(UCI_TREE_LOCK_WAIT_MS);
    SeparateProtocolOutput();
    if (argc > 1) {
        std::string command;
        for (int i = 1; i < argc; ++i) {
            if (i > 1) command += ' ';
            command += argv[i];
        }
        RunUciLine(session, command.data());
        FinishSearch(session);
        return 0;
    }
    ServeUci(session, ReadLine, MAX_LINE_BYTES);
    // The GUI has gone: the search has ended and written what it learned;
    // the input thread may still wait for a line that never comes.
    if (UciOutputLost()) std::_Exit(1);
    return 0;
}
