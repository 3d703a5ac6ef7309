// The engine behind "go".
//
// The search thread runs the searcher on a copy of the position; the player
// reports every completed iteration, and the report becomes an "info" line.
// The watchdog thread sleeps until the hard limit and then raises the
// player's stop flag, which the search tests at every node, so no overrun
// can outlast it. "stop" and "quit" raise the same flag from the input
// thread. The flag is lowered only in Start, before the search thread
// exists, so no stop can come too early to count.
#include "uci/engine.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "board/fatal.h"
#include "board/ucimove.h"
#include "search/transtable.h"
#include "uci/uci.h"

namespace {

template <typename T>
T* NewOrDie(T* made) {
    if (made == nullptr) FatalChessError("Out of memory creating the UCI engine");
    return made;
}

}  // namespace

UciEngine::UciEngine(int hashMegabytes) {
    searcher.reset(NewOrDie(new (std::nothrow) UciSearcher));
    searcher->SetMessageReport(ReportMessage, this);
    searcher->SetProgressReport(ReportProgress, this);
    board.reset(NewOrDie(new (std::nothrow) ChessBoard));
    modernSearcher.reset(NewOrDie(new (std::nothrow) modern::ModernUciSearcher(1)));
    modernSearcher->SetMessageReport(ReportMessage, this);
    modernSearcher->StoreAfterAnswer(true);
    modernSearcher->SetProgressReport(ReportProgress, this);
    // Without the memory the console's table stays, which always fits.
    ResizeHash(hashMegabytes);
}

void UciEngine::UseModernSearch(bool useModern) {
    if (useModern == modern) return;
    modern = useModern;
    // The table of the search in use gets the Hash size, the other the
    // smallest one.
    if (modern)
        searcher->ResizeTable(TranspositionTable::EntriesForMegabytes(1));
    else
        modernSearcher->ResizeTable(1);
    ResizeHash(tableMegabytes);
}

void UciEngine::UseModernEvaluation(bool on) { modernSearcher->UseModernEvaluation(on); }

UciEngine::~UciEngine() {
    Stop();
    Wait();
    Join();
}

void UciEngine::NewGame() {
    // Under the lock: a Stop from the input thread may be looking at the
    // player (it finds no search running and leaves it alone).
    std::lock_guard<std::mutex> lock(mutex);
    searcher->NewGame();
    modernSearcher->NewGame();
}

void UciEngine::ClearHash() {
    searcher->ClearTable();
    modernSearcher->ClearTable();
}

bool UciEngine::ResizeHash(int megabytes) {
    tableMegabytes = megabytes;
    if (modern) return modernSearcher->ResizeTable(megabytes);
    uint32_t entries = TranspositionTable::EntriesForMegabytes(megabytes);
    return searcher->ResizeTable(entries);
}

void UciEngine::Start(const ChessBoard& position, const UciSearchLimits& newLimits,
                      UciClock::time_point start) {
    Wait();
    Join();
    *board = position;
    limits = newLimits;
    goTime = start;
    lastLine[0] = 0;
    progressLast = false;
    current = Answer();
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = searching = true;
        stopped = false;
        pondering = limits.ponder;
        if (pondering) modernSearcher->StartPondering();
        // Stops of earlier searches are forgotten here, before the search
        // thread exists; every Stop from now on reaches this search.
        searcher->ForgetStop();
        modernSearcher->ForgetStop();
    }
    searchThread = std::thread(&UciEngine::Run, this);
    watchThread = std::thread(&UciEngine::Watch, this);
}

void UciEngine::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!running) return;
        stopped = true;
        searcher->Stop();
        modernSearcher->Stop();
    }
    changed.notify_all();
}

void UciEngine::Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !running; });
}

void UciEngine::WaitIfStopped() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !running || !stopped; });
}

bool UciEngine::Searching() {
    std::lock_guard<std::mutex> lock(mutex);
    return searching;
}

bool UciEngine::Infinite() {
    std::lock_guard<std::mutex> lock(mutex);
    return running && (limits.infinite || pondering);
}

bool UciEngine::PonderHit() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!running || !pondering) return false;
        pondering = false;
        if (modern && !limits.answerAtPonderHit) {
            modernSearcher->PonderHit();
        } else {
            stopped = true;
            searcher->Stop();
            modernSearcher->Stop();
        }
    }
    changed.notify_all();
    return true;
}

// The threads of the last search, once it has answered.
void UciEngine::Join() {
    if (searchThread.joinable()) searchThread.join();
    if (watchThread.joinable()) watchThread.join();
}

int UciEngine::ElapsedMs() const {
    auto elapsed = UciClock::now() - goTime;
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void UciEngine::Run() {
    lineMove[0] = ponderMove[0] = 0;
    // The console's bias: a random choice among moves that tie for the best.
    Move move = modern ? modernSearcher->Search(*board, limits, ReportIteration, this)
                       : searcher->Search(*board, limits, 1, ReportIteration, this);

    if (limits.infinite || limits.ponder) {
        // An infinite search answers only when told to, even if it has
        // run out of iterations (a mate found, the depth limit reached);
        // a ponder search not before the expected move is played.
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return stopped || (!limits.infinite && !pondering); });
    }
    // The player always answers with one of the legal moves; should it
    // ever not, the GUI still gets a legal one.
    MoveList legal;
    board->GenMoves(legal, nullptr);
    if (legal.count > 0 && !legal.ContainsMove(move)) {
        UciReply("info string the search gave no legal move; playing the first one");
        move = legal.m[0];
    }
    // The bestmove follows the line it comes from: a progress line written
    // after that line is followed by the line again.
    if (progressLast && lastLine[0] != 0) UciReply("%s", lastLine);
    char text[UCI_MOVE_SIZE];
    WriteUciMove(move, board->WhiteToMove(), text);
    {
        std::lock_guard<std::mutex> lock(mutex);
        searching = false;
        current.number = answer.number + 1;
        current.plies = board->GetPlyCount();
        current.hash = board->hashCode;
        current.move = move;
        answer = current;
    }
    // The reply the line expects, for the GUI to ponder on.
    if (ponderMove[0] != 0 && std::strcmp(lineMove, text) == 0)
        UciReply("bestmove %s ponder %s", text, ponderMove);
    else
        UciReply("bestmove %s", text);
    // What the search learned goes into the tree once the GUI has its move.
    if (modern) modernSearcher->FinishAnswer(*board);
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
    }
    changed.notify_all();
}

// The watchdog: asleep until the hard limit, the next progress line or the
// end of the search, whichever comes first. Every second it asks the search
// for its progress (a line the search writes from its own thread); at the
// limit it stops the search, which then answers within a node or two.
void UciEngine::Watch() {
    std::unique_lock<std::mutex> lock(mutex);
    const auto never = UciClock::time_point::max();
    auto deadline = never;
    bool clockRuns = false;
    auto nextProgress = goTime + PROGRESS_INTERVAL;
    for (;;) {
        // No limit while pondering: the clock runs from the expected move
        // on, with the time thought so far counted.
        if (!clockRuns && !pondering) {
            clockRuns = true;
            if (limits.hardMs > 0) deadline = goTime + std::chrono::milliseconds(limits.hardMs);
        }
        const auto wake = deadline < nextProgress ? deadline : nextProgress;
        if (changed.wait_until(lock, wake, [this, clockRuns] {
                return !searching || (!clockRuns && !pondering);
            })) {
            if (!searching) return;
            continue;
        }
        const auto now = UciClock::now();
        if (now >= deadline) {
            stopped = true;
            searcher->Stop();
            modernSearcher->Stop();
            return;
        }
        if (now >= nextProgress) {
            if (modern)
                modernSearcher->RequestProgress();
            else
                searcher->RequestProgress();
            // A machine too busy to wake on time gets no burst of lines.
            nextProgress += PROGRESS_INTERVAL;
            if (nextProgress <= now) nextProgress = now + PROGRESS_INTERVAL;
        }
    }
}

void FormatProgressLine(const UciProgress& progress, int elapsedMs, char* out, size_t size) {
    if (progress.moveOnly) {
        std::snprintf(out, size, "info currmove %s currmovenumber %d", progress.currMove,
                      progress.currMoveNumber);
        return;
    }
    const unsigned long long nodes = progress.nodes;
    const unsigned long long nps = nodes * 1000 / unsigned(elapsedMs > 0 ? elapsedMs : 1);
    int used = std::snprintf(out, size, "info nodes %llu nps %llu hashfull %d time %d", nodes, nps,
                             progress.hashFull, elapsedMs);
    if (progress.currMove[0] != 0 && used > 0 && size_t(used) < size)
        std::snprintf(out + used, size - size_t(used), " currmove %s currmovenumber %d",
                      progress.currMove, progress.currMoveNumber);
}

// On the search's thread, between two of its nodes.
void UciEngine::ReportProgress(void* context, const UciProgress& progress) {
    UciEngine& engine = *static_cast<UciEngine*>(context);
    char line[160];
    FormatProgressLine(progress, engine.ElapsedMs(), line, sizeof line);
    engine.progressLast = true;
    UciReply("%s", line);
}

// One line per completed iteration, and the line the answer comes from: the
// depth in UCI terms (iteration 0 already searches every move to the
// quiescence, so it is depth 1), the score for the side to move, the counts
// and the line.
void UciEngine::ReportIteration(void* context, const UciIteration& it) {
    UciEngine& engine = *static_cast<UciEngine*>(context);
    char score[24];
    if (it.mateIn != 0)
        std::snprintf(score, sizeof score, "mate %d", it.mateIn);
    else
        std::snprintf(score, sizeof score, "cp %d", it.scoreCp);
    int ms = engine.ElapsedMs();
    unsigned long long nodes = it.nodes;
    char rank[24] = "";
    if (it.multiPv > 0) std::snprintf(rank, sizeof rank, " multipv %d", it.multiPv);
    std::snprintf(
        engine.lastLine, sizeof engine.lastLine,
        "info depth %d seldepth %d%s score %s nodes %llu nps %llu hashfull %d time %d pv %s",
        it.depth, it.selDepth, rank, score, nodes, nodes * 1000 / unsigned(ms > 0 ? ms : 1),
        it.hashFull, ms, it.pv);
    engine.progressLast = false;
    engine.current.whiteScore = it.score;
    engine.current.mateIn = it.mateIn;
    UciReply("%s", engine.lastLine);
    // The best line's first two moves: the answer and the reply it expects.
    if (it.multiPv <= 1) {
        const char* pv = it.pv;
        for (char* out : {engine.lineMove, engine.ponderMove}) {
            int n = 0;
            while (*pv == ' ') ++pv;
            while (*pv != 0 && *pv != ' ' && n < 7) out[n++] = *pv++;
            out[n] = 0;
        }
    }
}

UciEngine::Answer UciEngine::LastAnswer() {
    std::lock_guard<std::mutex> lock(mutex);
    return answer;
}

void UciEngine::ReportMessage(void*, const char* text) { UciReply("info string %s", text); }
