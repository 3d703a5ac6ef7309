// Commands that arrive while the engine thinks: stop, quit, isready, and
// commands that need the board.
#include <gtest/gtest.h>

#include <string>

#include "tests/uci/uciprocess.h"

namespace {

// A bound for answers that should come at once; generous, so that a loaded
// machine does not fail the test. It checks that stop works at all during
// a search, not how fast.
const int PROMPT_MS = 2000;
const int SEARCH_BOUND_MS = 20000;

ChessBoard BoardAt(const std::string& fen) {
    ChessBoard board;
    if (!fen.empty()) {
        EXPECT_TRUE(board.SetupFromFen(fen.c_str()).ok) << fen;
    }
    return board;
}

std::string PositionCommand(const std::string& fen) {
    return fen.empty() ? "position startpos" : "position fen " + fen;
}

}  // namespace

// "go infinite" never answers by itself, even when it has nothing left to
// search (a mate found at once, a single legal move); "stop" makes it answer
// with a legal move.
TEST(UciStop, InfiniteSearchAnswersOnlyAfterStop) {
    const char* fens[] = {
        "",  // the initial position
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",  // mate in one
        "7k/8/8/8/8/8/6q1/7K w - - 0 1",          // one legal move
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P3/2NP1N2/PPP1QPPP/R4RK1 b - - 0 10",
    };
    for (const char* fen : fens) {
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        engine.Send(PositionCommand(fen));
        engine.Send("go infinite");
        std::string line;
        EXPECT_FALSE(engine.WaitFor("bestmove", 500, &line)) << fen << ": " << line;
        UciProcess::Clock::time_point sent = UciProcess::Clock::now();
        engine.Send("stop");
        ASSERT_TRUE(engine.WaitFor("bestmove", PROMPT_MS, &line)) << fen;
        EXPECT_LT(MillisecondsSince(sent), PROMPT_MS) << fen;
        ChessBoard board = BoardAt(fen);
        Move move;
        EXPECT_TRUE(LegalBestMove(board, line, move)) << fen << ": " << line;
        engine.Send("stop");  // a second stop, with no search, is ignored
        engine.Send("isready");
        EXPECT_TRUE(engine.WaitFor("readyok", PROMPT_MS, &line));
        EXPECT_EQ(line, "readyok");
        EXPECT_EQ(engine.Finish(), 0);
    }
}

// A long timed search stops at once too, and the engine then plays on (the
// library is off, or it would answer these openings at once).
TEST(UciStop, StopEndsTimedAndDepthSearches) {
    const char* goes[] = {"go movetime 600000", "go wtime 3600000 btime 3600000", "go depth 60",
                          "go nodes 4000000000"};
    for (const char* go : goes) {
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        engine.Send("setoption name OwnBook value false");
        engine.Send("position startpos moves e2e4 e7e5");
        engine.Send(go);
        std::string line;
        ASSERT_TRUE(engine.WaitFor("info depth 3", SEARCH_BOUND_MS)) << go;
        UciProcess::Clock::time_point sent = UciProcess::Clock::now();
        engine.Send("stop");
        ASSERT_TRUE(engine.WaitFor("bestmove", PROMPT_MS, &line)) << go;
        EXPECT_LT(MillisecondsSince(sent), PROMPT_MS) << go;
        ChessBoard board = BoardAt("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
        Move move;
        EXPECT_TRUE(LegalBestMove(board, line, move)) << line;
        engine.Send("go depth 2");
        EXPECT_TRUE(engine.WaitFor("bestmove", SEARCH_BOUND_MS, &line)) << go;
        EXPECT_TRUE(LegalBestMove(board, line, move)) << line;
        EXPECT_EQ(engine.Finish(), 0);
    }
}

TEST(UciStop, IsReadyIsAnsweredWhileSearching) {
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    engine.Send("position startpos");
    engine.Send("go infinite");
    ASSERT_TRUE(engine.WaitFor("info depth 2", SEARCH_BOUND_MS));
    engine.Send("isready");
    std::vector<std::string> before;
    ASSERT_TRUE(engine.WaitFor("readyok", PROMPT_MS, nullptr, &before));
    for (const std::string& line : before) EXPECT_EQ(line.rfind("info ", 0), 0u) << line;
    engine.Send("stop");
    EXPECT_TRUE(engine.WaitFor("bestmove", PROMPT_MS));
    EXPECT_EQ(engine.Finish(), 0);
}

// quit during a search, and the end of input during a search: the program
// ends at once for an infinite search, after the answer for a limited one.
TEST(UciStop, QuitAndEndOfInputDuringSearch) {
    {
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        engine.Send("go infinite");
        ASSERT_TRUE(engine.WaitFor("info depth 2", SEARCH_BOUND_MS));
        UciProcess::Clock::time_point sent = UciProcess::Clock::now();
        engine.Send("quit");
        EXPECT_EQ(engine.Finish(PROMPT_MS), 0);
        EXPECT_LT(MillisecondsSince(sent), PROMPT_MS);
    }
    {
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        engine.Send("go infinite");
        ASSERT_TRUE(engine.WaitFor("info depth 2", SEARCH_BOUND_MS));
        EXPECT_EQ(engine.Finish(PROMPT_MS), 0);
        const std::vector<std::string>& lines = engine.Lines();
        EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << lines.back();
    }
    {
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        engine.Send("position startpos moves d2d4");
        engine.Send("go depth 4");
        EXPECT_EQ(engine.Finish(SEARCH_BOUND_MS), 0);
        const std::vector<std::string>& lines = engine.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << lines.back();
        int depths = 0;
        for (const std::string& line : lines) depths += line.rfind("info depth ", 0) == 0;
        EXPECT_EQ(depths, 4);
    }
}

// A command that needs the board while a search runs (a GUI that did not
// wait for bestmove, or a script piped in) comes after the search: an
// infinite search is ended first, a limited one is let finish. Each
// bestmove is legal in its own position.
TEST(UciStop, BoardCommandsDuringSearchComeAfterIt) {
    struct Case {
        const char* go;
        int iterations;  // info depth lines of the first search; -1: any
    };
    const Case cases[] = {{"go infinite", -1}, {"go depth 4", 4}, {"go nodes 3000", -1}};
    for (const Case& c : cases) {
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        engine.Send("setoption name OwnBook value false");
        engine.Send("position startpos");
        engine.Send(c.go);
        if (c.iterations < 0) {
            ASSERT_TRUE(engine.WaitFor("info depth 2", SEARCH_BOUND_MS));
        }
        engine.Send("position startpos moves g1f3");
        engine.Send("go depth 2");
        std::string first, second;
        std::vector<std::string> before;
        ASSERT_TRUE(engine.WaitFor("bestmove", SEARCH_BOUND_MS, &first, &before)) << c.go;
        ASSERT_TRUE(engine.WaitFor("bestmove", SEARCH_BOUND_MS, &second)) << c.go;
        if (c.iterations >= 0) {
            int depths = 0;
            for (const std::string& line : before) depths += line.rfind("info depth ", 0) == 0;
            EXPECT_EQ(depths, c.iterations) << c.go;
        }
        ChessBoard start;
        Move move;
        EXPECT_TRUE(LegalBestMove(start, first, move)) << first;
        ChessBoard after = BoardAt("rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1");
        EXPECT_TRUE(LegalBestMove(after, second, move)) << second;
        EXPECT_EQ(engine.Finish(), 0);
    }
}
