// zarvell-uci: the engine behind the UCI protocol, reading commands from
// standard input until "quit" or the end of input. Words on the command line
// are run as one command first; the program then ends (zarvell-uci bench).
#include <cstdio>
#include <cstring>
#include <string>

#include "uci/uci.h"

namespace {

// Reads one line without its line end; false at the end of input.
bool ReadLine(std::string& line) {
    line.clear();
    char chunk[4096];
    bool any = false;
    while (std::fgets(chunk, sizeof chunk, stdin) != nullptr) {
        any = true;
        size_t n = std::strlen(chunk);
        if (n > 0 && chunk[n - 1] == '\n') {
            line.append(chunk, n - 1);
            break;
        }
        line.append(chunk, n);
    }
    while (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

UciSession session;  // holds a board, too large for the stack of some systems

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        std::string command;
        for (int i = 1; i < argc; ++i) {
            if (i > 1) command += ' ';
            command += argv[i];
        }
        RunUciLine(session, command.data());
        return 0;
    }
    std::string line;
    while (!session.quit && ReadLine(line)) RunUciLine(session, line.data());
    return 0;
}
