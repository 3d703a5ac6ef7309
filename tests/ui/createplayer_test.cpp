#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "computer/computer.h"
#include "search/clock.h"
#include "search/transtable.h"
#include "tests/ui/console.h"
#include "ui/human.h"

namespace {

TEST(CreatePlayer, AsksUntilHOrCAndCreatesAHuman) {
    // The empty line and "x" are each refused with a repeated question, and "Human" is accepted by
    // its first letter in either case.
    Console console("\nx\nHuman\n");
    std::unique_ptr<ChessPlayer> player(console.ui->CreatePlayer(SIDE_WHITE));
    ASSERT_NE(player, nullptr);
    EXPECT_NE(dynamic_cast<HumanChessPlayer*>(player.get()), nullptr);
    EXPECT_EQ(console.Out(),
              "Should White be played by Human or Computer (h,c)? "
              "\n??? Please enter 'h' or 'c': \n??? Please enter 'h' or 'c': ");
    EXPECT_EQ(console.ui->whitePlayerType, PLAYER_HUMAN);
    // The console points to the very object that the test owns, not to a copy.
    EXPECT_EQ(console.ui->whitePlayer, player.get());
    EXPECT_EQ(console.ui->playersCreated, 1);
    EXPECT_FALSE(dynamic_cast<HumanChessPlayer*>(player.get())->autoSingleMove);
}

// The think-time answer: seconds (10 when missing), or "p" and a depth for a
// search of fixed depth. Every other text, a number with more after it or
// one out of range included, is refused and the question asked again (here
// answered 4), never read as some other time.
TEST(CreatePlayer, ThinkTimeAnswers) {
    struct {
        const char* answer;
        bool refused;
        bool timed;
        int timeLimit;  // hundredths, for a timed search
        int depth;      // for a fixed-depth search
    } cases[] = {
        {"\n", false, true, 1000, 0},        {"2.5\n", false, true, 250, 0},
        {"0.1\n", false, true, 10, 0},       {" 7 \n", false, true, 700, 0},
        {".5\n", false, true, 50, 0},        {"1000000\n", false, true, 100000000, 0},
        {"p\n", false, false, 0, 3},         {"p5\n", false, false, 0, 5},
        {"p 4\n", false, false, 0, 4},       {"p99\n", false, false, 0, 99},
        {"x\n", true, true, 400, 0},         {"0.05\n", true, true, 400, 0},
        {"7 seconds\n", true, true, 400, 0}, {"5x\n", true, true, 400, 0},
        {"1e3\n", true, true, 400, 0},       {"-3\n", true, true, 400, 0},
        {"nan\n", true, true, 400, 0},       {"1e300\n", true, true, 400, 0},
        {"1000001\n", true, true, 400, 0},   {"2.5.1\n", true, true, 400, 0},
        {"px\n", true, true, 400, 0},        {"p0\n", true, true, 400, 0},
        {"p1000\n", true, true, 400, 0},     {"p3.5\n", true, true, 400, 0},
    };
    const std::string prompt = "Enter think time in seconds [10]: ";
    for (const auto& c : cases) {
        Console console(std::string("c\n") + c.answer + "4\n");
        std::unique_ptr<ChessPlayer> player(console.ui->CreatePlayer(SIDE_BLACK));
        auto* computer = dynamic_cast<ComputerChessPlayer*>(player.get());
        ASSERT_NE(computer, nullptr) << c.answer;
        EXPECT_EQ(console.Out(),
                  "Should Black be played by Human or Computer (h,c)? " + prompt +
                      (c.refused ? "!!! Ignoring invalid think time\n" + prompt : ""))
            << c.answer;
        EXPECT_EQ(console.ui->blackPlayerType, PLAYER_COMPUTER);
        EXPECT_EQ(console.ui->blackPlayer, player.get());
        EXPECT_EQ(computer->GetSearcher().TimedSearch(), c.timed) << c.answer;
        EXPECT_EQ(computer->GetSearcher().SearchBias(), 1) << c.answer;
        if (c.timed) {
            EXPECT_EQ(computer->GetSearcher().TimeLimit(), c.timeLimit) << c.answer;
            EXPECT_TRUE(computer->GetSearcher().ExtendedSearch()) << c.answer;
        } else {
            EXPECT_EQ(computer->GetSearcher().MaxLevel(), c.depth) << c.answer;
            EXPECT_FALSE(computer->GetSearcher().ExtendedSearch()) << c.answer;
        }
    }
}

// An answer starting with "m" is any other answer with the modern search;
// without it the player searches the classic way, unless the console was
// told (-m) to make modern players.
TEST(CreatePlayer, ModernSearchAnswers) {
    struct {
        const char* answer;
        bool runModern;  // the console's own choice for the run
        bool modern;
        bool timed;
        int limit;  // hundredths, or the depth
    } cases[] = {
        {"m\n", false, true, true, 1000},     {"m2.5\n", false, true, true, 250},
        {"m 7\n", false, true, true, 700},    {"mp\n", false, true, false, 3},
        {"mp8\n", false, true, false, 8},     {"m p 4\n", false, true, false, 4},
        {"5\n", false, false, true, 500},     {"p4\n", false, false, false, 4},
        {"5\n", true, true, true, 500},       {"mx\n4\n", false, false, true, 400},
        {"mm\n4\n", false, false, true, 400},
    };
    for (const auto& c : cases) {
        Console console(std::string("c\n") + c.answer);
        console.ui->modernSearch = c.runModern;
        std::unique_ptr<ChessPlayer> player(console.ui->CreatePlayer(SIDE_WHITE));
        auto* computer = dynamic_cast<ComputerChessPlayer*>(player.get());
        ASSERT_NE(computer, nullptr) << c.answer;
        EXPECT_EQ(computer->ModernSearch(), c.modern) << c.answer;
        EXPECT_EQ(computer->GetSearcher().TimedSearch(), c.timed) << c.answer;
        EXPECT_EQ(
            c.timed ? computer->GetSearcher().TimeLimit() : computer->GetSearcher().MaxLevel(),
            c.limit)
            << c.answer;
    }
}

// "level" and a rating at the think-time question: a weaker player of the
// modern search, thinking at most the default time. A rating out of range
// or not a whole number is refused and the question asked again (here
// answered 4: full strength, 4 seconds).
TEST(CreatePlayer, LevelAnswers) {
    struct {
        const char* answer;
        int level;  // 0: refused
    } cases[] = {
        {"level 1200\n", 1200}, {"level800\n", 800},     {" level 2400 \n", 2400},
        {"level\n4\n", 0},      {"level 700\n4\n", 0},   {"level 2401\n4\n", 0},
        {"level x\n4\n", 0},    {"level 1200x\n4\n", 0}, {"level 15.5\n4\n", 0},
    };
    for (const auto& c : cases) {
        Console console(std::string("c\n") + c.answer);
        std::unique_ptr<ChessPlayer> player(console.ui->CreatePlayer(SIDE_WHITE));
        auto* computer = dynamic_cast<ComputerChessPlayer*>(player.get());
        ASSERT_NE(computer, nullptr) << c.answer;
        EXPECT_EQ(computer->Level(), c.level) << c.answer;
        EXPECT_EQ(computer->ModernSearch(), c.level > 0) << c.answer;
        EXPECT_EQ(computer->GetSearcher().TimeLimit(), c.level > 0 ? 1000 : 400) << c.answer;
        EXPECT_EQ(console.Out().find("!!! Ignoring invalid think time") != std::string::npos,
                  c.level == 0)
            << c.answer;
    }
}

// "level N" sets each computer player to that rating, "level 0" back to full
// strength with the search it was made with; a rating there is no level of,
// or no number, is refused.
TEST(CreatePlayer, LevelCommandSetsComputerPlayersOnly) {
    Console console("c\n\nh\nlevel 1500\nlevel 0\nlevel 3000\nlevel\nlevel 1800\nquit\n");
    std::unique_ptr<ChessPlayer> white(console.ui->CreatePlayer(SIDE_WHITE));
    std::unique_ptr<ChessPlayer> black(console.ui->CreatePlayer(SIDE_BLACK));
    auto* computer = static_cast<ComputerChessPlayer*>(white.get());
    console.Out();
    ChessBoard board;
    ASSERT_TRUE(
        board.SetupFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1").ok);
    int source, dest;
    EXPECT_FALSE(console.ui->ReadMove(board, source, dest));
    EXPECT_EQ(console.Out(),
              "Black move> Set White's level to 1500\n"
              "Black move> White plays at full strength\n"
              "Black move> !!! Ignoring invalid level: 800 to 2400, or 0 for full strength\n"
              "Black move> !!! Use: level 1200   computer players of about that rating, 800 to "
              "2400\n"
              "         level 0      computer players at full strength\n"
              "Black move> Set White's level to 1800\n"
              "Black move> ");
    EXPECT_EQ(computer->Level(), 1800);
    EXPECT_TRUE(computer->ModernSearch());
}

// A player at a level plays a legal move of its own choosing, fast: its
// nodes end its search long before its time, and the tree is not asked.
TEST(CreatePlayer, LevelPlayerMoves) {
    Console console("c\nlevel 1000\n");
    std::unique_ptr<ChessPlayer> player(console.ui->CreatePlayer(SIDE_BLACK));
    auto* computer = static_cast<ComputerChessPlayer*>(player.get());
    computer->SetUseLearnTree(false);
    ChessBoard board;
    ASSERT_TRUE(
        board.SetupFromFen("r1bqkbnr/1ppp1ppp/p1B5/4p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 0 4").ok);
    Move move;
    int spent = 0;
    ASSERT_TRUE(computer->GetMove(board, move, spent));
    MoveList legal;
    board.GenMoves(legal, nullptr);
    ASSERT_TRUE(legal.ContainsMove(move));
    // The bishop that took the knight is taken back.
    EXPECT_EQ(move.dest, OffsetOf(2, 5));
}

// A refused answer at the end of input: the default time, not another
// question for ever.
TEST(CreatePlayer, RefusedThinkTimeAtTheEndOfInputTakesTheDefault) {
    Console console("c\nsoon");
    std::unique_ptr<ChessPlayer> player(console.ui->CreatePlayer(SIDE_WHITE));
    auto* computer = dynamic_cast<ComputerChessPlayer*>(player.get());
    ASSERT_NE(computer, nullptr);
    EXPECT_EQ(computer->GetSearcher().TimeLimit(), 1000);
    EXPECT_EQ(console.Out(),
              "Should White be played by Human or Computer (h,c)? Enter think time in seconds "
              "[10]: !!! Ignoring invalid think time\nEnter think time in seconds [10]: ");
}

TEST(CreatePlayer, TwoComputersShowScores) {
    struct {
        // A computer uses up two lines, its letter and the think time (empty for the default), but
        // a human only one.
        const char* answers;
        bool showScores;
    } cases[] = {{"c\n\nc\n\n", true}, {"h\nc\n\n", false}, {"c\n\nh\n", false}, {"h\nh\n", false}};
    for (const auto& c : cases) {
        Console console(c.answers);
        std::unique_ptr<ChessPlayer> white(console.ui->CreatePlayer(SIDE_WHITE));
        // Scores stay hidden after the first player even if it is a computer, since the choice
        // depends on both sides.
        EXPECT_FALSE(console.ui->showScores);
        std::unique_ptr<ChessPlayer> black(console.ui->CreatePlayer(SIDE_BLACK));
        EXPECT_EQ(console.ui->showScores, c.showScores) << c.answers;
        EXPECT_EQ(console.ui->playersCreated, 2);
    }
}

// The two computer players of a console game search in the one table the
// console was handed; creating a computer player starts it empty.
TEST(CreatePlayer, ComputersShareTheConsoleTableEmptiedAtEachCreation) {
    Console console("c\np1\nc\np1\n");
    auto used = [&] {
        uint32_t n = 0;
        for (uint32_t i = 0; i < console.table.Size(); ++i)
            n += (console.table.WhiteSlot(i).hashCode != 0) +
                 (console.table.BlackSlot(i).hashCode != 0);
        return n;
    };
    ChessBoard board;
    Move move;
    move.score = 5;
    console.table.StoreWhite(board, 1, 0, move, -10, 10);
    std::unique_ptr<ChessPlayer> white(console.ui->CreatePlayer(SIDE_WHITE));
    EXPECT_EQ(used(), 0u);
    auto* computer = static_cast<ComputerChessPlayer*>(white.get());
    computer->SetUseOpeningBook(false);
    int time = 0;
    ASSERT_TRUE(white->GetMove(board, move, time));
    EXPECT_GT(used(), 0u) << "White searched in the console's table";
    std::unique_ptr<ChessPlayer> black(console.ui->CreatePlayer(SIDE_BLACK));
    EXPECT_EQ(used(), 0u);
    EXPECT_EQ(&static_cast<ComputerChessPlayer*>(black.get())->GetSearcher().Table(),
              &console.table);
}

TEST(CreatePlayer, TimeCommandSetsComputerPlayersOnly) {
    Console console("c\n\nh\ntime 5\ntime 0\ntime 1e9\ntime 5x\ntime 3.5\ntime  7 \nquit\n");
    std::unique_ptr<ChessPlayer> white(console.ui->CreatePlayer(SIDE_WHITE));
    std::unique_ptr<ChessPlayer> black(console.ui->CreatePlayer(SIDE_BLACK));
    console.Out();
    ChessBoard board;
    ASSERT_TRUE(
        board.SetupFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1").ok);
    int source, dest;
    EXPECT_FALSE(console.ui->ReadMove(board, source, dest));
    EXPECT_EQ(console.Out(),
              "Black move> Set White's search time limit to 5 seconds\n"
              "Black move> !!! Ignoring invalid time limit\n"
              "Black move> !!! Ignoring invalid time limit\n"
              "Black move> !!! Ignoring invalid time limit\n"
              "Black move> !!! Ignoring invalid time limit\n"
              "Black move> Set White's search time limit to 7 seconds\n"
              "Black move> ");
    EXPECT_EQ(static_cast<ComputerChessPlayer*>(white.get())->GetSearcher().TimeLimit(), 700);
}

// The longest think time the prompt or "time" accepts is searched as asked:
// the search runs on until something else stops it (here a node limit)
// instead of finding its time up at the first look at the clock.
TEST(CreatePlayer, TheLongestThinkTimeIsSearchedAsAsked) {
    struct {
        const char* input;
        const char* output;  // of the move prompt
    } cases[] = {
        {"c\n1000000\n", ""},
        {"c\n1\ntime 1000001\ntime 1000000\nquit\n",
         "White move> !!! Ignoring invalid time limit\n"
         "White move> Set White's search time limit to 1000000 seconds\n"
         "White move> "},
    };
    for (const auto& c : cases) {
        Console console(c.input);
        std::unique_ptr<ChessPlayer> player(console.ui->CreatePlayer(SIDE_WHITE));
        auto* computer = dynamic_cast<ComputerChessPlayer*>(player.get());
        ASSERT_NE(computer, nullptr);
        console.Out();
        ChessBoard board;
        int source, dest;
        if (*c.output) {
            EXPECT_FALSE(console.ui->ReadMove(board, source, dest));
        }
        EXPECT_EQ(console.Out(), c.output) << c.input;
        EXPECT_EQ(computer->GetSearcher().TimeLimit(), MAX_TIME_LIMIT) << c.input;

        // As in any real game the program clock has been running for a while
        // when the computer is asked, and the limit is added to it.
        while (ElapsedHundredths() < 60) usleep(10000);
        computer->SetUseOpeningBook(false);
        computer->SetUseLearnTree(false);
        computer->GetSearcher().SetNodeLimit(3000);
        Move move;
        int spent = 0;
        EXPECT_TRUE(computer->GetMove(board, move, spent));
        EXPECT_GE(computer->GetSearcher().VisitedCount(), 3000u) << c.input;
    }
}

// The first child runs out of answers after a refused "x". The second gives a valid answer, so
// only the side 3 can be at fault. The third builds the interface by hand, because Console always
// sets a table; its input length leaves out the closing zero byte of the array.
TEST(CreatePlayer, EndOfInputAndBadSidesAreFatal) {
    EXPECT_EXIT(
        {
            Console console("x\n");
            console.ui->CreatePlayer(SIDE_WHITE);
        },
        testing::ExitedWithCode(1), "Fatal chess error: Failure to create a ChessPlayer object!");
    EXPECT_EXIT(
        {
            Console console("h\n");
            console.ui->CreatePlayer(3);
        },
        testing::ExitedWithCode(1),
        "Fatal chess error: Invalid call to ChessUI_stdio::CreatePlayer\\(\\)");
    // A console that was handed no table has nowhere for a computer to search.
    EXPECT_EXIT(
        {
            char answers[] = "c\n\n";
            FILE* in = fmemopen(answers, sizeof answers - 1, "r");
            ChessUI_stdio ui(in, stdout, stderr);
            ui.CreatePlayer(SIDE_WHITE);
        },
        testing::ExitedWithCode(1), "Fatal chess error: Failure to create a ChessPlayer object!");
}

}  // namespace
