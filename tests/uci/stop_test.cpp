// Commands that arrive while the engine thinks: stop, quit, isready, and
// commands that need the board.
#include <gtest/gtest.h>

#include <string>

#include "tests/board/board_testutil.h"
#include "tests/uci/uciprocess.h"

namespace {

// A bound for answers that should come at once; generous, so that a loaded
// machine does not fail the test. It checks that stop works at all during
// a search, not how fast. A sanitized engine, many times slower to start and
// to run, gets more.
const int PROMPT_MS = boardtest::Sanitized() ? 10000 : 2000;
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
        std::vector<std::string> before;
        EXPECT_FALSE(engine.WaitFor("bestmove", 500, &line, &before)) << fen << ": " << line;
        UciProcess::Clock::time_point sent = UciProcess::Clock::now();
        engine.Send("stop");
        ASSERT_TRUE(engine.WaitFor("bestmove", PROMPT_MS, &line, &before)) << fen;
        EXPECT_LT(MillisecondsSince(sent), PROMPT_MS) << fen;
        EXPECT_EQ(AnswerHeadsLastLine(before, line), "") << fen;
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
        std::vector<std::string> before;
        ASSERT_TRUE(engine.WaitFor("bestmove", PROMPT_MS, &line, &before)) << go;
        EXPECT_LT(MillisecondsSince(sent), PROMPT_MS) << go;
        EXPECT_EQ(AnswerHeadsLastLine(before, line), "") << go;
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

// The input is read on while a command that needs the board waits for the
// search: a later "isready" is answered and "stop" or "quit" acts at once;
// the waiting command comes after the bestmove, in its turn.
TEST(UciStop, ReaderKeepsReadingBehindBoardCommands) {
    struct Case {
        const char* waiting;  // sent during the search
        const char* check;    // sent after it, with isready
        const char* shows;    // a line the two must bring, after the bestmove
    };
    const Case cases[] = {
        {"d", nullptr, "Fen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {"eval", nullptr, "Evaluation, White to move"},
        {"position startpos moves e2e4", "d", "Fen: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"},
        {"setoption name Hash value 2", "setoption name Hash value 99999",
         "info string option Hash is 1 to 4096; it stays 2"},
    };
    for (const Case& c : cases) {
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        engine.Send("position startpos");
        engine.Send("go mate 50");
        ASSERT_TRUE(engine.WaitFor("info depth 2", SEARCH_BOUND_MS)) << c.waiting;
        engine.Send("isready");
        engine.Send(c.waiting);
        engine.Send("isready");
        std::vector<std::string> before;
        ASSERT_TRUE(engine.WaitFor("readyok", PROMPT_MS, nullptr, &before)) << c.waiting;
        ASSERT_TRUE(engine.WaitFor("readyok", PROMPT_MS, nullptr, &before)) << c.waiting;
        UciProcess::Clock::time_point sent = UciProcess::Clock::now();
        engine.Send("stop");
        std::string answer;
        ASSERT_TRUE(engine.WaitFor("bestmove", PROMPT_MS, &answer, &before)) << c.waiting;
        EXPECT_LT(MillisecondsSince(sent), PROMPT_MS) << c.waiting;
        for (const std::string& line : before) EXPECT_EQ(line.rfind("info ", 0), 0u) << line;
        if (c.check != nullptr) engine.Send(c.check);
        engine.Send("isready");
        before.clear();
        ASSERT_TRUE(engine.WaitFor("readyok", SEARCH_BOUND_MS, nullptr, &before)) << c.waiting;
        bool shown = false;
        for (const std::string& line : before) shown |= line.rfind(c.shows, 0) == 0;
        EXPECT_TRUE(shown) << c.waiting << ": no " << c.shows;
        EXPECT_EQ(engine.Finish(), 0);
    }

    // quit behind a waiting command: the program ends at once.
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    engine.Send("go mate 50");
    ASSERT_TRUE(engine.WaitFor("info depth 2", SEARCH_BOUND_MS));
    engine.Send("d");
    UciProcess::Clock::time_point sent = UciProcess::Clock::now();
    engine.Send("quit");
    EXPECT_EQ(engine.Finish(PROMPT_MS), 0);
    EXPECT_LT(MillisecondsSince(sent), PROMPT_MS);
}

// Numbers a GUI may send, up to 64 bits and beyond, negative ones too: each
// is brought into its range before anything is computed from it, and the
// search still answers "stop" at once with a legal move.
TEST(UciStop, ExtremeGoNumbersStillAnswerStop) {
    const std::string huge = "9223372036854775807", beyond = "99999999999999999999999";
    const std::string goes[] = {
        "go wtime " + huge,
        "go wtime " + huge + " btime " + huge + " winc " + huge + " binc " + huge,
        "go wtime 5000 winc " + huge,
        "go wtime " + huge + " movestogo " + huge,
        "go wtime " + beyond + " winc " + beyond + " movestogo " + beyond,
        "go btime 5000 binc " + huge,  // only the opponent's clock: ours is empty
        "go movetime " + huge,
        "go movetime " + beyond,
        "go depth " + huge,
        "go nodes " + huge,
        "go mate " + huge,
        "go mate " + beyond + " depth " + huge + " nodes " + beyond,
        "go wtime -" + huge + " btime -" + beyond + " winc -" + huge + " movestogo -" + huge,
        "go wtime 600000 winc -" + huge + " movestogo -1",
    };
    for (const std::string& go : goes) {
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        engine.Send("setoption name OwnBook value false");
        engine.Send("position startpos moves e2e4 e7e5");
        engine.Send(go);
        std::vector<std::string> before;
        ASSERT_TRUE(engine.WaitFor("info depth ", SEARCH_BOUND_MS, nullptr, &before)) << go;
        for (const std::string& line : before)
            EXPECT_EQ(line.rfind("info string", 0), std::string::npos) << go << ": " << line;
        UciProcess::Clock::time_point sent = UciProcess::Clock::now();
        engine.Send("stop");
        std::string answer;
        ASSERT_TRUE(engine.WaitFor("bestmove", PROMPT_MS, &answer)) << go;
        EXPECT_LT(MillisecondsSince(sent), PROMPT_MS) << go;
        ChessBoard board = BoardAt("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
        Move move;
        EXPECT_TRUE(LegalBestMove(board, answer, move)) << go << ": " << answer;
        EXPECT_EQ(engine.Finish(), 0) << go;
    }
}

// A stop sent right behind its go, even while that go still waits in turn
// behind another command, ends that search: every go gets its bestmove at
// once, legal in its own position.
TEST(UciStop, StopRightBehindGoIsNeverLost) {
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    std::string burst;
    for (int i = 0; i < 10; ++i) {
        burst += "position startpos\ngo infinite\nstop\n";
        burst +=
            "position startpos moves e2e4\ngo infinite\nposition startpos moves d2d4\n"
            "go infinite\nstop\n";
    }
    ASSERT_TRUE(engine.SendRaw(burst));
    const char* const fens[] = {"", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
                                "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1"};
    for (int i = 0; i < 30; ++i) {
        std::string answer;
        ASSERT_TRUE(engine.WaitFor("bestmove", PROMPT_MS, &answer)) << "answer " << i;
        ChessBoard board = BoardAt(fens[i % 3]);
        Move move;
        EXPECT_TRUE(LegalBestMove(board, answer, move)) << "answer " << i << ": " << answer;
    }
    engine.Send("isready");
    std::vector<std::string> before;
    ASSERT_TRUE(engine.WaitFor("readyok", PROMPT_MS, nullptr, &before));
    for (const std::string& line : before) EXPECT_EQ(line.rfind("bestmove", 0), std::string::npos);
    EXPECT_EQ(engine.Finish(), 0);
}

namespace {

// A GUI that is killed closes both ends of its pipes: whatever the "go"
// asked for, the engine finds out at its next line (a progress line comes
// at least once a second) and ends within a few seconds, with either search.
TEST(UciStop, AnEngineWhoseGuiHasGoneEnds) {
    const char* searches[] = {"Modern", "Classic"};
    const char* gos[] = {"go depth 100", "go mate 50", "go infinite",
                         "go wtime 100000000 btime 100000000"};
    for (const char* search : searches) {
        for (const char* go : gos) {
            UciProcess engine;
            ASSERT_TRUE(engine.Started());
            engine.Send(std::string("setoption name Search value ") + search);
            engine.Send("setoption name OwnBook value false");
            engine.Send("position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4");
            engine.Send(go);
            // The search is under way: its first lines have come.
            ASSERT_TRUE(engine.WaitFor("info depth 2", 20000)) << search << " " << go;
            const int status = engine.Abandon(boardtest::Sanitized() ? 30000 : 10000);
            // Ended, and by its output failing (status 1) where nothing else
            // ends the search; an infinite one also ends at the end of its
            // input (status 0) when that comes first.
            if (std::string(go) == "go infinite") {
                EXPECT_GE(status, 0) << search << " " << go;
            } else {
                EXPECT_EQ(status, 1) << search << " " << go;
            }
        }
    }
}

// A search longer than a second writes a progress line at least once a
// second: the counts so far, the time since "go" and the top-level move
// under way; the bestmove still follows the line it comes from.
TEST(UciStop, LongSearchesWriteProgressLines) {
    static const std::regex progress(
        "info nodes ([0-9]+) nps [0-9]+ hashfull [0-9]+ time ([0-9]+)"
        "( currmove [a-h][1-8][a-h][1-8][nbrq]? currmovenumber [1-9][0-9]*)?");
    for (const char* search : {"Modern", "Classic"}) {
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        engine.Send(std::string("setoption name Search value ") + search);
        engine.Send(
            "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
        engine.Send("go depth 100");
        std::vector<std::string> lines;
        unsigned long long lastNodes = 0;
        int seen = 0;
        std::string line;
        while (seen < 2 && engine.ReadLine(line, 30000)) {
            std::smatch match;
            if (!std::regex_match(line, match, progress)) continue;
            ++seen;
            // Asked for a second after "go" at the earliest, a second apart.
            EXPECT_GE(std::stoi(match[2]), 1000 * seen) << search << ": " << line;
            const unsigned long long nodes = std::stoull(match[1]);
            EXPECT_GE(nodes, lastNodes) << line;
            lastNodes = nodes;
            if (std::string(search) == "Classic") {
                EXPECT_TRUE(match[3].matched) << line;
            }
        }
        EXPECT_EQ(seen, 2) << search;
        engine.Send("stop");
        std::string answer;
        std::vector<std::string> before;
        ASSERT_TRUE(engine.WaitFor("bestmove", 20000, &answer, &before));
        EXPECT_EQ(AnswerHeadsLastLine(before, answer), "") << search;
        EXPECT_EQ(engine.Finish(), 0);
    }
}

}  // namespace
