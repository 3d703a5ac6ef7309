/*
 * Runs the console program as a child process on prepared input and hands back its output and exit
 * status, with helpers that read, write and convert the files around it.
 */
#include "tests/game/transcript.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>

std::string ProgramPath() { return std::string(ZARVELL_BINARY_DIR) + "/zarvell"; }

// A missing file reads as an empty string; only the exists flag tells it from an empty file.
std::string ReadFileBytes(const std::string& path, bool* exists) {
    std::ifstream in(path, std::ios::binary);
    if (exists) *exists = bool(in);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// pending holds the first digit of a byte, or -1 between bytes: "2a" gives 2 * 16 + 10 = 42. Other
// characters outside comments are skipped, and a single digit left at the end is dropped.
std::string BytesFromHex(const std::string& text) {
    std::string bytes;
    bool comment = false;
    int pending = -1;
    for (char c : text) {
        if (c == '\n') comment = false;
        if (comment) continue;
        if (c == '#') {
            comment = true;
            continue;
        }
        if (!isxdigit((unsigned char)c)) continue;
        int digit = isdigit((unsigned char)c) ? c - '0' : tolower((unsigned char)c) - 'a' + 10;
        if (pending < 0) {
            pending = digit;
        } else {
            bytes.push_back(char(pending * 16 + digit));
            pending = -1;
        }
    }
    return bytes;
}

std::string HexFromBytes(const std::string& bytes) {
    std::string text;
    char pair[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The cast keeps bytes from 0x80 up at two digits; where char is signed, they would
        // otherwise print as ffffff80 and the like.
        snprintf(pair, sizeof pair, "%02x", (unsigned char)bytes[i]);
        text += pair;
        text += (i % 4 == 3) ? "\n" : " ";
    }
    return text;
}

std::string MaskThinkTimes(const std::string& text) {
    static const std::regex thinkTime("\\([0-9]+\\.[0-9][0-9] seconds\\)");
    return std::regex_replace(text, thinkTime, "(#.## seconds)");
}

TranscriptRun RunProgram(const std::string& dir, const std::vector<std::string>& args,
                         const std::string& input) {
    TranscriptRun run;
    // Input and both outputs go through files, so neither side can block the
    // other and the program never sees a terminal.
    std::string inPath = dir + "/.stdin", outPath = dir + "/.stdout", errPath = dir + "/.stderr";
    WriteFileBytes(inPath, input);
    std::string program = ProgramPath();
    pid_t child = fork();
    if (child < 0) return run;
    if (child == 0) {
        // The paths built from dir are opened after this change of directory, so dir must be
        // absolute.
        if (chdir(dir.c_str()) != 0) _exit(127);
        int in = open(inPath.c_str(), O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>("zarvell"));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        alarm(120);  // a program that never ends fails the test instead of hanging it
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A normal exit gives its own code and a signal gives 128 plus its number, so a run stopped by
    // the alarm (signal 14 on Linux) shows as 142. A failed fork leaves the status at -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadFileBytes(outPath);
    run.err = ReadFileBytes(errPath);
    // Removed so that a caller looking through dir does not find the files of the redirection.
    unlink(inPath.c_str());
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return run;
}
