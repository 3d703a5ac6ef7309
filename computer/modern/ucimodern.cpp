/*
 * Picks a move from three sources in turn: the learning tree, the opening library, then a search
 * by a pool of threads. Search fills the limits, stop flag and table the threads share, seeds that
 * table from the tree and passes reports on through static callbacks that get the object as their
 * context. A tree answer or a timed search with the tree in use leaves a pending result, which
 * FinishAnswer writes to the tree. The scratch boards and the experience record are reused from
 * call to call, so one object runs one search at a time.
 */
#include "computer/modern/ucimodern.h"

#include <cstdio>
#include <cstring>

#include "board/fatal.h"
#include "board/ucimove.h"
#include "computer/modern/treeuse.h"
#include "eval/scores.h"
#include "search/book.h"
#include "search/modern/strength.h"

namespace modern {

ModernUciSearcher::ModernUciSearcher(int hashMegabytes)
    : table(std::make_unique<ModernTable>(hashMegabytes)),
      lineBoard(MakeOrFatal<ChessBoard>("Out of memory creating the modern searcher")),
      placedBoard(MakeOrFatal<ChessBoard>("Out of memory creating the modern searcher")),
      experience(MakeOrFatal<PositionExperience>("Out of memory creating the modern searcher")) {
    // The table goes into shared before the threads are built from it.
    shared.table = table.get();
    auto made = std::unique_ptr<ModernThreads>(new (std::nothrow) ModernThreads(shared));
    if (!made) FatalChessError("Out of memory creating the modern searcher");
    threads = std::move(made);
    threads->SetSwitches(SwitchesFromEnvironment());
    threads->UseModernEvaluation(MODERN_EVALUATION_DEFAULT);
}

ModernUciSearcher::~ModernUciSearcher() = default;

void ModernUciSearcher::NewGame() {
    threads->NewGame();
    table->Clear(threads->Count());
}

bool ModernUciSearcher::ResizeTable(int megabytes) {
    // An unchanged size returns early, so the table keeps its entries.
    if (megabytes == table->Megabytes()) return true;
    return table->Resize(megabytes);
}

// Sends the node count and table fill even when no root move is current; an index out of range
// just leaves the move fields at their defaults.
void ModernUciSearcher::ForwardProgress(void* context, const ModernSearcher& searcher) {
    ModernUciSearcher& self = *static_cast<ModernUciSearcher*>(context);
    UciProgress progress;
    progress.nodes = searcher.AllNodes();
    progress.hashFull = self.table->HashFull();
    const int index = searcher.CurrentRootIndex();
    if (index >= 0 && index < searcher.RootCount()) {
        WriteUciMove(searcher.RootMoveAt(index), self.root->WhiteToMove(), progress.currMove);
        progress.currMoveNumber = index + 1;
    }
    self.progressReport(self.progressContext, progress);
}

// Unlike ForwardProgress this has nothing to say without a current move, so an index out of range
// sends no report.
void ModernUciSearcher::ForwardCurrentMove(void* context, const ModernSearcher& searcher) {
    ModernUciSearcher& self = *static_cast<ModernUciSearcher*>(context);
    UciProgress progress;
    progress.moveOnly = true;
    const int index = searcher.CurrentRootIndex();
    if (index < 0 || index >= searcher.RootCount()) return;
    WriteUciMove(searcher.RootMoveAt(index), self.root->WhiteToMove(), progress.currMove);
    progress.currMoveNumber = index + 1;
    self.progressReport(self.progressContext, progress);
}

// Turns a searcher's report into a UCI one and notes its move and node count, which Search
// compares at the end to decide whether a closing report is still due. It reads root, so Search
// must have set that first.
void ModernUciSearcher::Forward(void* context, const ModernReport& r) {
    ModernUciSearcher& self = *static_cast<ModernUciSearcher*>(context);
    UciIteration it;
    it.depth = r.depth;
    it.selDepth = r.selDepth;
    const bool white = self.root->WhiteToMove();
    // r.score is the side to move's; it.score is White's. With Black to move, 50 becomes -50 here
    // and stays 50 in scoreCp.
    it.score = Score(white ? r.score : -r.score);
    it.scoreCp = r.score;
    // The distance to MATE is in plies and UCI wants moves. Mating in 3 plies gives (3 + 1) / 2 =
    // 2; being mated in 4 plies gives -(4 / 2) = -2.
    if (r.score >= MATE_BOUND) it.mateIn = (MATE - r.score + 1) / 2;
    if (r.score <= -MATE_BOUND) it.mateIn = -((MATE + r.score) / 2);
    it.nodes = r.nodes;
    it.hashFull = self.table->HashFull();
    it.elapsedMs = r.elapsedMs;
    it.last = r.final;
    it.multiPv = r.multiPv;
    // The line as UCI text, each move checked on the scratch board.
    ChessBoard& scratch = *self.lineBoard;
    scratch = *self.root;
    int used = 0;
    for (int i = 0; i < r.lineLength; ++i) {
        Move m;
        if (!scratch.FindLegalMove(r.line[i], m)) break;
        char text[UCI_MOVE_SIZE];
        WriteUciMove(m, scratch.WhiteToMove(), text);
        const int length = int(std::strlen(text));
        // The 2 leaves room for the space before the move and the 0 after it. A line too long for
        // the buffer ends at a whole move.
        if (used + length + 2 > int(sizeof it.pv)) break;
        if (used > 0) it.pv[used++] = ' ';
        // The extra byte copies the 0, so the text is complete after each move; the next move's
        // space overwrites it.
        std::memcpy(it.pv + used, text, size_t(length) + 1);
        used += length;
        UnmoveInfo info;
        // Not taken back: the scratch board is copied afresh from the root for the next report.
        scratch.MakeMoveForSide(m, info, true, true);
    }
    self.uciReport(self.uciContext, it);
    self.reported = true;
    self.reportedMove = r.lineLength > 0 ? r.line[0] : Move();
    self.reportedNodes = r.nodes;
}

// Returns a null move when the side to move has no legal move. The last search's nodes and depth
// are cleared first, so an answer from the tree or the library reports 0 for both.
Move ModernUciSearcher::Search(ChessBoard& board, const UciSearchLimits& limits,
                               UciIterationReport report, void* context) {
    lastNodes = 0;
    lastDepth = 0;
    // The last search's own time-out does not end this one; a Stop that
    // comes meanwhile is kept.
    if (!stopAsked.load()) {
        shared.stop.store(false);
        // A stop asked for between the test above and the store would be wiped out by the store;
        // this second look sets it again.
        if (stopAsked.load()) shared.stop.store(true);
    }
    shared.start = std::chrono::steady_clock::now();
    MoveList legal;
    if (board.GenMoves(legal, nullptr) == 0) return Move();

    const bool restricted = limits.searchMoves.count > 0;
    // The tree, where it knows the position, comes before the library: a
    // search longer than the library's knowledge, or results that say the
    // library's move loses. Analysis (several lines, chosen moves) is
    // answered by neither.
    const bool analysis = restricted || limits.multiPv > 1;
    const bool fromTree = limits.useLearnTree && limits.moveTimeMs > 0 && !analysis;
    const int budgetMs = limits.optimumMs > 0 ? limits.optimumMs : limits.moveTimeMs;
    // The tree counts in hundredths of a second: 2500 ms becomes 250. Under 10 ms the division
    // gives 0, so 1 is used to keep the comparisons with stored search times meaningful.
    const int budget = budgetMs / 10 > 0 ? budgetMs / 10 : 1;
    LearnTree tree;
    // The experience belongs to this position only when known is true; otherwise it may hold an
    // earlier one, so each later use is guarded by known.
    const bool known = fromTree && tree_index::Gather(tree, board, *experience);
    if (known) {
        const Move played = MoveFromTree(board, known, budget, report, context);
        if (!played.IsNull()) {
            if (!storeLater) FinishAnswer(board);
            return played;
        }
    }

    if (limits.useOpeningBook && !analysis) {
        Move move;
        if (LookupOpeningMove(board, legal, move, *lineBoard) &&
            !(known && TreeRefutesBookMove(*experience, board.WhiteToMove(), move))) {
            if (messageReport) messageReport(messageContext, "opening");
            if (report != nullptr) {
                // The move's line: depth 0, the position's own evaluation.
                ModernSearcher& searcher = threads->Main();
                searcher.SetRoot(board);
                const int s = searcher.RootEval();
                UciIteration it;
                it.last = true;
                it.score = Score(s);
                it.scoreCp = board.WhiteToMove() ? s : -s;
                WriteUciMove(move, board.WhiteToMove(), it.pv);
                report(context, it);
            }
            return move;
        }
    }

    ModernLimits& l = shared.limits;
    // Reset whole, so no limit of the previous search carries over into this one.
    l = ModernLimits();
    l.depth = limits.depth;
    l.nodes = limits.nodes;
    if (limits.moveTimeMs > 0) {
        l.timed = true;
        l.fixedTime = limits.fixedMoveTime;
        l.stopMs = limits.moveTimeMs;
        l.optimumMs = limits.optimumMs > 0 ? limits.optimumMs : limits.moveTimeMs;
    }
    // The two counts part below: a weaker player may search more lines than the caller asked to
    // see, and shownPv keeps the caller's number.
    l.multiPv = l.shownPv = limits.multiPv > 1 ? limits.multiPv : 1;
    const bool weakened = limits.elo > 0;
    Strength strength;
    if (weakened) {
        // A weaker player: fewer nodes, and its few best lines to choose from.
        strength = StrengthFor(limits.elo);
        if (l.multiPv < strength.lines) l.multiPv = strength.lines;
        l.playerNodes = strength.nodes;
    }
    // A pondering search leaves both flags as they are, so a ponder hit already recorded is not
    // lost.
    if (!limits.ponder) {
        shared.pondering.store(false);
        shared.ponderHit.store(false);
    }
    table->NewSearch();
    int seeded = 0;
    Move first;
    if (known)
        seeded = SeedTableFromTree(board, *table, threads->Main(), budget, *lineBoard, first);
    // Must follow the seeding, which uses the main searcher to evaluate positions and leaves its
    // root on the last one seeded.
    threads->SetRoot(board, restricted ? &limits.searchMoves : nullptr);
    if (!first.IsNull()) threads->Main().PreferRootMove(first);
    if (seeded > 0) {
        char text[80];
        std::snprintf(text, sizeof text, "experience: %d position%s from the tree in the table",
                      seeded, seeded == 1 ? "" : "s");
        Message(text);
    }
    root = &board;
    uciReport = report;
    uciContext = context;
    reported = false;
    shared.progress = progressReport ? ForwardProgress : nullptr;
    shared.currentMove = progressReport ? ForwardCurrentMove : nullptr;
    shared.progressContext = this;
    // Taken after the tree and the seeding, unlike shared.start, so RememberSearch measures the
    // search alone.
    searchStart = std::chrono::steady_clock::now();
    Move best = threads->Think(report ? Forward : nullptr, this);
    shared.progress = shared.currentMove = nullptr;
    ModernSearcher& finished = threads->Best();
    lastNodes = threads->Nodes();
    lastDepth = finished.CompletedDepth();
    // The line of the searcher the answer comes from.
    if (&finished != &threads->Main()) finished.CompleteBestLine();
    const RootMove* answer = &finished.BestRoot();
    // A search stopped early may leave the move without a score in its last iteration; the score
    // of the one before stands in.
    int answerScore = answer->score > -INFINITE_SCORE ? answer->score : answer->previousScore;
    if (weakened) {
        // The choice among the main searcher's lines, whose scores are exact.
        ModernSearcher& main = threads->Main();
        RootChoice choices[MAX_ROOT_CHOICES];
        const int count = main.Choices(choices);
        // With no choices, or a chosen move missing from the root list, the answer of the full
        // search stands.
        const RootMove* chosen =
            count > 0 ? main.FindRoot(choices[ChooseAtStrength(choices, count, strength)].move)
                      : nullptr;
        if (chosen != nullptr) {
            answer = chosen;
            best = chosen->move;
            lastDepth = main.CompletedDepth();
            for (int i = 0; i < count; ++i)
                if (choices[i].move.SameMove(best)) answerScore = choices[i].score;
        }
    }
    lastScore = answerScore > -INFINITE_SCORE ? answerScore : 0;
    if (report != nullptr &&
        (!reported || !best.SameMove(reportedMove) || lastNodes != reportedNodes)) {
        // The answer's line with every node counted: the last iteration's
        // (or, stopped before one ended, the first move's) line; several
        // lines shown, or a weaker player's choice, end with the answer's.
        const RootMove& rm = *answer;
        ModernReport r;
        r.depth = lastDepth > 0 ? lastDepth : 1;
        r.selDepth = rm.selDepth > r.depth ? rm.selDepth : r.depth;
        r.score = answerScore;
        if (r.score <= -INFINITE_SCORE) r.score = 0;
        r.nodes = lastNodes;
        r.elapsedMs = 0;
        // A root move without a line is reported as a line of one move, itself. Forward reads the
        // pointer before it returns, so nothing is copied.
        r.line = rm.lineLength > 0 ? rm.line : &rm.move;
        r.lineLength = rm.lineLength > 0 ? rm.lineLength : 1;
        r.final = true;
        Forward(this, r);
    }
    if (fromTree && !best.IsNull()) {
        // RememberSearch takes its score from lastScore, so that must be set by now.
        RememberSearch(board, best);
        if (!storeLater) FinishAnswer(board);
    }
    return best;
}

// Answers from the experience Search has just gathered, or with a null move when no record
// qualifies or its move is not legal here. The use is left pending for FinishAnswer, so the tree
// is not written before the report goes out.
Move ModernUciSearcher::MoveFromTree(ChessBoard& board, bool known, int budget,
                                     UciIterationReport report, void* context) {
    if (!known) return Move();
    const bool white = board.WhiteToMove();
    const KnownMove* chosen = TreeMoveToPlay(*experience, white, budget);
    Move move;
    if (chosen == nullptr || !board.FindLegalMove(chosen->move, move)) return Move();
    char text[96];
    const int32_t results = ResultsFor(*chosen, white);
    std::snprintf(text, sizeof text,
                  "experience: %s from the tree, searched %d.%02d s, results %+d", "move",
                  int(chosen->searchTime / 100), int(chosen->searchTime % 100), int(results));
    Message(text);
    if (report != nullptr) {
        // The stored score, for the side to move; depth 0: nothing searched now.
        const int stored = white ? chosen->move.score : -chosen->move.score;
        UciIteration it;
        it.last = true;
        it.score = Score(chosen->move.score);
        // The stored score is White's, so it is turned for the side to move. One in the mate range
        // is shown as 0 centipawns, while it.score keeps it.
        it.scoreCp = stored > -MATE_BOUND && stored < MATE_BOUND ? stored : 0;
        WriteUciMove(move, white, it.pv);
        report(context, it);
    }
    lastScore = white ? chosen->move.score : -chosen->move.score;
    move.score = chosen->move.score;
    // Played as the tree has it: one more use of its record, once the
    // answer is out.
    pending = PendingResult();
    pending.move = move;
    pending.countUse = true;
    pending.record = chosen->record;
    // Ply count and hash mark the position the result belongs to; FinishAnswer checks both before
    // it writes.
    pending.plies = board.GetPlyCount();
    pending.hash = board.hashCode;
    pending.waiting = true;
    return move;
}

// Prepares a search's result for the tree without writing it. The legal copy of the move carries
// the score, turned to White's side by ClassicScore.
void ModernUciSearcher::RememberSearch(ChessBoard& board, Move best) {
    if (!board.FindLegalMove(best, pending.move)) return;
    pending.move.score = ClassicScore(lastScore, board.WhiteToMove());
    // The effort as it was: the hundredths this search took, the tree's
    // own reading left out.
    const auto elapsed = std::chrono::steady_clock::now() - searchStart;
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    // A search of 7 ms would round down to 0, and SeedMove treats a search time of 0 as a move
    // never searched, so at least 1 is stored.
    pending.hundredths = ms / 10 > 0 ? int(ms / 10) : 1;
    pending.evaluated = LastEvaluated();
    pending.plies = board.GetPlyCount();
    pending.hash = board.hashCode;
    pending.countUse = false;
    pending.waiting = true;
}

// Writes the pending result, if there is one, to the tree. The board must stand at the position
// that was answered: with another ply count or hash the result is dropped. The waiting mark is
// cleared before that check, so a result is tried once and a second call does nothing.
void ModernUciSearcher::FinishAnswer(ChessBoard& board) {
    if (!pending.waiting) return;
    pending.waiting = false;
    if (board.GetPlyCount() != pending.plies || board.hashCode != pending.hash) return;
    LearnTree tree;
    // A move played from the tree had no new search, so its existing record is counted once more
    // and no effort is added.
    if (pending.countUse) {
        tree.CountUse(pending.record, pending.move);
        return;
    }
    ChessBoard& placed = *placedBoard;
    if (!tree_index::PlaceInTree(tree, board, placed)) return;
    // The index is told of the write only when RememberMove returns something other than 0.
    if (tree.RememberMove(placed, pending.move, pending.hundredths, pending.evaluated) != 0)
        tree_index::NoteWrite(tree, placed);
}

// Converts a score of the side to move to the classic scale seen from White. Mates lose 10 points
// a ply: one 3 plies away becomes MATE_SCORE - 30, negated when the side to move is the one mated.
// With Black to move the result changes sign, so 150 becomes -150.
Score ClassicScore(int score, bool whiteToMove) {
    int classic;
    if (IsMateScore(score)) {
        const int plies = MATE - (score > 0 ? score : -score);
        classic = score > 0 ? MATE_SCORE - 10 * plies : -(MATE_SCORE - 10 * plies);
    } else {
        // Other scores are held one point inside the threshold, so that a large evaluation cannot
        // be read as a mate.
        classic = score >= MATE_THRESHOLD    ? MATE_THRESHOLD - 1
                  : score <= -MATE_THRESHOLD ? -MATE_THRESHOLD + 1
                                             : score;
    }
    return Score(whiteToMove ? classic : -classic);
}

// Each position gets a searcher and a 16 MB table of its own, so its node count does not depend on
// the positions before it. The lambda captures nothing; the settings reach it through the context
// pointer and live until the bench returns.
BenchResult RunModernBench(int depth, bool modernEvaluation, int threads) {
    struct Settings {
        bool modernEvaluation;
        int threads;
    } settings{modernEvaluation, threads};
    auto searchOne = [](ChessBoard& board, int uciDepth, void* context) -> uint64_t {
        const Settings& with = *static_cast<const Settings*>(context);
        ModernUciSearcher searcher(16);
        searcher.UseModernEvaluation(with.modernEvaluation);
        searcher.SetThreads(with.threads);
        UciSearchLimits limits;
        limits.depth = uciDepth;
        searcher.Search(board, limits, nullptr, nullptr);
        return searcher.LastNodes();
    };
    return RunBenchPositions(depth, searchOne, &settings);
}

}  // namespace modern
