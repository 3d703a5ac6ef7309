// Whole games through the protocol, as a match tool plays them: the position
// with every move so far, then "go", then the move the engine answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "tests/board/board_testutil.h"
#include "tests/uci/uciprocess.h"

namespace {

const int ANSWER_BOUND_MS = 20000;  // far beyond any search asked for here

struct GameRecord {
    int plies = 0;
    bool over = false;  // mate, stalemate or a definite draw on the board
    std::string failure;
};

// The time the engine took for a move by its own reckoning: the "time" of
// its last info line, counted from the arrival of "go"; -1 when there is
// none. The test's own clock would add the delays of the pipe and of the
// test itself, which are not the engine's.
long long EngineTime(const std::vector<std::string>& before) {
    static const std::regex timed("info .*nodes [0-9]+ nps [0-9]+ .*time ([0-9]+) .*");
    std::smatch match;
    for (auto line = before.rbegin(); line != before.rend(); ++line)
        if (std::regex_match(*line, match, timed)) return std::stoll(match[1]);
    return -1;
}

// The game is over on the board: no legal move, or a draw by rule.
bool GameOver(ChessBoard& board) {
    MoveList legal;
    if (board.GenMoves(legal, nullptr) == 0) return true;
    int repeats = 0;
    return board.IsDefiniteDraw(boardtest::Scratch(), &repeats);
}

// Plays up to maxPlies; goFor gives the "go" line of each move from the
// clocks (remaining milliseconds of both sides, updated by the test as a GUI
// would: the time from "go" to "bestmove" is taken off, the increment added).
template <typename GoFor>
GameRecord PlayGame(UciProcess& engine, int maxPlies, long long startMs, long long incMs,
                    GoFor goFor) {
    GameRecord record;
    ChessBoard board;
    std::string moves;
    long long clock[2] = {startMs, startMs};
    long long cpuClock[2] = {startMs, startMs};  // the same, counted in processor time
    engine.Send("uci");
    engine.Send("ucinewgame");
    engine.Send("isready");
    if (!engine.WaitFor("readyok", ANSWER_BOUND_MS)) {
        record.failure = "no readyok";
        return record;
    }
    for (record.plies = 0; record.plies < maxPlies; ++record.plies) {
        if (GameOver(board)) {
            record.over = true;
            break;
        }
        int side = board.WhiteToMove() ? 0 : 1;
        engine.Send("position startpos" + (moves.empty() ? "" : " moves" + moves));
        LoadWatch load;
        const long long cpuBefore = engine.CpuMs();
        UciProcess::Clock::time_point sent = UciProcess::Clock::now();
        engine.Send(goFor(clock[0], clock[1], incMs));
        std::string answer;
        std::vector<std::string> before;
        if (!engine.WaitFor("bestmove", ANSWER_BOUND_MS, &answer, &before)) {
            record.failure = "no bestmove at ply " + std::to_string(record.plies);
            return record;
        }
        long long spent = EngineTime(before);
        if (spent < 0) spent = MillisecondsSince(sent);
        clock[side] -= spent;
        cpuClock[side] -= engine.CpuMs() - cpuBefore;
        // The engine stops in time by its own clock; writing its answer may
        // wait for a core on a busy machine, which a margin that grows with
        // the load allows for. Beyond it, the game is lost only when the
        // engine also computed for longer than its clock held: time spent
        // waiting for a core is the machine's, not the engine's.
        const int late = load.MarginMs(boardtest::Sanitized() ? 40 : 15);
        if (startMs > 0 && clock[side] < -late &&
            (cpuBefore < 0 || cpuClock[side] < -UciProcess::CpuGrainMs())) {
            record.failure = "lost on time at ply " + std::to_string(record.plies);
            return record;
        }
        clock[side] += incMs;
        cpuClock[side] += incMs;
        for (const std::string& line : before) {
            if (line.rfind("info ", 0) != 0) {
                record.failure = "not an info line between go and bestmove: " + line;
                return record;
            }
        }
        Move move;
        if (!LegalBestMove(board, answer, move)) {
            record.failure = answer + " is not legal at ply " + std::to_string(record.plies);
            return record;
        }
        UnmoveInfo info;
        board.MakeMoveForSide(move, info, true, true);
        moves += " " + answer.substr(9, answer.find(' ', 9) - 9);
    }
    return record;
}

}  // namespace

TEST(UciGame, FixedDepthGameEveryMoveLegal) {
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    GameRecord game = PlayGame(engine, 200, 0, 0, [](long long, long long, long long) {
        return std::string("go depth 3");
    });
    EXPECT_EQ(game.failure, "");
    EXPECT_TRUE(game.over || game.plies == 200) << game.plies;
    EXPECT_GE(game.plies, 10);
    EXPECT_EQ(engine.Finish(), 0);
}

// A fast game on the clock, the library on: every move answered in time and
// legal, with nothing but info lines before it.
TEST(UciGame, ClockGameNeverLosesOnTime) {
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    GameRecord game =
        PlayGame(engine, 90, 2000, 20, [](long long white, long long black, long long inc) {
            return "go wtime " + std::to_string(white) + " btime " + std::to_string(black) +
                   " winc " + std::to_string(inc) + " binc " + std::to_string(inc);
        });
    EXPECT_EQ(game.failure, "");
    EXPECT_GE(game.plies, 10);
    // The first moves came from the library.
    const std::vector<std::string>& lines = engine.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "info string opening"), lines.end());
    EXPECT_EQ(engine.Finish(), 0);
}

// Ten moves to the time control and no increment: the engine spreads what
// is left over the moves to go, down to the last one.
TEST(UciGame, MovesToGoGameNeverLosesOnTime) {
    UciProcess engine;
    ASSERT_TRUE(engine.Started());
    int ply = 0;
    GameRecord game =
        PlayGame(engine, 20, 1500, 0, [&ply](long long white, long long black, long long) {
            int movesToGo = 10 - ply++ / 2;
            return "go wtime " + std::to_string(white) + " btime " + std::to_string(black) +
                   " movestogo " + std::to_string(movesToGo);
        });
    EXPECT_EQ(game.failure, "");
    EXPECT_TRUE(game.over || game.plies == 20) << game.plies;
    EXPECT_EQ(engine.Finish(), 0);
}
