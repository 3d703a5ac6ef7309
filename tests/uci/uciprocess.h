// A zarvell-uci process driven the way a GUI drives it: lines written to its
// standard input while it runs, its standard output read line by line with
// a time limit, so that a test can answer what it sees (send "stop" during
// a search, play the next move after "bestmove").
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/ucimove.h"

inline std::string UciBinary() { return std::string(ZARVELL_BINARY_DIR) + "/zarvell-uci"; }

class UciProcess {
public:
    using Clock = std::chrono::steady_clock;

    // Starts the engine in dir (the current directory when empty). Its
    // standard error goes to the test's, where a sanitizer report shows.
    explicit UciProcess(const std::string& dir = "") {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[0]);
            close(in[1]);
            close(out[0]);
            close(out[1]);
            if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(120);
            std::string binary = UciBinary();
            execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
            _exit(121);
        }
        close(in[0]);
        close(out[1]);
        toEngine = in[1];
        fromEngine = out[0];
        signal(SIGPIPE, SIG_IGN);
    }

    ~UciProcess() {
        if (toEngine >= 0) close(toEngine);
        if (pid > 0 && status == NOT_WAITED) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (fromEngine >= 0) close(fromEngine);
    }

    UciProcess(const UciProcess&) = delete;
    UciProcess& operator=(const UciProcess&) = delete;

    bool Started() const { return pid > 0; }

    // Sends raw bytes; Send adds the line end.
    bool SendRaw(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(toEngine, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }
    bool Send(const std::string& line) { return SendRaw(line + "\n"); }

    // The next output line, or false when none came within the time (or
    // the output ended).
    bool ReadLine(std::string& line, int timeoutMs) {
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            size_t end = buffer.find('\n');
            if (end != std::string::npos) {
                line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                all.push_back(line);
                return true;
            }
            int left =
                int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                        .count());
            if (left <= 0) return false;
            pollfd p = {fromEngine, POLLIN, 0};
            if (poll(&p, 1, left) <= 0) continue;
            char chunk[4096];
            ssize_t n = read(fromEngine, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer.append(chunk, size_t(n));
        }
    }

    // Reads until a line starts with the prefix; the lines read before it
    // go to `before`. False when it did not come within the time.
    bool WaitFor(const std::string& prefix, int timeoutMs, std::string* found = nullptr,
                 std::vector<std::string>* before = nullptr) {
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string line;
        for (;;) {
            int left =
                int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                        .count());
            if (left <= 0 || !ReadLine(line, left)) return false;
            if (line.rfind(prefix, 0) == 0) {
                if (found != nullptr) *found = line;
                return true;
            }
            if (before != nullptr) before->push_back(line);
        }
    }

    // Closes the engine's input and waits for it to end; the exit status,
    // or -1 when it did not end normally within the time.
    int Finish(int timeoutMs = 10000) {
        if (toEngine >= 0) close(toEngine);
        toEngine = -1;
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string line;
        while (Clock::now() < deadline) {
            int raw = 0;
            pid_t done = waitpid(pid, &raw, WNOHANG);
            if (done == pid) {
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                // Whatever was still on its way.
                while (ReadLine(line, 50)) {
                }
                return status;
            }
            if (!ReadLine(line, 20)) usleep(1000);
        }
        return -1;
    }

    // As a GUI that has gone: both pipes closed at once, the engine not
    // told anything. Its exit status once it has ended, or -1 when it has
    // not ended normally within the time.
    int Abandon(int timeoutMs) {
        if (toEngine >= 0) close(toEngine);
        if (fromEngine >= 0) close(fromEngine);
        toEngine = fromEngine = -1;
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) == pid) {
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                return status;
            }
            usleep(10000);
        }
        return -1;
    }

    // The processor time the engine has used so far, in milliseconds, its
    // threads together (counted by the system in ticks of 10 ms or so);
    // -1 when the system does not tell. A busy machine makes an engine
    // wait, which takes time on the clock but none of this.
    long long CpuMs() const {
        std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
        if (file == nullptr) return -1;
        char text[1024];
        const size_t n = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        text[n] = 0;
        // After the name in parentheses: state, then fields 4 to 13, then
        // utime and stime.
        const char* after = std::strrchr(text, ')');
        unsigned long long user = 0, system = 0;
        if (after == nullptr ||
            std::sscanf(after + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
                        &system) != 2)
            return -1;
        const long ticks = sysconf(_SC_CLK_TCK);
        return ticks > 0 ? (long long)((user + system) * 1000 / (unsigned long long)ticks) : -1;
    }
    // How coarse CpuMs is: two ticks.
    static long long CpuGrainMs() {
        const long ticks = sysconf(_SC_CLK_TCK);
        return ticks > 0 ? 2 * 1000 / ticks : 20;
    }

    // Every line read so far.
    const std::vector<std::string>& Lines() const { return all; }

private:
    static constexpr int NOT_WAITED = -2;
    pid_t pid = -1;
    int toEngine = -1;
    int fromEngine = -1;
    int status = NOT_WAITED;
    std::string buffer;
    std::vector<std::string> all;
};

inline long long MillisecondsSince(UciProcess::Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(UciProcess::Clock::now() - start)
        .count();
}

// The move of a "bestmove" line, legal in the board's position: true and
// the move, or false.
inline bool LegalBestMove(ChessBoard& board, const std::string& line, Move& move) {
    if (line.rfind("bestmove ", 0) != 0) return false;
    std::string text = line.substr(9);
    size_t blank = text.find(' ');
    if (blank != std::string::npos) text = text.substr(0, blank);
    return ParseUciMove(board, text.c_str(), move) == UciMoveStatus::OK;
}

// The move of a "bestmove" line (the word after "bestmove"), and the reply
// it expects (after "ponder"; empty when there is none).
inline std::string BestMoveWord(const std::string& line) {
    std::istringstream words(line);
    std::string first, move;
    words >> first >> move;
    return move;
}
inline std::string PonderWord(const std::string& line) {
    std::istringstream words(line);
    std::string word, ponder;
    while (words >> word)
        if (word == "ponder") words >> ponder;
    return ponder;
}

// The time of the last info line before bestmove: the engine writes one
// at the end of every iteration, and one more at the end of a search that
// was cut short in an iteration or chose its move without a search. -1 when
// there is none.
inline int ReportedTime(const std::vector<std::string>& before) {
    static const std::regex timed("info .*nodes [0-9]+ nps [0-9]+ .*time ([0-9]+) .*");
    std::smatch match;
    for (auto line = before.rbegin(); line != before.rend(); ++line)
        if (std::regex_match(*line, match, timed)) return std::stoi(match[1]);
    return -1;
}

// The last line before a bestmove is a whole info line (depth, score, the
// counts and a pv), and its pv begins with the move of the bestmove line,
// followed by the move to ponder on when the line has a second move:
// empty when so, else what is wrong.
inline std::string AnswerHeadsLastLine(const std::vector<std::string>& before,
                                       const std::string& answer) {
    static const std::regex full(
        "info depth [0-9]+ seldepth [0-9]+ score (?:cp|mate) -?[0-9]+ nodes [0-9]+ nps [0-9]+ "
        "hashfull [0-9]+ time [0-9]+ pv ([a-h][1-8][a-h][1-8][nbrq]?)( .*)?");
    if (before.empty()) return "no line before " + answer;
    std::smatch match;
    if (!std::regex_match(before.back(), match, full)) return "not a whole line: " + before.back();
    std::string expected = "bestmove " + std::string(match[1]);
    std::istringstream rest{std::string(match[2])};
    std::string reply;
    if (rest >> reply) expected += " ponder " + reply;
    if (answer != expected) return answer + " after the line " + before.back();
    return "";
}

// How busy the machine is while a test waits for the engine, so that a time
// margin can grow with it: another build or a busy loop on every core keeps
// the engine's threads waiting for a core, and a margin that fits an idle
// machine fails there for nothing. A thread of its own samples, every few
// milliseconds, the threads the kernel has ready to run, how late its own
// short sleeps come back, and, computing for a moment as a search does, the
// longest it was kept off the processor; the busiest moment seen counts.
class LoadWatch {
public:
    LoadWatch() : sampler([this] { Sample(); }) {}
    ~LoadWatch() {
        stop = true;
        sampler.join();
    }
    LoadWatch(const LoadWatch&) = delete;
    LoadWatch& operator=(const LoadWatch&) = delete;

    // baseMs, the margin on an idle machine, stretched by the most threads
    // seen ready per core (when more than one), plus twice the longest that
    // a thread here was kept waiting, asleep or computing.
    int MarginMs(int baseMs) const {
        const double cores = std::max(1u, std::thread::hardware_concurrency());
        const double perCore = std::max(1.0, double(busiestRunnable.load()) / cores);
        return int(baseMs * perCore) + 2 * std::max(worstLateMs.load(), worstGapMs.load());
    }

private:
    // The running count of /proc/loadavg ("0.50 0.40 0.30 3/812 4711"),
    // the sampler itself included; 0 when it cannot be read.
    static int RunnableNow() {
        std::FILE* file = std::fopen("/proc/loadavg", "r");
        if (file == nullptr) return 0;
        double a, b, c;
        int running = 0, total = 0;
        const int read = std::fscanf(file, "%lf %lf %lf %d/%d", &a, &b, &c, &running, &total);
        std::fclose(file);
        return read == 5 ? running : 0;
    }

    void Sample() {
        using Clock = std::chrono::steady_clock;
        const auto nap = std::chrono::milliseconds(2);
        while (!stop) {
            const int runnable = RunnableNow();
            if (runnable > busiestRunnable) busiestRunnable = runnable;
            // A few milliseconds of computing: the longest step between two
            // looks at the clock is time spent waiting for a core.
            Clock::time_point last = Clock::now();
            const Clock::time_point spinEnd = last + std::chrono::milliseconds(3);
            while (last < spinEnd) {
                const Clock::time_point now = Clock::now();
                const int gap =
                    int(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
                if (gap > worstGapMs) worstGapMs = gap;
                last = now;
            }
            const Clock::time_point before = Clock::now();
            std::this_thread::sleep_for(nap);
            const int late = int(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before - nap)
                    .count());
            if (late > worstLateMs) worstLateMs = late;
        }
    }

    std::atomic<bool> stop{false};
    std::atomic<int> busiestRunnable{0};
    std::atomic<int> worstLateMs{0};
    std::atomic<int> worstGapMs{0};
    std::thread sampler;
};
