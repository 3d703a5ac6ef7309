// What the engine tells the GUI: the uci handshake with its options, the
// info lines of a search, scores for the side to move, the opening library
// and the learning tree as options, bench and eval.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "computer/modern/ucimodern.h"
#include "computer/ucisearch.h"
#include "tests/uci/uciprocess.h"
#include "tests/ui/tempdir.h"

namespace {

const int BOUND_MS = 20000;

struct InfoLine {
    int depth = 0, selDepth = 0;
    std::string score;  // "cp N" or "mate N"
    unsigned long long nodes = 0, nps = 0;
    int hashFull = 0;
    int time = 0;
    std::vector<std::string> pv;
};

bool ParseInfo(const std::string& line, InfoLine& info) {
    static const std::regex format(
        "info depth ([0-9]+) seldepth ([0-9]+) score ((?:cp|mate) -?[0-9]+) nodes ([0-9]+) "
        "nps ([0-9]+) hashfull ([0-9]+) time ([0-9]+) "
        "pv ((?:[a-h][1-8][a-h][1-8][nbrq]?)(?: [a-h][1-8][a-h][1-8][nbrq]?)*)");
    std::smatch m;
    if (!std::regex_match(line, m, format)) return false;
    info.depth = std::stoi(m[1]);
    info.selDepth = std::stoi(m[2]);
    info.score = m[3];
    info.nodes = std::stoull(m[4]);
    info.nps = std::stoull(m[5]);
    info.hashFull = std::stoi(m[6]);
    info.time = std::stoi(m[7]);
    std::string pv = m[8];
    for (size_t at = 0; at < pv.size();) {
        size_t end = pv.find(' ', at);
        if (end == std::string::npos) end = pv.size();
        info.pv.push_back(pv.substr(at, end - at));
        at = end + 1;
    }
    return true;
}

// Runs one search and returns its iteration lines, checked for form and
// order; the bestmove line goes to answer.
std::vector<InfoLine> Search(const std::string& fen, const std::string& go, std::string& answer) {
    std::vector<InfoLine> infos;
    UciProcess engine;
    if (!engine.Started()) {
        ADD_FAILURE() << "no engine";
        return infos;
    }
    engine.Send("position fen " + fen);
    engine.Send(go);
    std::vector<std::string> before;
    if (!engine.WaitFor("bestmove", BOUND_MS, &answer, &before)) {
        ADD_FAILURE() << fen << ": no bestmove";
        return infos;
    }
    EXPECT_EQ(engine.Finish(), 0);
    for (size_t i = 0; i < before.size(); ++i) {
        // A search of more than a second (a slow build's) also writes
        // progress lines and the top-level moves it takes up between its
        // iterations.
        if (before[i].rfind("info nodes ", 0) == 0 || before[i].rfind("info currmove ", 0) == 0)
            continue;
        InfoLine info;
        EXPECT_TRUE(ParseInfo(before[i], info)) << before[i];
        infos.push_back(info);
    }
    return infos;
}

// The line is legal move after move from the position.
bool LegalLine(const std::string& fen, const std::vector<std::string>& pv) {
    ChessBoard board;
    if (!board.SetupFromFen(fen.c_str()).ok) return false;
    for (const std::string& text : pv) {
        Move move;
        if (ParseUciMove(board, text.c_str(), move) != UciMoveStatus::OK) return false;
        UnmoveInfo info;
        board.MakeMoveForSide(move, info, true, true);
    }
    return true;
}

// The Threads option goes up to the machine's cores, 256 at most.
int MostThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores < 1 ? 1 : (cores < 256 ? int(cores) : 256);
}

}  // namespace

TEST(UciInfo, HandshakeOffersTheOptions) {
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    engine.Send("uci");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.WaitFor("uciok", BOUND_MS, nullptr, &lines));
    const std::vector<std::string> expected = {
        "id name Zarvell",
        "id author the Zarvell developers",
        "option name Hash type spin default 16 min 1 max 4096",
        "option name Clear Hash type button",
        "option name Threads type spin default 1 min 1 max " + std::to_string(MostThreads()),
        "option name OwnBook type check default true",
        "option name Learning type check default false",
        "option name Move Overhead type spin default 30 min 0 max 5000",
        "option name Search type combo default Modern var Modern var Classic",
        std::string("option name Evaluation type combo default ") +
            (modern::MODERN_EVALUATION_DEFAULT ? "Modern" : "Classic") + " var Modern var Classic",
        "option name MultiPV type spin default 1 min 1 max 64",
        "option name Ponder type check default false",
        "option name UCI_LimitStrength type check default false",
        "option name UCI_Elo type spin default 1500 min 800 max 2400",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(engine.Finish(), 0);
}

// One line per completed iteration, depth 1 (the first iteration) up to the
// depth asked for; counts that only grow; a legal line that starts with the
// move of that iteration; the last iteration's move is the answer.
TEST(UciInfo, IterationLinesAreWellFormed) {
    struct Case {
        const char* fen;
        int depth;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5},
        {"rnbqkb1r/ppp2ppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR b KQkq - 3 4", 4},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6},
    };
    for (const Case& c : cases) {
        const char* fen = c.fen;
        std::string answer;
        std::vector<InfoLine> infos = Search(fen, "go depth " + std::to_string(c.depth), answer);
        ASSERT_EQ(infos.size(), size_t(c.depth)) << fen;
        for (size_t i = 0; i < infos.size(); ++i) {
            EXPECT_EQ(infos[i].depth, int(i) + 1) << fen;
            EXPECT_GE(infos[i].selDepth, infos[i].depth) << fen;
            EXPECT_LE(infos[i].hashFull, 1000) << fen;
            EXPECT_TRUE(LegalLine(fen, infos[i].pv)) << fen << " depth " << infos[i].depth;
            if (i > 0) {
                EXPECT_GE(infos[i].nodes, infos[i - 1].nodes);
                EXPECT_GE(infos[i].time, infos[i - 1].time);
            }
            if (infos[i].time > 0) {
                EXPECT_EQ(infos[i].nps, infos[i].nodes * 1000 / infos[i].time);
            }
        }
        ASSERT_GE(infos.back().pv.size(), 2u) << fen;
        // The answer, and the reply its line expects.
        EXPECT_EQ(answer, "bestmove " + infos.back().pv[0] + " ponder " + infos.back().pv[1])
            << fen;
    }
}

// Scores are the side to move's: mirrored positions give the same score;
// mates in moves, negative for the side being mated.
TEST(UciInfo, ScoresAreFromTheSideToMove) {
    struct Case {
        const char* fen;
        const char* go;
        const char* score;  // of the last iteration
        const char* move;   // the answer, when only one move does it
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go depth 3", "mate 1", "d1d8"},
        {"3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "go depth 3", "mate 1", "d8d1"},
        {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", "go depth 4", "mate 2", nullptr},
        {"1r4k1/r7/8/8/8/8/8/7K b - - 0 1", "go depth 4", "mate 2", nullptr},
        {"k7/3p4/1K6/8/8/8/8/7R b - - 0 1", "go depth 3", "mate -1", nullptr},
        {"7r/8/8/8/8/1k6/3P4/K7 w - - 0 1", "go depth 3", "mate -1", nullptr},
    };
    for (const Case& c : cases) {
        std::string answer;
        std::vector<InfoLine> infos = Search(c.fen, c.go, answer);
        ASSERT_FALSE(infos.empty()) << c.fen;
        EXPECT_EQ(infos.back().score, c.score) << c.fen;
        if (c.move != nullptr) {
            EXPECT_EQ(BestMoveWord(answer), c.move);
        }
    }

    // A queen up, for either side to move: the same positive score.
    std::string white, black;
    std::vector<InfoLine> w = Search("4k3/8/8/8/8/8/Q7/4K3 w - - 0 1", "go depth 3", white);
    std::vector<InfoLine> b = Search("4k3/q7/8/8/8/8/8/4K3 b - - 0 1", "go depth 3", black);
    ASSERT_FALSE(w.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(w.back().score, b.back().score);
    ASSERT_EQ(w.back().score.rfind("cp ", 0), 0u);
    EXPECT_GT(std::stoi(w.back().score.substr(3)), 500);
}

// The library answers games from the initial position at once, unless it
// is switched off; a FEN of the same position never uses it.
TEST(UciInfo, OwnBookPlaysFromTheInitialPositionOnly) {
    struct Case {
        const char* commands;
        bool fromBook;
    };
    const Case cases[] = {
        {"position startpos\ngo movetime 2000\n", true},
        {"position startpos moves e2e4 e7e5\ngo wtime 60000 btime 60000\n", true},
        {"setoption name OwnBook value false\nposition startpos\ngo movetime 300\n", false},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
         "go movetime 300\n",
         false},
        {"position startpos\ngo depth 2\n", false},
    };
    for (const Case& c : cases) {
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        engine.SendRaw(c.commands);
        std::string answer;
        std::vector<std::string> before;
        ASSERT_TRUE(engine.WaitFor("bestmove", BOUND_MS, &answer, &before)) << c.commands;
        bool book = !before.empty() && before[0] == "info string opening";
        EXPECT_EQ(book, c.fromBook) << c.commands;
        bool searched = false;
        for (const std::string& line : before)
            searched |= line.rfind("info depth ", 0) == 0 && line.rfind("info depth 0 ", 0) != 0;
        EXPECT_EQ(searched, !c.fromBook) << c.commands;
        // A library move too comes with a line of its own: depth 0, the
        // move, and the position's evaluation as its score.
        ASSERT_FALSE(before.empty());
        InfoLine last;
        ASSERT_TRUE(ParseInfo(before.back(), last)) << before.back();
        EXPECT_EQ(BestMoveWord(answer), last.pv[0]) << c.commands;
        EXPECT_EQ(PonderWord(answer), last.pv.size() > 1 ? last.pv[1] : "") << c.commands;
        if (c.fromBook) {
            EXPECT_EQ(last.depth, 0);
            EXPECT_EQ(last.pv.size(), 1u);
        }
        EXPECT_EQ(engine.Finish(), 0);
    }
}

// Learning is off unless asked for: no tree file appears in the engine's
// folder; switched on, a timed search extends it.
TEST(UciInfo, LearningWritesTheTreeOnlyWhenAsked) {
    for (bool learning : {false, true}) {
        TempDir dir;
        UciProcess engine(dir.path);
        ASSERT_TRUE(engine.Started());
        engine.Send("setoption name Search value Classic");
        if (learning) engine.Send("setoption name Learning value true");
        engine.Send("position startpos moves a2a3 h7h6");  // out of the library
        engine.Send("go movetime 200");
        ASSERT_TRUE(engine.WaitFor("bestmove", BOUND_MS));
        engine.Send("quit");
        EXPECT_EQ(engine.Finish(), 0);
        std::error_code ignored;
        std::string tree = dir.File("zarvell.tre");
        EXPECT_EQ(std::filesystem::exists(tree, ignored), learning);
        if (learning) {
            EXPECT_GT(std::filesystem::file_size(tree, ignored), 0u);
        }
    }
}

// A tree that cannot be written (here one that lives on /dev/full, where
// every write fails as on a full disk) is said once on standard error, and
// the engine plays on without learning: every "go" gets its bestmove.
TEST(UciInfo, ATreeThatCannotBeWrittenIsSaidOnceAndPlayGoesOn) {
    TempDir dir;
    ASSERT_EQ(symlink("/dev/full", dir.File("zarvell.tre").c_str()), 0);
    const std::string script =
        "setoption name Search value Classic\nsetoption name Learning value true\n"
        "position startpos moves a2a3 h7h6\n"
        "go movetime 100\nposition startpos moves a2a3 h7h6 h2h3\ngo movetime 100\n"
        "position startpos moves a2a4 h7h5\ngo movetime 100\n";
    const std::string command = "cd '" + dir.path + "' && printf '" + script + "' | '" +
                                UciBinary() + "' >uci.out 2>uci.err";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream outFile(dir.File("uci.out")), errFile(dir.File("uci.err"));
    const std::string out((std::istreambuf_iterator<char>(outFile)), {});
    const std::string err((std::istreambuf_iterator<char>(errFile)), {});
    size_t answers = 0;
    for (size_t at = out.find("bestmove "); at != std::string::npos;
         at = out.find("bestmove ", at + 1))
        ++answers;
    EXPECT_EQ(answers, 3u) << out;
    const std::string said =
        "cannot be written (No space left on device); nothing more is "
        "learned in this run.";
    EXPECT_NE(err.find(said), std::string::npos) << err;
    EXPECT_EQ(err.find(said), err.rfind(said)) << err;
}

// A bigger table and a cleared one change nothing of what is legal; the
// search goes on after each.
TEST(UciInfo, HashOptionsKeepTheEngineWorking) {
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    const char* settings[] = {"setoption name Hash value 64", "setoption name Clear Hash",
                              "setoption name hash value 1", "ucinewgame"};
    for (const char* setting : settings) {
        engine.Send(setting);
        engine.Send("position startpos moves d2d4 d7d5");
        engine.Send("go depth 4");
        std::string answer;
        std::vector<std::string> before;
        ASSERT_TRUE(engine.WaitFor("bestmove", BOUND_MS, &answer, &before)) << setting;
        for (const std::string& line : before)
            EXPECT_EQ(line.rfind("info string", 0), std::string::npos) << setting << ": " << line;
        ChessBoard board;
        ASSERT_TRUE(
            board.SetupFromFen("rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq d6 0 2").ok);
        Move move;
        EXPECT_TRUE(LegalBestMove(board, answer, move)) << answer;
    }
    EXPECT_EQ(engine.Finish(), 0);
}

// The engine starts with a 16 MB table, as GUIs expect, and Hash 1 is the
// smallest: the same search fills about a tenth as much of the default
// table (hashfull samples the same first slots of both), and Hash 16 is the
// default exactly. Each search has a table of its own; the modern one needs
// a deeper search to fill as much.
TEST(UciInfo, DefaultTableIsSixteenMegabytes) {
    struct Case {
        const char* search;
        int depth;
    };
    for (const Case& c : {Case{"Classic", 5}, Case{"Modern", 11}}) {
        auto hashFull = [&c](const char* setting) {
            std::string answer;
            std::vector<InfoLine> infos =
                Search("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
                       std::string("setoption name Search value ") + c.search + "\n" + setting +
                           "go depth " + std::to_string(c.depth),
                       answer);
            return infos.empty() ? -1 : infos.back().hashFull;
        };
        const int console = hashFull("setoption name Hash value 1\n");
        const int standard = hashFull("");
        EXPECT_GE(console, 30) << c.search;
        EXPECT_GE(standard, 0) << c.search;
        EXPECT_LT(3 * standard, console)
            << c.search << ": " << standard << " per mille, Hash 1 " << console;
        EXPECT_EQ(hashFull("setoption name Hash value 16\n"), standard) << c.search;
    }
}

// The bench is the bench of the search selected (each signature is kept
// with the search's tests), whatever size Hash gives the table.
TEST(UciInfo, BenchIsTheSearchBenchWhateverTheHash) {
    struct Case {
        const char* setting;  // selects the search ("" the default, the modern one)
        BenchResult expected;
    };
    const Case cases[] = {
        {"setoption name Search value Classic", RunBench(3)},
        {"", modern::RunModernBench(3)},
        {"setoption name Search value Modern", modern::RunModernBench(3)},
    };
    for (const Case& c : cases) {
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        if (*c.setting) engine.Send(c.setting);
        engine.Send("setoption name Hash value 32");
        engine.Send("bench 3");
        std::vector<std::string> before;
        std::string total;
        ASSERT_TRUE(engine.WaitFor("Nodes searched", BOUND_MS, &total, &before));
        EXPECT_EQ(total, "Nodes searched  : " + std::to_string(c.expected.total)) << c.setting;
        ASSERT_EQ(before.size(), size_t(BENCH_POSITIONS + 1));
        for (int i = 0; i < BENCH_POSITIONS; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "Position %2d: %u", i + 1, c.expected.visited[i]);
            EXPECT_EQ(before[i], line) << c.setting;
        }
        std::string nps;
        EXPECT_TRUE(engine.WaitFor("Nodes/second    : ", BOUND_MS, &nps));
        // The table is the size asked for again: the engine still plays.
        engine.Send("position startpos moves e2e4");
        engine.Send("go depth 3");
        EXPECT_TRUE(engine.WaitFor("bestmove", BOUND_MS));
        EXPECT_EQ(engine.Finish(), 0);
    }
}

TEST(UciInfo, EvalPrintsTheBreakdown) {
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    engine.Send("position fen 4k3/8/8/8/8/8/Q7/4K3 w - - 0 1");
    engine.Send("eval");
    engine.Send("isready");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.WaitFor("readyok", BOUND_MS, nullptr, &lines));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Evaluation, White to move (+ is good for White):");
    bool material = false;
    for (const std::string& line : lines)
        material |= line.find("material balance") != std::string::npos;
    EXPECT_TRUE(material);
    EXPECT_EQ(engine.Finish(), 0);
}
