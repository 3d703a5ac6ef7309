// What a GUI's analysis board and its game clock ask of the engine beyond a
// search: several lines (MultiPV), a root restricted to some moves
// (searchmoves), thinking in the opponent's time (go ponder, ponderhit),
// signs of life in a long search (currmove and the counts), and weaker
// play (UCI_LimitStrength, UCI_Elo).
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "search/modern/strength.h"
#include "tests/board/board_testutil.h"
#include "tests/uci/uciprocess.h"

namespace {

// Bounds for answers that should come soon: generous, so that a loaded or
// sanitized machine does not fail them; they check that an answer comes at
// all.
const int PROMPT_MS = boardtest::Sanitized() ? 20000 : 5000;
const int SEARCH_BOUND_MS = 60000;

const std::regex RANKED(
    "info depth ([0-9]+) seldepth [0-9]+ multipv ([0-9]+) score (?:cp|mate) -?[0-9]+ nodes "
    "[0-9]+ nps [0-9]+ hashfull [0-9]+ time [0-9]+ pv ([a-h][1-8][a-h][1-8][nbrq]?)( .*)?");

// Every line the engine wrote up to the bestmove of a search.
struct Answer {
    std::vector<std::string> before;
    std::string bestmove;
};

Answer SearchWith(UciProcess& engine, const std::vector<std::string>& commands) {
    for (const std::string& c : commands) engine.Send(c);
    Answer a;
    EXPECT_TRUE(engine.WaitFor("bestmove", SEARCH_BOUND_MS, &a.bestmove, &a.before));
    return a;
}

bool Contains(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

// The answer and the reply it expects are legal one after the other.
void ExpectLegalPonder(const std::string& fen, const std::string& bestmove) {
    ChessBoard board;
    if (!fen.empty()) {
        ASSERT_TRUE(board.SetupFromFen(fen.c_str()).ok);
    }
    Move m;
    ASSERT_TRUE(LegalBestMove(board, bestmove, m)) << bestmove;
    const std::string reply = PonderWord(bestmove);
    if (reply.empty()) return;
    UnmoveInfo info;
    board.MakeMoveForSide(m, info, true, true);
    Move r;
    EXPECT_EQ(ParseUciMove(board, reply.c_str(), r), UciMoveStatus::OK) << bestmove;
}

}  // namespace

// MultiPV 3: each iteration shows lines 1 to 3, each headed by a different
// move; the answer's own line comes last and heads the bestmove.
TEST(UciAnalysis, MultiPvShowsRankedLines) {
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    const Answer a =
        SearchWith(engine, {"setoption name MultiPV value 3", "position startpos", "go depth 6"});
    std::vector<std::set<std::string>> heads(7);
    std::vector<int> lastRank(7, 0);
    for (const std::string& line : a.before) {
        std::smatch m;
        if (!std::regex_match(line, m, RANKED)) continue;
        const int depth = std::stoi(m[1]);
        const int rank = std::stoi(m[2]);
        ASSERT_LE(depth, 6);
        EXPECT_EQ(rank, lastRank[depth] + 1) << line;
        lastRank[depth] = rank;
        EXPECT_TRUE(heads[depth].insert(m[3]).second) << "two lines with one move: " << line;
    }
    for (int depth = 1; depth <= 6; ++depth) EXPECT_EQ(lastRank[depth], 3) << "depth " << depth;
    EXPECT_EQ(AnswerHeadsLastLine(a.before, a.bestmove), "");
    ExpectLegalPonder("", a.bestmove);
    EXPECT_EQ(engine.Finish(), 0);
}

// searchmoves: the answer is one of the moves given, even where a better one
// is left out; moves that are not legal are said and left out.
TEST(UciAnalysis, SearchMovesPlaysOneOfThem) {
    struct Case {
        const char* fen;  // "" for the initial position
        const char* go;
        std::set<std::string> allowed;
        const char* says;  // an info line it must bring, or nullptr
    };
    const Case cases[] = {
        {"", "go searchmoves e2e4 d2d4 depth 6", {"e2e4", "d2d4"}, nullptr},
        {"", "go depth 3 searchmoves a2a3", {"a2a3"}, nullptr},
        // The queen for nothing is not among them.
        {"4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1",
         "go searchmoves e1f1 e1e2 movetime 300",
         {"e1f1", "e1e2"},
         nullptr},
        {"",
         "go searchmoves e2e5 g1f3 depth 4",
         {"g1f3"},
         "info string go: searchmoves e2e5 is not a legal move here; left out"},
    };
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        const std::string fen = c.fen;
        const Answer a =
            SearchWith(engine, {fen.empty() ? "position startpos" : "position fen " + fen, c.go});
        EXPECT_TRUE(c.allowed.count(BestMoveWord(a.bestmove))) << a.bestmove;
        if (c.says) {
            EXPECT_TRUE(Contains(a.before, c.says));
        }
    }
    EXPECT_EQ(engine.Finish(), 0);
}

// The classic search shows one line at full strength, and says so.
TEST(UciAnalysis, ClassicSearchRefusesWhatItLacks) {
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    const Answer a =
        SearchWith(engine, {"setoption name Search value Classic", "setoption name MultiPV value 3",
                            "setoption name UCI_LimitStrength value true", "position startpos",
                            "go depth 3 searchmoves e2e4"});
    EXPECT_TRUE(Contains(a.before, "info string MultiPV needs Search Modern"));
    EXPECT_TRUE(Contains(a.before, "info string UCI_LimitStrength needs Search Modern"));
    EXPECT_TRUE(Contains(a.before, "info string go: searchmoves needs Search Modern"));
    for (const std::string& line : a.before) EXPECT_EQ(line.find(" multipv "), std::string::npos);
    EXPECT_EQ(engine.Finish(), 0);
}

// A ponder search never answers by itself, however short the clock it was
// given; ponderhit turns it into that timed search, which has already used
// its time and answers soon; stop answers at once. A ponderhit that comes
// right behind its go (still queued) counts too.
TEST(UciPonder, AnswersOnlyAfterPonderHitOrStop) {
    struct Case {
        const char* search;  // "Modern" or "Classic"
        const char* end;     // "ponderhit" or "stop"
    };
    const Case cases[] = {
        {"Modern", "ponderhit"}, {"Modern", "stop"}, {"Classic", "ponderhit"}, {"Classic", "stop"}};
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.search) + " " + c.end);
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        engine.Send(std::string("setoption name Search value ") + c.search);
        engine.Send("setoption name Ponder value true");
        engine.Send(std::string("position fen ") + fen);
        engine.Send("go ponder wtime 1000 btime 1000 winc 0 binc 0");
        // Far longer than a second's clock lets a move take.
        std::string line;
        std::vector<std::string> before;
        EXPECT_FALSE(engine.WaitFor("bestmove", 1500, &line, &before)) << "answered: " << line;
        engine.Send(c.end);
        ASSERT_TRUE(engine.WaitFor("bestmove", PROMPT_MS, &line, &before));
        ExpectLegalPonder(fen, line);
        EXPECT_EQ(AnswerHeadsLastLine(before, line), "");
        // Queued: the ponderhit comes before the search has started.
        engine.Send(std::string("position fen ") + fen + "\ngo ponder wtime 1000 btime 1000\n" +
                    c.end);
        ASSERT_TRUE(engine.WaitFor("bestmove", PROMPT_MS, &line));
        ExpectLegalPonder(fen, line);
        EXPECT_EQ(engine.Finish(), 0);
    }
}

// After an early ponderhit the modern search goes on as the timed search of
// its clock: a minute's clock is worth more than a moment's thought, so the
// answer does not come at once (at any speed: the search never answers
// before most of its aim has passed), and it comes by the clock.
TEST(UciPonder, PonderHitGoesOnByTheClock) {
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    engine.Send(std::string("position fen ") + fen);
    engine.Send("go ponder wtime 60000 btime 60000");
    std::string line;
    EXPECT_FALSE(engine.WaitFor("bestmove", 200, &line)) << line;
    engine.Send("ponderhit");
    EXPECT_FALSE(engine.WaitFor("bestmove", 500, &line)) << "answered at once: " << line;
    ASSERT_TRUE(engine.WaitFor("bestmove", SEARCH_BOUND_MS, &line));
    ExpectLegalPonder(fen, line);
    EXPECT_EQ(engine.Finish(), 0);
}

// After the first second of a search the engine says which root move it is
// searching as it takes each up ("info currmove M currmovenumber K"), as
// its progress line each second does too.
TEST(UciProgress, CurrentMoveAfterTheFirstSecond) {
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    engine.Send("position startpos");
    const auto start = UciProcess::Clock::now();
    engine.Send("go infinite");
    static const std::regex progress(
        "info (?:nodes [0-9]+ nps [0-9]+ hashfull [0-9]+ time ([0-9]+) ?)?"
        "(?:currmove ([a-h][1-8][a-h][1-8]) currmovenumber ([0-9]+))?");
    std::set<std::string> legal;
    {
        ChessBoard board;
        MoveList list;
        board.GenMoves(list, nullptr);
        for (int i = 0; i < list.count; ++i) {
            char text[UCI_MOVE_SIZE];
            WriteUciMove(list.m[i], true, text);
            legal.insert(text);
        }
    }
    std::set<int> numbers;
    std::string line;
    while (numbers.size() < 3 && engine.ReadLine(line, SEARCH_BOUND_MS)) {
        std::smatch m;
        if (!std::regex_match(line, m, progress)) {
            EXPECT_EQ(line.rfind("info depth ", 0), 0u) << line;
            continue;
        }
        if (!m[2].matched) continue;
        if (numbers.empty()) {
            EXPECT_GE(MillisecondsSince(start), 1000) << "before the first second: " << line;
        }
        if (m[1].matched) {
            EXPECT_GE(std::stoi(m[1]), 1000) << line;
        }
        EXPECT_TRUE(legal.count(m[2])) << line;
        const int number = std::stoi(m[3]);
        EXPECT_GE(number, 1);
        EXPECT_LE(number, 20);
        numbers.insert(number);
    }
    EXPECT_GE(numbers.size(), 3u) << "each move as it is taken up";
    engine.Send("stop");
    EXPECT_TRUE(engine.WaitFor("bestmove", PROMPT_MS, &line));
    EXPECT_EQ(engine.Finish(), 0);
}

// A weaker player's search stays within its nodes, whatever time it has; a
// rating out of range is refused.
TEST(UciStrength, WeakPlayerThinksLess) {
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    engine.Send("setoption name UCI_Elo value 500");
    std::string line;
    ASSERT_TRUE(engine.WaitFor("info string option UCI_Elo is 800 to 2400", PROMPT_MS, &line));
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    const Answer a = SearchWith(
        engine, {"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 800",
                 std::string("position fen ") + fen, "go wtime 600000 btime 600000"});
    ExpectLegalPonder(fen, a.bestmove);
    EXPECT_EQ(AnswerHeadsLastLine(a.before, a.bestmove), "");
    static const std::regex nodes(".* nodes ([0-9]+) .*");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(a.before.back(), m, nodes));
    const uint64_t limit = modern::StrengthFor(800).nodes;
    EXPECT_LE(std::stoull(m[1]), limit + limit / 10) << a.before.back();
    EXPECT_EQ(engine.Finish(), 0);
}
