// Games with the computer through the real console program: two computers
// play a whole game to a reported result, and a human can play the computer
// from either side. The moves come from the clock-seeded random tie-breaks,
// so instead of an exact transcript the saved game file is replayed: every
// record must be a legal move, and the final position must agree with the
// result the program announced.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/gamefile.h"
#include "tests/board/board_testutil.h"
#include "tests/game/transcript.h"
#include "tests/ui/tempdir.h"

namespace {

struct Replay {
    ChessBoard board;
    int moves = 0;
    bool allLegal = true;
};

// Replays a saved game, stopping at the first record that is not a legal
// move of the side to move.
void ReplayGameFile(const std::string& path, Replay& replay) {
    static Move records[MAX_GAME_PLIES];
    int count = 0;
    ASSERT_TRUE(ReadGameFileRecords(path.c_str(), records, MAX_GAME_PLIES, &count, nullptr));
    for (int i = 0; i < count; ++i) {
        MoveList legal;
        replay.board.GenMoves(legal, nullptr);
        if (!legal.ContainsMove(records[i])) {
            ADD_FAILURE() << "record " << i << " is not a legal move";
            replay.allLegal = false;
            return;
        }
        Move m = records[i];
        UnmoveInfo info;
        replay.board.MakeMoveForSide(m, info, true, true);
        ++replay.moves;
    }
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(ComputerGames, TwoComputersPlayToAReportedResult) {
    for (const char* depth : {"p1", "p2"}) {
        SCOPED_TRACE(depth);
        TempDir dir;
        ASSERT_TRUE(dir.Ok());
        const std::string answer = std::string(depth) + "\n";
        TranscriptRun run = RunProgram(dir.path, {}, "c\n" + answer + "c\n" + answer);
        EXPECT_EQ(run.status, 0) << run.err;
        Replay replay;
        ReplayGameFile(dir.File("chess.gam"), replay);
        ASSERT_TRUE(replay.allLegal);
        EXPECT_GT(replay.moves, 0);

        ChessBoard& b = replay.board;
        MoveList legal;
        const bool noMove = b.GenMoves(legal, nullptr) == 0;
        const bool inCheck = b.WhiteToMove() ? b.WhiteInCheck() : b.BlackInCheck();
        if (EndsWith(run.out, "White wins.\n")) {
            EXPECT_TRUE(noMove && inCheck && b.BlackToMove());
        } else if (EndsWith(run.out, "Black wins.\n")) {
            EXPECT_TRUE(noMove && inCheck && b.WhiteToMove());
        } else {
            ASSERT_TRUE(EndsWith(run.out, "Game over.\n")) << run.out.substr(run.out.size() - 200);
            EXPECT_TRUE((noMove && !inCheck) || b.IsDefiniteDraw(boardtest::Scratch()));
        }
    }
}

// The human's moves are legal after any first move of the computer, and the
// game ends when input runs out (a resignation of the human).
TEST(ComputerGames, HumanPlaysTheComputerFromEitherSide) {
    struct {
        const char* input;
        const char* computerLine;  // the computer's moves are shown with this prefix
        int minMoves;
    } cases[] = {
        {"h\nc\np2\ne2e4\nd2d4\n", "\nBlack: ", 4},
        {"c\np2\nh\na7a6\nh7h6\n", "\nWhite: ", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        TempDir dir;
        ASSERT_TRUE(dir.Ok());
        TranscriptRun run = RunProgram(dir.path, {}, c.input);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.computerLine), std::string::npos);
        Replay replay;
        ReplayGameFile(dir.File("chess.gam"), replay);
        EXPECT_TRUE(replay.allLegal);
        EXPECT_GE(replay.moves, c.minMoves);
    }
}

}  // namespace
