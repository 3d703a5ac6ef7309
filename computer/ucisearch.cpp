#include "computer/ucisearch.h"

#include <chrono>
#include <cstring>

#include "board/fatal.h"
#include "board/ucimove.h"
#include "computer/computer.h"
#include "play/silentui.h"
#include "search/transtable.h"

namespace {

// Shows nothing: the UCI front end reports through the iteration callback
// instead, and hears of the player's messages through messageReport.
class MessageForwardingUI : public SilentUI {
public:
    void ShowMessage(const char* text) override {
        if (messageReport) messageReport(messageContext, text);
    }

    UciMessageReport messageReport = nullptr;
    void* messageContext = nullptr;
};

struct Progress {
    UciIterationReport report = nullptr;
    void* context = nullptr;
    const ChessBoard* board = nullptr;
    ChessBoard* lineBoard = nullptr;  // scratch for writing lines
    std::chrono::steady_clock::time_point start;
    // The last line reported, and an iteration cut short with a best move
    // of its own (not reported: its counts are not final yet).
    bool reported = false;
    Move reportedMove;
    int reportedDepth = 0;
    uint32_t reportedNodes = 0;
    bool cutShort = false;
    Move cutShortMove;
    int cutShortDepth = 0;
};

// The deepest ply reached: a move searched at ply p leads to ply p + 1.
int SelectiveDepth(const Searcher& searcher) {
    for (int ply = PER_PLY_COUNTERS - 1; ply >= 0; --ply)
        if (searcher.VisitedAtPly(ply) != 0) return ply + 1;
    return 0;
}

// The line of the move at the given depth, as the searcher has it now.
UciIteration Describe(const Progress& progress, const Searcher& searcher, Move best, int depth) {
    UciIteration it;
    it.depth = depth;
    it.selDepth = SelectiveDepth(searcher);
    it.score = best.score;
    const bool white = progress.board->WhiteToMove();
    const int s = white ? best.score : -best.score;
    it.scoreCp = s;
    if (s > MATE_THRESHOLD || s < -MATE_THRESHOLD) {
        // Mated at ply p scores 30000 - 10 p; p plies are (p + 1) / 2 moves.
        const int plies = (MATE_SCORE - (s < 0 ? -s : s)) / 10;
        it.mateIn = s > 0 ? (plies + 1) / 2 : -(plies / 2);
    }
    it.nodes = searcher.VisitedCount();
    it.hashFull = searcher.Table().HashFull();
    it.elapsedMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - progress.start)
                           .count());
    const BestPath* line = depth > 0 ? searcher.RootPathOf(best) : nullptr;
    if (line) {
        WriteUciLine(*progress.board, *line, it.pv, int(sizeof it.pv), *progress.lineBoard);
    } else {
        WriteUciMove(best, white, it.pv);
    }
    return it;
}

void ReportIteration(void* context, const Searcher& searcher, Move best) {
    Progress& progress = *static_cast<Progress*>(context);
    if (searcher.SearchAborted()) {
        progress.cutShort = true;
        progress.cutShortMove = best;
        progress.cutShortDepth = searcher.Level() + 1;
        return;
    }
    progress.report(progress.context, Describe(progress, searcher, best, searcher.Level() + 1));
    progress.reported = true;
    progress.reportedMove = best;
    progress.reportedDepth = searcher.Level() + 1;
    progress.reportedNodes = searcher.VisitedCount();
}

struct ProgressTarget {
    UciProgressReport report;
    void* context;
    const ChessBoard* board;
};

// The counts so far and the top-level move under way, on the search's own
// thread.
void ReportProgress(void* context, const Searcher& searcher) {
    const ProgressTarget& target = *static_cast<const ProgressTarget*>(context);
    UciProgress progress;
    progress.nodes = searcher.VisitedCount();
    progress.hashFull = searcher.Table().HashFull();
    const int index = searcher.CurrentRootIndex();
    if (index >= 0 && index < searcher.RootMoves().count) {
        WriteUciMove(searcher.RootMoves().m[index], target.board->WhiteToMove(), progress.currMove);
        progress.currMoveNumber = index + 1;
    }
    target.report(target.context, progress);
}

// The last line: the one the answer comes from, unless the last line
// reported already is it, with every move searched counted.
void ReportAnswer(Progress& progress, Searcher& searcher, ChessBoard& board, Move move) {
    const bool same = progress.reported && move.SameMove(progress.reportedMove) &&
                      move.score == progress.reportedMove.score;
    if (same && searcher.VisitedCount() == progress.reportedNodes) return;
    int depth;
    if (progress.cutShort && move.SameMove(progress.cutShortMove)) {
        depth = progress.cutShortDepth;
    } else if (progress.reported) {
        // The earlier iteration's scores, the unfinished one having
        // completed none of its moves.
        depth = progress.reportedDepth;
    } else {
        // No search (a forced, library or experience move), or one cut
        // short before any move of its first iteration was searched whole:
        // the position's own evaluation.
        depth = 0;
        move.score = searcher.StaticScore(board);
    }
    UciIteration it = Describe(progress, searcher, move, depth);
    it.last = true;
    progress.report(progress.context, it);
}

}  // namespace

UciSearcher::UciSearcher()
    : silent(std::make_unique<MessageForwardingUI>()),
      table(std::make_unique<TranspositionTable>()),
      player(std::make_unique<ComputerChessPlayer>(*silent, *table)),
      lineBoard(MakeOrFatal<ChessBoard>("Out of memory creating the UCI searcher")) {}

UciSearcher::~UciSearcher() = default;

void UciSearcher::NewGame() {
    player.reset();
    table->Clear();
    player = std::make_unique<ComputerChessPlayer>(*silent, *table);
}

void UciSearcher::ClearTable() { table->Clear(); }

bool UciSearcher::ResizeTable(uint32_t entriesPerHalf) {
    if (entriesPerHalf == table->Size()) return true;
    return table->Resize(entriesPerHalf);
}

uint32_t UciSearcher::TableSize() const { return table->Size(); }

void UciSearcher::Stop() { player->GetSearcher().RequestStop(); }

void UciSearcher::RequestProgress() { player->GetSearcher().RequestProgress(); }

void UciSearcher::ForgetStop() { player->GetSearcher().ClearStopRequest(); }

void UciSearcher::SetMessageReport(UciMessageReport report, void* context) {
    MessageForwardingUI& ui = static_cast<MessageForwardingUI&>(*silent);
    ui.messageReport = report;
    ui.messageContext = context;
}

Move UciSearcher::Search(ChessBoard& board, const UciSearchLimits& limits, Score bias,
                         UciIterationReport report, void* context) {
    ComputerChessPlayer& p = *player;
    Searcher& searcher = p.GetSearcher();
    lastNodes = 0;
    MoveList legal;
    if (board.GenMoves(legal, nullptr) == 0) return Move();

    p.SetUseOpeningBook(limits.useOpeningBook);
    p.SetUseLearnTree(limits.useLearnTree);
    p.SetExtendedSearch(limits.extendedSearch);
    searcher.SetNodeLimit(limits.nodes);
    p.SetSearchBias(bias);
    const int lastIteration = limits.depth > 0 ? (limits.depth > 100 ? 99 : limits.depth - 1) : 99;
    if (limits.moveTimeMs > 0) {
        const int hundredths = limits.moveTimeMs / 10;
        p.SetTimeLimit(hundredths > 0 ? hundredths : 1, lastIteration);
    } else {
        p.SetMaxDepth(lastIteration);
    }

    Progress progress;
    progress.report = report;
    progress.context = context;
    progress.board = &board;
    progress.lineBoard = lineBoard.get();
    progress.start = std::chrono::steady_clock::now();
    searcher.SetIterationHook(report ? ReportIteration : nullptr, &progress);
    ProgressTarget target{progressReport, progressContext, &board};
    searcher.SetProgressHook(progressReport ? ReportProgress : nullptr, &target);
    Move move;
    int time = 0;
    p.GetMove(board, move, time);
    searcher.SetIterationHook(nullptr, nullptr);
    searcher.SetProgressHook(nullptr, nullptr);
    lastNodes = searcher.VisitedCount();
    if (report) ReportAnswer(progress, searcher, board, move);
    return move;
}

void WriteUciLine(const ChessBoard& board, const BestPath& path, char* out, int size,
                  ChessBoard& scratch) {
    if (size <= 0) return;
    out[0] = 0;
    scratch = board;
    int used = 0;
    for (int i = 0; i <= path.depth && i < MAX_PATH_MOVES; ++i) {
        Move m;
        if (!scratch.FindLegalMove(path.m[i], m)) break;
        char text[UCI_MOVE_SIZE];
        WriteUciMove(m, scratch.WhiteToMove(), text);
        const int length = int(std::strlen(text));
        if (used + length + 2 > size) break;
        if (used > 0) out[used++] = ' ';
        std::memcpy(out + used, text, size_t(length) + 1);
        used += length;
        UnmoveInfo info;
        scratch.MakeMoveForSide(m, info, true, true);
    }
}

const char* const BENCH_FENS[BENCH_POSITIONS] = {
    // Openings and middlegames
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 4 5",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 0 4",
    "r1bqkb1r/pp2pppp/2np1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 2 6",
    "r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 w - - 6 8",
    "r1b2rk1/pp1nqppp/2p1p3/3pP3/2PP1B2/2N2N2/PP1Q1PPP/R3KB1R b KQ - 0 10",
    "2rq1rk1/pb2bppp/1p2pn2/2p5/2PP4/P1NBPN2/1P3PPP/R2Q1RK1 w - - 0 12",
    // Tactics: a back rank to guard, a promotion race
    "r5k1/5ppp/8/8/8/8/5PPP/1R4K1 w - - 0 1",
    "8/1P6/8/8/8/8/6p1/K6k w - - 0 1",
    // Endgames: rooks, pawns, minor pieces
    "8/5pk1/6p1/3R4/1r5P/6P1/5PK1/8 w - - 0 40",
    "8/8/3k4/2p1p3/2P1P3/3K4/8/8 w - - 0 50",
    "8/4kp2/4p1p1/3nP3/5P2/4B1P1/5K2/8 b - - 0 45",
};

BenchResult RunBenchPositions(int depth, BenchSearch searchOne, void* context) {
    BenchResult result;
    auto owned = MakeOrFatal<ChessBoard>("Out of memory creating the bench's board");
    ChessBoard& board = *owned;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < BENCH_POSITIONS; ++i) {
        board.Reset();
        if (!board.SetupFromFen(BENCH_FENS[i]).ok) continue;
        const uint64_t visited = searchOne(board, depth > 0 ? depth : 1, context);
        result.visited[i] = uint32_t(visited);
        result.total += visited;
    }
    result.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    return result;
}

BenchResult RunBench(int depth) {
    auto searchOne = [](ChessBoard& board, int uciDepth, void*) -> uint64_t {
        // A new searcher each time: empty table and history, so every
        // position's count is independent of the ones before.
        UciSearcher searcher;
        UciSearchLimits limits;
        limits.depth = uciDepth;
        searcher.Search(board, limits, 0, nullptr, nullptr);
        return searcher.LastNodes();
    };
    return RunBenchPositions(depth, searchOne, nullptr);
}
