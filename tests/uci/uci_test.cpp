// zarvell-uci driven through a pipe, as a GUI or match tool drives it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// Runs the engine as a separate process, one run for each scenario, and judges it by the lines it
// prints and its exit status. RunUci hands over the complete input at the start and returns a
// Session only after the program has ended, so nothing here can react to output in the middle of a
// run. ParseDivide turns a Session into a Divide where move counts are wanted. Runs share no
// state: a test that needs a certain position sets it in its own input.
const std::string BINARY = std::string(ZARVELL_BINARY_DIR) + "/zarvell-uci";

struct Session {
    std::vector<std::string> lines;
    // Stays -1 when nothing could be started or the command did not exit normally, so a check for
    // 0 fails in those cases too.
    int status = -1;

    // The whole line must match; a trailing space or carriage return makes it a different line.
    bool Has(const std::string& line) const {
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }
    // The lines that begin with the prefix.
    std::vector<std::string> Starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    // Takes the last "Fen: " line and cuts off the 5 characters of the prefix. With no such line
    // the result is empty, which makes a comparison with a real FEN fail instead of reading from
    // an empty vector.
    std::string Fen() const {
        std::vector<std::string> fens = Starting("Fen: ");
        return fens.empty() ? "" : fens.back().substr(5);
    }
};

// Runs the program with the given standard input (and arguments) and
// collects its output lines, standard error included.
Session RunUci(const std::string& input, const std::string& args = "") {
    Session run;
    if (access(BINARY.c_str(), X_OK) != 0) {
        // ADD_FAILURE marks the test failed and goes on; the ASSERT macros return without a value
        // and so cannot be used in a function that returns a Session. The caller gets one with no
        // lines.
        ADD_FAILURE() << BINARY << " is missing: build the zarvell-uci target first";
        return run;
    }
    // mkstemp writes the unique name over the X's, so this has to be a writable array, not a
    // pointer to a literal.
    char path[] = "/tmp/zarvell-uci-input-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) {
        ADD_FAILURE() << "cannot create a temporary file";
        return run;
    }
    // Only the name is needed from here on. The stream below is destroyed at the end of its
    // statement, which flushes the input before the shell opens the file; binary mode keeps
    // carriage returns and a missing last line end as the test wrote them.
    close(fd);
    { std::ofstream(path, std::ios::binary) << input; }
    // The arguments are left unquoted so that the shell splits "go perft 2" into three words.
    // Input comes from a file because popen gives a pipe in one direction only.
    std::string command = "'" + BINARY + "' " + args + " < " + path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot start " << command;
        std::remove(path);
        return run;
    }
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, n);
    // pclose waits for the command to end, so the input file is removed only when nobody reads it
    // any more.
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::remove(path);
    size_t at = 0;
    // Empty lines are kept, since ParseDivide looks for one, but a final line end adds no extra
    // line: "a\n\nb\n" gives "a", "" and "b".
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // Output that stops without a line end still yields its last line.
        if (end == std::string::npos) end = text.size();
        run.lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return run;
}

// "go perft" output: the per-move lines, then an empty line and the total.
struct Divide {
    std::vector<std::pair<std::string, unsigned long long>> moves;
    unsigned long long total = 0;
    // Set only when the empty line and the total follow the moves directly; otherwise total is
    // still 0 and means nothing.
    bool wellFormed = false;
};

Divide ParseDivide(const Session& run) {
    // The moves must begin at the first output line. A message printed before them leaves the list
    // empty and the result not well formed.
    Divide d;
    const std::regex moveLine("([a-h][1-8][a-h][1-8][nbrq]?): ([0-9]+)");
    size_t i = 0;
    std::smatch match;
    while (i < run.lines.size() && std::regex_match(run.lines[i], match, moveLine)) {
        d.moves.emplace_back(match[1], std::stoull(match[2]));
        ++i;
    }
    // Testing i + 1 covers both lines read here, so output cut off after the moves is not read
    // past its end.
    if (i + 1 < run.lines.size() && run.lines[i].empty() &&
        run.lines[i + 1].rfind("Nodes searched: ", 0) == 0) {
        // 16 is the length of "Nodes searched: ".
        d.total = std::stoull(run.lines[i + 1].substr(16));
        d.wellFormed = true;
    }
    return d;
}

}  // namespace

TEST(Uci, Handshake) {
    Session run = RunUci("uci\nisready\nquit\n");
    EXPECT_EQ(run.status, 0);
    // The name, the author, uciok and readyok make at least four lines; option lines may come
    // between.
    ASSERT_GE(run.lines.size(), 4u);
    EXPECT_EQ(run.lines[0], "id name Zarvell");
    EXPECT_EQ(run.lines[1].rfind("id author ", 0), 0u) << run.lines[1];
    EXPECT_TRUE(run.Has("uciok"));
    EXPECT_EQ(run.lines.back(), "readyok");
}

TEST(Uci, PerftCountsAndDivideLines) {
    struct Case {
        const char* position;
        int depth;
        unsigned long long nodes;
        // Moves in the position itself, one divide line each. The fifth position has only 6
        // because White is in check from the bishop on b6.
        size_t rootMoves;
    };
    const Case cases[] = {
        {"startpos", 1, 20, 20},
        {"startpos", 3, 8902, 20},
        {"fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862, 48},
        {"fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238, 14},
        {"fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467, 6},
        {"fen rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379, 44},
    };
    for (const Case& c : cases) {
        Session run = RunUci(std::string("position ") + c.position + "\ngo perft " +
                             std::to_string(c.depth) + "\n");
        Divide d = ParseDivide(run);
        ASSERT_TRUE(d.wellFormed) << c.position;
        EXPECT_EQ(d.total, c.nodes) << c.position;
        EXPECT_EQ(d.moves.size(), c.rootMoves) << c.position;
        // Checks the divide against itself: the total could be right while a line is missing or
        // wrong.
        unsigned long long sum = 0;
        for (const auto& m : d.moves) sum += m.second;
        EXPECT_EQ(sum, d.total) << c.position;
    }
    // The standard divide of the initial position at depth 3.
    Divide d = ParseDivide(RunUci("position startpos\ngo perft 3\n"));
    // Looked up by move, so the order of the lines does not matter. A missing move reads as 0 and
    // fails the comparison.
    std::map<std::string, unsigned long long> divide(d.moves.begin(), d.moves.end());
    EXPECT_EQ(divide["e2e4"], 600u);
    EXPECT_EQ(divide["g1f3"], 440u);
    EXPECT_EQ(divide["a2a3"], 380u);
}

TEST(Uci, PerftInitialPositionDepthFive) {
    Session run = RunUci("position startpos\ngo perft 5\nquit\n");
    EXPECT_TRUE(run.Has("Nodes searched: 4865609"));
}

TEST(Uci, PositionMovesInEveryForm) {
    struct Case {
        const char* command;
        const char* fen;
    };
    // The counters are checked along with the board. From "0 30" with Black to move, b2b1q is a
    // pawn move, so the half-move clock stays 0 and the move number becomes 31; e1d2 then makes it
    // "1 31". After e2e4 the FEN names e3 although no black pawn can capture there.
    const Case cases[] = {
        {"position startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {"position startpos moves e2e4",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6",
         "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"},
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8",
         "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2"},
        {"position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8n",
         "1N2k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {"position fen 4k3/8/8/8/8/8/1p6/4K3 b - - 0 30 moves b2b1q e1d2",
         "4k3/8/8/8/8/8/3K4/1q6 b - - 1 31"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - moves", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"  position   startpos   moves  g1f3\t g8f6 \r",
         "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2"},
    };
    for (const Case& c : cases) {
        Session run = RunUci(std::string(c.command) + "\nd\n");
        EXPECT_EQ(run.Fen(), c.fen) << c.command;
        // A command that is accepted prints no message, odd spacing and an empty move list
        // included.
        EXPECT_TRUE(run.Starting("info string").empty()) << c.command;
    }
}

TEST(Uci, DisplayPrintsTheGivenFenTheDiagramAndTheHash) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
        "8/8/8/5k2/3pP3/8/8/4K3 b - e3 0 41",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P3/2NP1N2/PPP1QPPP/R4RK1 w - - 0 10",
    };
    for (const char* fen : fens) {
        Session run = RunUci(std::string("position fen ") + fen + "\nd\n");
        EXPECT_EQ(run.Fen(), fen);
        EXPECT_EQ(run.Starting("Hash: ").size(), 1u);
    }
    Session run = RunUci("d\n");
    EXPECT_TRUE(run.Has(" | r | n | b | q | k | b | n | r | 8")) << run.lines[1];
    EXPECT_TRUE(run.Has(" |   |   |   |   |   |   |   |   | 5"));
    EXPECT_TRUE(run.Has(" | R | N | B | Q | K | B | N | R | 1"));
    EXPECT_TRUE(run.Has("   a   b   c   d   e   f   g   h"));
    std::vector<std::string> hash = run.Starting("Hash: ");
    ASSERT_EQ(hash.size(), 1u);
    EXPECT_TRUE(std::regex_match(hash[0], std::regex("Hash: [0-9A-F]{8}"))) << hash[0];
}

TEST(Uci, BadMovesAndBadFenChangeNothing) {
    struct Case {
        const char* command;
        const char* message;
    };
    // Malformed means the text cannot be a move, such as rank 9 or the promotion letter x; illegal
    // means it reads as a move but cannot be played here. b7b8 without a piece letter is therefore
    // illegal, not malformed.
    const Case cases[] = {
        {"position startpos moves d2d4 e2e5 g1f3", "info string illegal move e2e5"},
        {"position startpos moves d2d4 d7d5 e2e", "info string malformed move e2e"},
        {"position startpos moves e9e4", "info string malformed move e9e4"},
        {"position startpos moves e7e5", "info string illegal move e7e5"},
        {"position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8",
         "info string illegal move b7b8"},
        {"position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8x",
         "info string malformed move b7b8x"},
        {"position startpos moves e1g1", "info string illegal move e1g1"},
        {"position fen 8/8/8 w - - 0 1", "info string Invalid FEN: the board has 3 ranks, not 8"},
        {"position fen 4k3/8/8/8/8/8/8/4K2r b - - 0 1",
         "info string Invalid FEN: White is in check but it is Black's move"},
        {"position fen",
         "info string Invalid FEN: 0 fields; expected board, side, castling, "
         "en passant and optionally the two move counters"},
        {"position", "info string position needs startpos or fen, not nothing"},
        {"position middlegame", "info string position needs startpos or fen, not middlegame"},
        {"position startpos e2e4", "info string position: expected moves, not e2e4"},
    };
    const std::string before = "position startpos moves e2e4 e7e5\n";
    // Differs from the initial position, so a reset would show. It also shows a partly played
    // list: d2d4 is legal before the bad e2e5, yet must not remain on the board.
    const std::string kept = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2";
    for (const Case& c : cases) {
        Session run = RunUci(before + c.command + "\nd\n");
        EXPECT_TRUE(run.Has(c.message))
            << c.command << " gave: " << (run.lines.empty() ? "" : run.lines[0]);
        // One message for each command: the moves behind the first bad one are not reported.
        EXPECT_EQ(run.Starting("info string").size(), 1u) << c.command;
        EXPECT_EQ(run.Fen(), kept) << c.command;
    }
}

TEST(Uci, UnknownCommandsAndBadPerftDepthsGetOneLine) {
    Session run = RunUci(
        "hello world\n\n   \ngo perft 0\ngo perft x\ngo perft\ngo perft 99\n"
        "go perft -3\nisready\n");
    EXPECT_EQ(run.status, 0);
    // Nine input lines give seven answers, as the empty line and the one of spaces are passed over
    // in silence.
    ASSERT_EQ(run.lines.size(), 7u);
    EXPECT_EQ(run.lines[0], "info string unknown command hello");
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(run.lines[i].rfind("info string go perft needs a depth", 0), 0u) << i;
    EXPECT_EQ(run.lines[6], "readyok");
}

TEST(Uci, QuitAndEndOfInputEndTheProgram) {
    Session quit = RunUci("isready\nquit\nisready\n");
    EXPECT_EQ(quit.status, 0);
    // The second isready stands behind quit and must go unanswered.
    EXPECT_EQ(quit.Starting("readyok").size(), 1u);
    Session eof = RunUci("isready");  // no line end, no quit
    EXPECT_EQ(eof.status, 0);
    EXPECT_TRUE(eof.Has("readyok"));
    Session empty = RunUci("");
    EXPECT_EQ(empty.status, 0);
    EXPECT_TRUE(empty.lines.empty());
}

TEST(Uci, NewGameResetsThePosition) {
    Session run = RunUci("position startpos moves e2e4\nucinewgame\nd\n");
    EXPECT_EQ(run.Fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

TEST(Uci, LongGamesAndLongLines) {
    // 4000 plies of knight moves, beyond the 1500 the history stores.
    std::string moves;
    // Each round is four plies and returns to the initial position. A thousand rounds give a
    // half-move clock of 4000 and move number 1 + 2000 = 2001.
    for (int i = 0; i < 1000; ++i) moves += " g1f3 g8f6 f3g1 f6g8";
    Session run = RunUci("position startpos moves" + moves + "\nd\ngo perft 2\n");
    EXPECT_EQ(run.Fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 4000 2001");
    // 20 moves with 20 replies each: the board still generates moves correctly after the long
    // game.
    EXPECT_TRUE(run.Has("Nodes searched: 400"));

    // A line of a million bytes is read whole and refused cleanly.
    Session junk = RunUci("position fen " + std::string(1000000, 'x') + "\nisready\n");
    EXPECT_TRUE(junk.Has("info string FEN too long"));
    EXPECT_TRUE(junk.Has("readyok"));
}

TEST(Uci, CommandLineWordsRunAsOneCommand) {
    // The input holds a command that would answer if it were read, which the last check relies on.
    Session run = RunUci("isready\n", "go perft 2");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.Has("Nodes searched: 400"));
    EXPECT_FALSE(run.Has("readyok"));  // standard input is not read then
}
