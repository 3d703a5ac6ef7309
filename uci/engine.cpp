// The engine behind "go".
//
// The search thread runs the computer player's GetMove on a copy of the
// position; the player calls back after every completed iteration, and the
// callback writes the "info" line. The watchdog thread sleeps until the hard
// limit and then raises the player's stop flag, which the search tests at
// every node, so no overrun can outlast it. "stop" and "quit" raise the same
// flag from the input thread.
#include "uci/engine.h"

#include <cstdio>
#include <new>

#include "board/ucimove.h"
#include "search/scores.h"
#include "search/transtable.h"
#include "uci/uci.h"
#include "ui/fatal.h"

namespace {

// The deepest iteration a search without a depth limit may start (the
// player's own limit for timed searches).
constexpr int LAST_ITERATION = 99;

// A user interface that shows nothing: the console's progress lines would
// confuse a GUI. The player's messages ("opening", "experience ...") become
// info strings.
class QuietUI : public ChessUI {
public:
    ChessPlayer* CreatePlayer(int) override { return nullptr; }
    void ReportEndOfGame(int) override {}
    void ReportResignation(int, int) override {}
    bool ReadMove(ChessBoard&, int&, int&) override { return false; }
    int AskPawnPromote(int, int) override { return PROMOTE_QUEEN; }
    void ReportChosenMove(const ChessBoard&, Move) override {}
    void DisplayMove(ChessBoard&, Move, int) override {}
    void DrawBoard(const ChessBoard&) override {}
    void NotifyUser(const char*) override {}
    void ShowMessage(const char* text) override { UciReply("info string %s", text); }
};

template <typename T>
T* NewOrDie(T* made, const char* what) {
    if (made == nullptr) FatalChessError(what);
    return made;
}

bool IsPrime(uint32_t n) {
    if (n < 2) return false;
    for (uint32_t d = 2; uint64_t(d) * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

}  // namespace

UciEngine::UciEngine() {
    quietUI.reset(
        NewOrDie<ChessUI>(new (std::nothrow) QuietUI, "Out of memory creating the engine"));
    board.reset(NewOrDie(new (std::nothrow) ChessBoard, "Out of memory creating the engine"));
    NewGame();
}

UciEngine::~UciEngine() {
    Stop();
    Wait();
}

void UciEngine::NewGame() {
    player.reset();  // the old player first: one set of history tables at a time
    player.reset(NewOrDie(new (std::nothrow) ComputerChessPlayer(*quietUI),
                          "Out of memory creating ComputerChessPlayer"));
    player->iterationHook = IterationHook;
    player->iterationContext = this;
}

void UciEngine::ClearHash() { ProgramTranspositionTable().Clear(); }

// The table's slot is hashCode % size, so the size is kept prime, as the
// console's 49663 is, whatever the bits of the hash codes.
uint32_t UciEngine::EntriesForMegabytes(int megabytes) {
    uint64_t bytes = uint64_t(megabytes < 1 ? 1 : megabytes) * 1024 * 1024;
    uint64_t fit = bytes / (2 * sizeof(TranspositionEntry));
    if (fit <= TRANSPOSITION_TABLE_SIZE) return TRANSPOSITION_TABLE_SIZE;
    uint32_t entries = fit > UINT32_MAX ? UINT32_MAX : uint32_t(fit);
    while (!IsPrime(entries)) --entries;
    return entries;
}

bool UciEngine::ResizeHash(int megabytes) {
    uint32_t entries = EntriesForMegabytes(megabytes);
    if (entries == ProgramTranspositionTable().Size()) return true;
    return ProgramTranspositionTable().Resize(entries);
}

uint32_t UciEngine::FixedDepthCount(ChessBoard& position, int lastIteration) {
    Wait();
    NewGame();
    ComputerChessPlayer& p = *player;
    p.iterationHook = nullptr;
    p.useOpeningBook = false;
    p.useLearnTree = false;
    p.SetSearchBias(0);
    p.SetMaxDepth(lastIteration);
    Move move;
    int spent = 0;
    p.GetMove(position, move, spent);
    uint32_t visited = p.visitedCount;
    NewGame();
    return visited;
}

void UciEngine::Start(const ChessBoard& position, const SearchLimits& newLimits,
                      UciClock::time_point start) {
    Wait();
    *board = position;
    limits = newLimits;
    goTime = start;

    ComputerChessPlayer& p = *player;
    p.useOpeningBook = limits.useBook;
    p.useLearnTree = limits.useLearning;
    p.extendedSearch = limits.extendedSearch;
    p.nodeLimit = limits.nodes;
    int lastIteration = limits.lastIteration >= 0 ? limits.lastIteration : LAST_ITERATION;
    if (limits.softMs > 0) {
        // The player's limit is in hundredths; below its usual minimum it is
        // set directly (the watchdog guards such short searches anyway).
        p.SetTimeLimit(10);
        p.timeLimit = limits.softMs / 10 > 0 ? limits.softMs / 10 : 1;
        if (lastIteration < p.maxLevel) p.maxLevel = lastIteration;
    } else {
        p.SetMaxDepth(lastIteration);
    }
    p.ClearStopRequest();

    running = true;
    stopped = false;
    searchThread = std::thread(&UciEngine::Run, this);
    if (limits.hardMs > 0) watchThread = std::thread(&UciEngine::Watch, this);
}

void UciEngine::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
    }
    player->RequestStop();
    changed.notify_all();
}

void UciEngine::Wait() {
    if (searchThread.joinable()) searchThread.join();
    if (watchThread.joinable()) watchThread.join();
}

int UciEngine::ElapsedMs() const {
    auto elapsed = UciClock::now() - goTime;
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void UciEngine::Run() {
    Move move;
    int spent = 0;
    player->GetMove(*board, move, spent);
    if (limits.infinite) {
        // An infinite search answers only when told to, even if it has
        // run out of iterations (a mate found, the depth limit reached).
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return stopped; });
    }
    // The totals of the whole search, the last iteration's unfinished part
    // included, and the time from "go" to the answer.
    int ms = ElapsedMs();
    unsigned long long nodes = player->visitedCount;
    UciReply("info nodes %llu nps %llu time %d", nodes, nodes * 1000 / unsigned(ms > 0 ? ms : 1),
             ms);
    // The player always answers with one of the legal moves; should it
    // ever not, the GUI still gets a legal one.
    MoveList legal;
    board->GenMoves(legal, nullptr);
    if (legal.count > 0 && !legal.ContainsMove(move)) {
        UciReply("info string the search gave no legal move; playing the first one");
        move = legal.m[0];
    }
    char text[UCI_MOVE_SIZE];
    WriteUciMove(move, board->WhiteToMove(), text);
    UciReply("bestmove %s", text);
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
    }
    changed.notify_all();
}

void UciEngine::Watch() {
    std::unique_lock<std::mutex> lock(mutex);
    auto deadline = goTime + std::chrono::milliseconds(limits.hardMs);
    if (!changed.wait_until(lock, deadline, [this] { return !running; })) player->RequestStop();
}

void UciEngine::IterationHook(void* context, const ComputerChessPlayer& player, Move best) {
    static_cast<UciEngine*>(context)->ReportIteration(player, best);
}

// One line per completed iteration: the depth in UCI terms (iteration 0
// already searches every move to the quiescence, so it is depth 1), the
// score for the side to move, the counts and the line in coordinates.
void UciEngine::ReportIteration(const ComputerChessPlayer& p, Move best) {
    char score[24];
    FormatUciScore(best.score, board->WhiteToMove(), score, sizeof score);
    int ms = ElapsedMs();
    unsigned long long nodes = p.visitedCount;
    unsigned long long nps = nodes * 1000 / unsigned(ms > 0 ? ms : 1);

    // The line is replayed on a copy, so that only legal moves are shown.
    static ChessBoard line;  // large; used by the search thread only
    line = *board;
    const BestPath* path = p.RootPathOf(best);
    int length = path != nullptr && path->depth >= 0 ? path->depth + 1 : 1;
    char pv[MAX_PATH_MOVES * UCI_MOVE_SIZE + 1];
    int n = 0;
    for (int i = 0; i < length && i < MAX_PATH_MOVES; ++i) {
        Move wanted = path != nullptr ? path->m[i] : best;
        if (i == 0) wanted = best;
        MoveList legal;
        line.GenMoves(legal, nullptr);
        int found = -1;
        for (int k = 0; k < legal.count && found < 0; ++k)
            if (legal.m[k].SameMove(wanted)) found = k;
        if (found < 0) break;
        Move move = legal.m[found];
        char text[UCI_MOVE_SIZE];
        WriteUciMove(move, line.WhiteToMove(), text);
        n += std::snprintf(pv + n, sizeof pv - size_t(n), "%s%s", n > 0 ? " " : "", text);
        UnmoveInfo info;
        line.MakeMoveForSide(move, info, true, true);
    }
    pv[n] = 0;
    UciReply("info depth %d score %s nodes %llu nps %llu time %d pv %s", p.level + 1, score, nodes,
             nps, ms, pv);
}

void FormatUciScore(Score whiteScore, bool whiteToMove, char* out, int size) {
    int s = whiteToMove ? whiteScore : -whiteScore;
    if (s > MATE_THRESHOLD || s < -MATE_THRESHOLD) {
        // A mate p plies from here scores MATE_SCORE - 10 p for the mating side.
        int magnitude = s < 0 ? -s : s;
        int plies = (MATE_SCORE - magnitude + 9) / 10;
        int moves = (plies + 1) / 2;
        std::snprintf(out, size_t(size), "mate %d", s < 0 ? -moves : moves);
    } else {
        std::snprintf(out, size_t(size), "cp %d", s);
    }
}
