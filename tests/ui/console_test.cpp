// The console's displays, driven through memory streams.
#include "tests/ui/console.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "board/ucimove.h"
#include "search/bestpath.h"
#include "tests/ui/fakeui.h"
#include "ui/gamelog.h"
#include "ui/uistdio.h"

namespace {

// The text is read against the board passed in, so callers must pass the position just before the
// move. A text that does not fit is recorded as a failure together with its wording, and the test
// goes on.
Move Legal(ChessBoard& board, const char* uci) {
    Move move;
    EXPECT_EQ(ParseUciMove(board, uci, move), UciMoveStatus::OK) << uci;
    return move;
}

// Returns the whole log as one string. A log that cannot be opened gives an empty string, because
// the iterator meets the end at once.
std::string ReadLog() {
    std::ifstream in(GAME_LOG_NAME);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Out() rewinds the stream after each read, so every comparison here sees only the text of the
// report just before it.
TEST(Console, ReportsEachResult) {
    Console console;
    const char* expected[] = {"Game over.\n", "White wins.\n", "Black wins.\n",
                              "The game is over, and I don't know why!\n"};
    // Results 0 to 2 have their own texts; 3 is the first value past them and gets the fallback
    // sentence.
    for (int result = 0; result < 4; ++result) {
        console.ui->ReportEndOfGame(result);
        EXPECT_EQ(console.Out(), expected[result]);
    }
    // A value below the range must reach the same fallback as one above it.
    console.ui->ReportEndOfGame(-1);
    EXPECT_EQ(console.Out(), expected[3]);
}

// Runs the same displays first with showScores off and then on, so the order of the calls around
// the switch matters.
TEST(Console, ProgressLinesWithAndWithoutScores) {
    Console console;
    ChessBoard board;
    Move move = Legal(board, "g1f3");
    // The score is set before scores are shown, which proves that the first two lines leave it out
    // by choice and not because there is none.
    move.score = -35;
    console.ui->DisplayBestMoveSoFar(board, move, 4);
    EXPECT_EQ(console.Out(), "\rBest so far: depth=4  move=[N-f3]                \n");
    // This line starts with a carriage return and has no line end, so on a terminal the next
    // progress line is written over it. The trailing blanks wipe what a longer line left behind.
    console.ui->DisplayCurrentMove(board, move, 4);
    EXPECT_EQ(console.Out(), "\rdepth=4  m=[N-f3]               ");
    console.ui->ReportOvertime(5, 40, -25);  // the overrun is part of the scores display
    EXPECT_EQ(console.Out(), "");
    console.ui->showScores = true;
    // Scores are White's: a search runs over when they went against the
    // side thinking, down for White, up for Black.
    console.ui->ReportOvertime(5, 40, -25);
    // No side is passed in; it follows from the direction of the change. From 40 to -25 the score
    // drops by 65, which is bad for White.
    EXPECT_EQ(console.Out(),
              "\r>>> Time is up, but the score went against White from 40 to -25: depth 5 is "
              "searched to its end\n");
    // From -100 to -69 the score rises by 31, so this time the side it went against is Black,
    // although the score is still negative.
    console.ui->ReportOvertime(3, -100, -69);
    EXPECT_EQ(console.Out(),
              "\r>>> Time is up, but the score went against Black from -100 to -69: depth 3 is "
              "searched to its end\n");
    console.ui->DisplayBestMoveSoFar(board, move, 4);
    EXPECT_EQ(console.Out(), "\rBest so far: depth=4  score=-35  move=[N-f3]              \n");
    console.ui->DisplayCurrentMove(board, move, 4);
    // The score is right-aligned in six columns here, while the best-move line above prints it
    // without padding.
    EXPECT_EQ(console.Out(), "\rdepth=4  s=   -35 m=[N-f3]               ");

    // Only three of the numbers are printed, and in another order than they are passed: the fourth
    // argument comes first, then the second and the third. The 250, the 5 and the null pointers
    // leave no trace in the text.
    console.ui->ReportComputerStats(250, 1000, 900, 12345, 5, nullptr, nullptr);
    EXPECT_EQ(console.Out(), "\ngenerated=12345, visited=1000, evaluated=900\n");
    console.ui->ReportMateIn(3);
    EXPECT_EQ(console.Out(), "Mate in 3\n");
    console.ui->ShowMessage("hello");
    EXPECT_EQ(console.Out(), "hello\n");
}

TEST(Console, BestPathIsPlayedOutOnACopyOnlyWhenScoresAreShown) {
    Console console;
    ChessBoard board;
    BestPath path;
    // The depth is the index of the last move and not a count: 2 stands for the three moves m[0]
    // to m[2].
    path.depth = 2;
    ChessBoard scratch;
    for (int i = 0; i < 3; ++i) {
        const char* line[] = {"e2e4", "d7d5", "e4d5"};
        // Each move is legal only after the ones before it, so a scratch board plays along while
        // the path is filled and the board to be displayed stays at the start.
        path.m[i] = Legal(scratch, line[i]);
        UnmoveInfo info;
        scratch.MakeMoveForSide(path.m[i], info, true, true);
    }
    console.ui->DisplayBestPath(board, path);
    EXPECT_EQ(console.Out(), "");
    console.ui->showScores = true;
    console.ui->DisplayBestPath(board, path);
    EXPECT_EQ(console.Out(), "{ e2-e4, d7-d5, e4xd5 }\n\n");
    // Still at ply 0: displaying three moves has not advanced the caller's board.
    EXPECT_EQ(board.GetPlyCount(), 0);
    BestPath empty;
    // By the same index rule, -1 is a path without moves, which prints as empty braces.
    empty.depth = -1;
    console.ui->DisplayBestPath(board, empty);
    EXPECT_EQ(console.Out(), "{  }\n\n");
}

TEST(Console, DisplayedMovesGoToTheLogAsFullMoveLines) {
    Console console;
    // A game that starts with Black to move opens with Black's move alone.
    ChessBoard board;
    ASSERT_TRUE(
        board.SetupFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1").ok);
    for (const char* uci : {"e7e5", "g1f3", "b8c6"}) {
        Move move = Legal(board, uci);
        // The move is displayed before it is made, because its text is worked out from the
        // position it is played in.
        console.ui->DisplayMove(board, move, 123);
        UnmoveInfo info;
        board.MakeMoveForSide(move, info, true, true);
    }
    std::string out = console.Out();
    // Times are passed in hundredths of a second, so 123 reads as 1.23.
    EXPECT_NE(out.find("\nBlack: e7-e5  (1.23 seconds)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nWhite: N-f3  (1.23 seconds)\n"), std::string::npos) << out;
    std::string log = ReadLog();
    // The move number is program-wide, so only its form is fixed here.
    ASSERT_GT(log.size(), 12u);
    // Black's opening move takes characters 0 to 5 with its line end. The next line has a move
    // number in 6 to 9, a point and a blank in 10 and 11, and from 12 on White's move, padded to a
    // column, with Black's reply beside it.
    EXPECT_EQ(log.substr(0, 6), "e7-e5\n");
    EXPECT_EQ(log.substr(10, 2), ". ");
    EXPECT_GE(log[9], '1');
    EXPECT_LE(log[9], '9');
    EXPECT_EQ(log.substr(12), "N-f3                N-c6\n");
    EXPECT_EQ(console.Err(), "");
}

// Each console keeps its own undo path: the moves one shows can be taken
// back there and nowhere else.
TEST(Console, UndoTakesBackOnlyTheMovesThisConsoleShowed) {
    Console shown("undo\n");
    Console other("undo\n");
    ChessBoard board;
    for (const char* uci : {"e2e4", "e7e5"}) {
        Move move = Legal(board, uci);
        shown.ui->DisplayMove(board, move, 0);
        UnmoveInfo info;
        board.MakeMoveForSide(move, info, true, true);
    }
    // Throws away the text of the two displayed moves, so that the later check sees only what the
    // undo prints.
    shown.Out();
    // The other console gets its own copy, so a wrong undo there could not disturb the board that
    // the first console is to take back.
    ChessBoard copy = board;
    int source = 0, dest = 0;
    other.ui->ReadMove(copy, source, dest);
    EXPECT_NE(other.Out().find("!!! Cannot undo this early in the game!"), std::string::npos);
    EXPECT_EQ(copy.GetPlyCount(), 2);
    shown.ui->ReadMove(board, source, dest);
    EXPECT_EQ(shown.Out().find("!!!"), std::string::npos);
    // One "undo" takes back a move of each side: the ply count goes from 2 to 0.
    EXPECT_EQ(board.GetPlyCount(), 0);
}

// Warnings of the search and the game driver reach the console's output as
// they are, without a line end, and nothing else.
TEST(Console, WarningsArePrintedAsTheyAre) {
    Console console;
    console.ui->ReportWarning("BestPath top-level-move overflow!");
    EXPECT_EQ(console.Out(), "BestPath top-level-move overflow!");
    EXPECT_EQ(console.Err(), "");
}

TEST(Console, LogThatCannotBeWrittenIsAWarning) {
    Console console;
    ChessBoard board;
    // A folder in the log's place cannot be appended to.
    std::error_code error;
    // The call returns false when something of that name is already there, so a log left in the
    // directory by another test stops this one here.
    ASSERT_TRUE(std::filesystem::create_directory(GAME_LOG_NAME, error));
    console.ui->DisplayMove(board, Legal(board, "e2e4"), 0);
    EXPECT_EQ(console.Err(), "*** Warning:  Cannot append to file 'gamelog.txt'\n");
    // The folder must go again, or later tests in the same directory could not write their log.
    EXPECT_TRUE(std::filesystem::remove(GAME_LOG_NAME, error));
}

// SIGXFSZ would end the child by default; ignored, it lets the write fail with an error that the
// console can report. The memory streams are not files, so the limit does not touch them. The
// child ends with 0 for the expected warning, 1 for any other text and 2 when the limit could not
// be set.
TEST(Console, LogOnAFullDiskIsAWarning) {
    // A file size limit of 0 fails the write as a full disk would, without
    // touching any disk; the child process keeps the limit to itself.
    EXPECT_EXIT(
        {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = 0;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
            Console console;
            ChessBoard board;
            console.ui->DisplayMove(board, Legal(board, "e2e4"), 0);
            _exit(console.Err() == "*** Warning:  Cannot append to file 'gamelog.txt'\n" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Which side is at the bottom of the diagram.
TEST(Console, DiagramFacesTheHumanToMove) {
    // With two humans the side to move is at the bottom, with one human that human's side whoever
    // moves, and with two computers the side not to move. The rotate flag turns the result round.
    struct {
        int white, black;
        bool whiteToMove, rotate, whiteAtBottom;
    } cases[] = {
        {PLAYER_HUMAN, PLAYER_HUMAN, true, false, true},
        {PLAYER_HUMAN, PLAYER_HUMAN, false, false, false},
        {PLAYER_HUMAN, PLAYER_COMPUTER, true, false, true},
        {PLAYER_HUMAN, PLAYER_COMPUTER, false, false, true},
        {PLAYER_HUMAN, PLAYER_COMPUTER, false, true, false},
        {PLAYER_COMPUTER, PLAYER_HUMAN, true, false, false},
        {PLAYER_COMPUTER, PLAYER_HUMAN, false, false, false},
        {PLAYER_COMPUTER, PLAYER_COMPUTER, true, false, false},
        {PLAYER_COMPUTER, PLAYER_COMPUTER, false, false, true},
        {PLAYER_HUMAN, PLAYER_HUMAN, true, true, false},
    };
    for (const auto& c : cases) {
        Console console;
        // The player types are set directly, so the diagram can be tested without creating
        // players.
        console.ui->whitePlayerType = c.white;
        console.ui->blackPlayerType = c.black;
        console.ui->rotateBoard = c.rotate;
        ChessBoard board;
        if (!c.whiteToMove) {
            ASSERT_TRUE(
                board.SetupFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1")
                    .ok);
        }
        console.ui->DrawBoard(board);
        std::string letters = console.Out();
        // The order of the file letters tells which side is at the bottom: a to h for White, h to
        // a for Black.
        EXPECT_NE(letters.find(c.whiteAtBottom ? "     abcdefgh\n" : "     hgfedcba\n"),
                  std::string::npos);
        console.ui->boardStyle = BOARD_STYLE_PICTURES;
        console.ui->DrawBoard(board);
        std::string pictures = console.Out();
        const char* files = c.whiteAtBottom
                                ? "\n      a      b      c      d      e      f      g      h   \n"
                                : "\n      h      g      f      e      d      c      b      a   \n";
        EXPECT_NE(pictures.find(files), std::string::npos);
    }
}

TEST(Console, LetterDiagramOfThePosition) {
    Console console;
    // With White human and to move, White is at the bottom whatever type Black has, so the
    // expected text can be fixed.
    console.ui->whitePlayerType = PLAYER_HUMAN;
    ChessBoard board;
    ASSERT_TRUE(board.SetupFromFen("4k3/8/8/8/4P3/8/8/R3K2q w Q - 0 1").ok);
    console.ui->DrawBoard(board);
    EXPECT_EQ(console.Out(),
              "\n    +--------+\n"
              "    |....k...|8\n"
              "    |........|7\n"
              "    |........|6\n"
              "    |........|5\n"
              "    |....P...|4\n"
              "    |........|3\n"
              "    |........|2\n"
              "    |R...K..q|1\n"
              "    +--------+\n"
              "     abcdefgh\n\n\n");
}

TEST(Console, PictureOfARowWithItsColours) {
    Console console;
    console.ui->whitePlayerType = PLAYER_HUMAN;
    console.ui->boardStyle = BOARD_STYLE_PICTURES;
    ChessBoard board;
    ASSERT_TRUE(board.SetupFromFen("4k3/8/8/8/8/8/8/N3K2r w - - 0 1").ok);
    console.ui->DrawBoard(board);
    std::string out = console.Out();
    // Rank 1, its third text line: a1 (dark, White knight), b1 (light,
    // empty), ..., h1 (light, Black rook). The digit stands on this line.
    const std::string dark = "\033[m\033[30m\033[45m", light = "\033[m\033[30m\033[46m";
    // Each square is seven characters wide. Colour 38 draws White's pieces, and 30 serves for
    // Black's pieces and empty squares alike; 45 and 46 are the dark and light backgrounds. The
    // king on e1 thus stands on dark in 38, the rook on h1 on light in 30.
    std::string rank1 = " 1 \033[m\033[38m\033[45m   / | " + light + "       " + dark + "       " +
                        light + "       " + "\033[m\033[38m\033[45m  >-<  " + light + "       " +
                        dark + "       " + light + "  | |  " + "\033[m\n";
    EXPECT_NE(out.find(rank1), std::string::npos) << out;
    // 8 rows of 4 lines, a blank line and the file letters.
    int lines = 0;
    for (char ch : out) lines += ch == '\n';
    EXPECT_EQ(lines, 32 + 2);
}

TEST(Console, PromotionQuestionAsksUntilAPieceIsNamed) {
    // "k" and the empty line are refused, each with one "Try again"; "rook" is taken by its first
    // letter.
    Console console("k\n\nrook\n");
    EXPECT_EQ(console.ui->AskPawnPromote(OFFSET_E8, SIDE_WHITE), PROMOTE_ROOK);
    EXPECT_EQ(console.Out(),
              "Promote pawn to what kind of piece (Q,R,B,N)? Try again (Q,R,B,N): "
              "Try again (Q,R,B,N): ");
    // Both cases of a letter count, and "Q" has no line end, so an answer cut off by the end of
    // input is still accepted.
    struct {
        const char* answer;
        int piece;
    } answers[] = {{"q\n", PROMOTE_QUEEN},
                   {"Q", PROMOTE_QUEEN},
                   {"b\n", PROMOTE_BISHOP},
                   {"N\n", PROMOTE_KNIGHT},
                   {"R\n", PROMOTE_ROOK}};
    for (const auto& a : answers) {
        Console one(a.answer);
        EXPECT_EQ(one.ui->AskPawnPromote(OFFSET_A1, SIDE_BLACK), a.piece) << a.answer;
    }
}

// "x" is refused and the next read finds the input at its end. The message is matched as a regular
// expression against the child's real standard error, not the console's stream, hence the escaped
// brackets.
TEST(Console, EndOfInputAtThePromotionQuestionIsFatal) {
    EXPECT_EXIT(
        {
            Console console("x\n");
            console.ui->AskPawnPromote(OFFSET_E8, SIDE_WHITE);
        },
        testing::ExitedWithCode(1), "Fatal chess error: Hit EOF on stdin in AskPawnPromote\\(\\)");
}

TEST(Console, NoticeWaitsForOneLine) {
    // The empty line answers the notice. The move after it must stay unread for ReadMove, so the
    // notice may take one line and no more.
    Console console("\ne2e4\n");
    console.ui->NotifyUser("Look");
    EXPECT_EQ(console.Out(), ">>> Look [press Enter] ");
    ChessBoard board;
    int source = 0, dest = 0;
    EXPECT_TRUE(console.ui->ReadMove(board, source, dest));
    // The source is e2, one rank above e1; neighbouring ranks lie 12 apart in the board array.
    EXPECT_EQ(source, OFFSET_E1 + 12);
    console.ui->NotifyUser("At the end");  // end of input is ignored here
    EXPECT_EQ(console.Out(), "White move> >>> At the end [press Enter] ");
}

}  // namespace
