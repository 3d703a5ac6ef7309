// The search as the UCI front end and the bench use it.
#include "computer/ucisearch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "tests/search/fixture.h"

namespace {

// The bench's node total at depth 3. It changes only when the search, the
// ordering or the evaluation changes what they compute: a commit that means
// to do so records the new value here and says so.
constexpr uint64_t BENCH_DEPTH_3_SIGNATURE = 40869;

TEST(Bench, SignatureAtDepthThree) {
    BenchResult result = RunBench(3);
    uint64_t sum = 0;
    for (int i = 0; i < BENCH_POSITIONS; ++i) {
        EXPECT_GT(result.visited[i], 0u) << BENCH_FENS[i];
        sum += result.visited[i];
    }
    // The total is checked against the parts first, so a wrong sum is told apart from a changed
    // search.
    EXPECT_EQ(sum, result.total);
    EXPECT_EQ(result.total, BENCH_DEPTH_3_SIGNATURE);
}

TEST(Bench, PositionsAreValidAndVaried) {
    int white = 0, endgames = 0;
    for (const char* fen : BENCH_FENS) {
        auto board = BoardFromFen(fen);
        MoveList legal;
        // At least two legal moves, so that the search has a choice to make in each position.
        EXPECT_GT(board->GenMoves(legal, nullptr), 1) << fen;
        white += board->WhiteToMove();
        int pieces = 0;
        for (int i = 0; i < PIECE_INDEX_COUNT; ++i) pieces += board->pieceCount[i];
        // The comparison adds 1 for a position with twelve pieces or fewer, and 0 otherwise.
        endgames += pieces <= 12;
    }
    // The two strict bounds together demand at least one position with White to move and one with
    // Black.
    EXPECT_GT(white, 0);
    EXPECT_LT(white, BENCH_POSITIONS);
    EXPECT_GE(endgames, 3);
}

// Keeps a copy of each line the search reports. The search takes a plain function and an untyped
// pointer, so Report is static and finds its recorder by casting the context back; the caller must
// pass the address of a Recorder that outlives the search.
struct Recorder {
    std::vector<UciIteration> iterations;
    static void Report(void* context, const UciIteration& it) {
        static_cast<Recorder*>(context)->iterations.push_back(it);
    }
};

TEST(UciSearch, DepthSearchReportsEveryIteration) {
    UciSearcher searcher;
    auto board =
        BoardFromFen("r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R b KQkq - 4 5");
    char before[120], after[120];
    // The search works on the caller's board itself, so the position is written out before and
    // after to show that each move made was taken back.
    board->WriteFen(before, sizeof before);
    Recorder recorder;
    UciSearchLimits limits;
    limits.depth = 4;
    Move best = searcher.Search(*board, limits, 0, Recorder::Report, &recorder);
    board->WriteFen(after, sizeof after);
    EXPECT_STREQ(before, after);

    ASSERT_EQ(recorder.iterations.size(), 4u);
    for (size_t i = 0; i < recorder.iterations.size(); ++i) {
        const UciIteration& it = recorder.iterations[i];
        EXPECT_EQ(it.depth, int(i) + 1);
        // The two scores differ in whose side they take: scoreCp is for the side to move, score is
        // not. With Black to move, a score of 25 must come with a scoreCp of -25.
        EXPECT_EQ(it.scoreCp, -it.score) << "Black to move";
        EXPECT_EQ(it.mateIn, 0);
        if (i > 0) {
            // Node counts run on from one iteration to the next and do not start again, which is
            // why the last one can equal LastNodes below.
            EXPECT_GT(it.nodes, recorder.iterations[i - 1].nodes);
        }
        EXPECT_NE(it.pv[0], 0);
    }
    const std::string pv = recorder.iterations.back().pv;
    // The line's first word is the answer. If the line has one move only, find returns npos and
    // substr takes all of it. The false says that Black is to move.
    EXPECT_EQ(pv.substr(0, pv.find(' ')), UciName(best, false)) << pv;
    EXPECT_EQ(recorder.iterations.back().nodes, searcher.LastNodes());
    // The line is legal all the way.
    std::istringstream words(pv);
    std::string word;
    // The line is played on a copy, since each move must be made in the position the one before it
    // leaves.
    ChessBoard copy = *board;
    while (words >> word) PlayMove(copy, word.c_str());
}

TEST(UciSearch, MateScoresInMovesFromTheSideToMove) {
    struct Case {
        std::string fen;
        int depth, mateIn;
    };
    // mateIn counts the mating side's moves, not plies, and is negative when the side to move is
    // the one mated. The first two cases give 1 for White and for Black alike, so the sign does
    // not follow the colour. In the third, White's rook move, a king move and the mate are 3
    // plies, which makes 2 moves.
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 2, 1},
        {"r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 2, 1},
        {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 3, 2},
        // Whether Black plays Kg8 or a2, Rb8 mates.
        {"7k/R7/8/8/8/p7/8/1R4K1 b - - 0 1", 2, -1},
        {MirrorFen("7k/R7/8/8/8/p7/8/1R4K1 b - - 0 1"), 2, -1},
    };
    for (const Case& c : cases) {
        // A new searcher for each case, so that none can draw on what an earlier search left in
        // it.
        UciSearcher searcher;
        auto board = BoardFromFen(c.fen.c_str());
        Recorder recorder;
        UciSearchLimits limits;
        limits.depth = c.depth;
        searcher.Search(*board, limits, 0, Recorder::Report, &recorder);
        // Fatal, because back() on an empty vector is undefined.
        ASSERT_FALSE(recorder.iterations.empty()) << c.fen;
        EXPECT_EQ(recorder.iterations.back().mateIn, c.mateIn) << c.fen;
    }
}

TEST(UciSearch, NoLegalMoveGivesTheNullMove) {
    UciSearcher searcher;
    auto mated = BoardFromFen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    UciSearchLimits limits;
    limits.depth = 3;
    // The search must also run without a report function, as the two null arguments show.
    EXPECT_TRUE(searcher.Search(*mated, limits, 0, nullptr, nullptr).IsNull());
}

TEST(UciSearch, StopEndsTheSearchWithALegalMove) {
    UciSearcher searcher;
    ChessBoard board;
    struct Stopper {
        UciSearcher* searcher;
        int seen = 0;
        std::vector<UciIteration> lines;
        static void Report(void* context, const UciIteration& it) {
            Stopper& s = *static_cast<Stopper*>(context);
            s.lines.push_back(it);
            // The stop is given from inside the report, on the searching thread itself. A line
            // marked last is the one for a search cut short; it is kept in lines but not counted,
            // so seen stays at the number of completed iterations.
            if (!it.last && ++s.seen == 2) s.searcher->Stop();
        }
    } stopper{&searcher, 0, {}};
    UciSearchLimits limits;
    // Deep enough that the stop, and not the depth, is what ends the search.
    limits.depth = 60;
    Move best = searcher.Search(board, limits, 0, Stopper::Report, &stopper);
    EXPECT_EQ(stopper.seen, 2) << "no iteration completes after the stop";
    MoveList legal;
    board.GenMoves(legal, nullptr);
    EXPECT_TRUE(legal.ContainsMove(best));
    ASSERT_FALSE(stopper.lines.empty());
    EXPECT_EQ(stopper.lines.back().nodes, searcher.LastNodes()) << "the last line counts all";

    // The stop stays until the owner forgets it: the next search ends at
    // once, with a legal move and a line for it.
    Recorder stopped;
    best = searcher.Search(board, limits, 0, Recorder::Report, &stopped);
    EXPECT_TRUE(legal.ContainsMove(best));
    ASSERT_EQ(stopped.iterations.size(), 1u);
    EXPECT_TRUE(stopped.iterations[0].last);
    EXPECT_EQ(std::string(stopped.iterations[0].pv), UciName(best, true));

    // From another thread, while the search runs.
    searcher.ForgetStop();
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        searcher.Stop();
    });
    best = searcher.Search(board, limits, 0, nullptr, nullptr);
    // The join comes before ForgetStop: a Stop arriving after it would cut the depth 2 search
    // short. A thread destroyed without being joined would also end the program.
    other.join();
    EXPECT_TRUE(legal.ContainsMove(best));
    searcher.ForgetStop();
    limits.depth = 2;
    Recorder recorder;
    searcher.Search(board, limits, 0, Recorder::Report, &recorder);
    EXPECT_EQ(recorder.iterations.size(), 2u);
}

// Wherever the search is cut short (here by a node count, in the middle of
// an iteration or between two, with the console's random choice among tied
// moves), the answer is the first move of the last line reported, and that
// line counts every move searched.
TEST(UciSearch, AnswerHeadsTheLastLineWhereverTheSearchIsCut) {
    const char* fens[] = {
        "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 4 5",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - - 0 1",
    };
    // Counts the searches that ended with a line marked last. A cut between two iterations may
    // leave none, so this is not asked of each search, only that it happened at least once;
    // otherwise the case would go untested.
    int cutShortLines = 0;
    for (const char* fen : fens) {
        for (uint32_t nodes : {1u, 30u, 400u, 2500u, 9000u, 40000u}) {
            UciSearcher searcher;
            auto board = BoardFromFen(fen);
            Recorder recorder;
            UciSearchLimits limits;
            // High enough to leave the ending of the search to the node count.
            limits.depth = 30;
            limits.nodes = nodes;
            Move best = searcher.Search(*board, limits, 1, Recorder::Report, &recorder);
            ASSERT_FALSE(recorder.iterations.empty()) << fen << " " << nodes;
            const UciIteration& last = recorder.iterations.back();
            const std::string pv = last.pv;
            EXPECT_EQ(pv.substr(0, pv.find(' ')), UciName(best, board->WhiteToMove()))
                << fen << " " << nodes;
            EXPECT_EQ(last.nodes, searcher.LastNodes()) << fen << " " << nodes;
            // Depth 0: no move searched whole, the position's own evaluation.
            if (last.depth > 0) {
                EXPECT_EQ(last.score, best.score) << fen << " " << nodes;
            }
            // Written as i + 1 < size and not i < size - 1, so that the unsigned size cannot wrap.
            // A line marked last can only be the final one.
            for (size_t i = 0; i + 1 < recorder.iterations.size(); ++i)
                EXPECT_FALSE(recorder.iterations[i].last) << fen << " " << nodes;
            cutShortLines += last.last;
        }
    }
    EXPECT_GT(cutShortLines, 0);
}

TEST(UciSearch, MoveTimeSearchAnswersALegalMove) {
    UciSearcher searcher;
    auto board =
        BoardFromFen("r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 4 5");
    UciSearchLimits limits;
    limits.moveTimeMs = 30;
    // Everything written to standard output from here until GetCapturedStdout is caught, so only
    // the search may stand between the two calls.
    testing::internal::CaptureStdout();
    Move best = searcher.Search(*board, limits, 1, nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing but protocol output";
    MoveList legal;
    board->GenMoves(legal, nullptr);
    // The move depends on how far the search got in its time, so only its legality is checked.
    EXPECT_TRUE(legal.ContainsMove(best));
}

TEST(UciSearch, LineStopsAtTheFirstIllegalMove) {
    ChessBoard board;
    BestPath path;
    path.depth = 3;
    path.m[0] = UciMove(board, "e2e4");
    // The move text is read against the position on the board, so e2e4 must be played before
    // Black's e7e5 can be read.
    PlayMove(board, "e2e4");
    path.m[1] = UciMove(board, "e7e5");
    path.m[2] = MakeMove(OffsetOf(4, 3), OffsetOf(4, 4));  // e4-e5: blocked
    // A move after the illegal one: the writing must end at m[2], not skip it and go on.
    path.m[3] = path.m[0];
    // A fresh board, because the other one has already played e2e4 and the line must be written
    // from where it begins.
    ChessBoard start;
    ChessBoard scratch;
    char text[200];
    WriteUciLine(start, path, text, sizeof text, scratch);
    EXPECT_STREQ(text, "e2e4 e7e5");
    // Six bytes hold "e2e4" and its NUL, but both moves need 9 characters and a NUL, 10 in all. A
    // move that does not fit is left out whole, with no space left behind.
    WriteUciLine(start, path, text, 6, scratch);
    EXPECT_STREQ(text, "e2e4");
}

}  // namespace
