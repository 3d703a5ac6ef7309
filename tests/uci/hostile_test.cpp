// Whatever a GUI or a person may send: every line is answered with an info
// string or ignored, the engine never dies, and every bestmove is legal.
#include <gtest/gtest.h>

#include <string>

#include "tests/uci/uciprocess.h"

namespace {

// Milliseconds allowed for one wait, not for a whole case: a case of the first test waits twice,
// once for readyok and once for a bestmove.
const int BOUND_MS = 20000;
// The position that "position startpos moves e2e4" leads to, used to check the answer to that
// command. Change the two together, or legal answers will be judged on the wrong board.
const char* const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

// One row of the table below. The reply is looked for among all lines up to readyok, so input of
// several lines needs just one of them to match. The FEN matters only if a bestmove turns up.
struct HostileCase {
    std::string input;     // one or more lines, sent as they are
    const char* reply;     // a line that must begin so; nullptr when any (or none) will do
    const char* searched;  // FEN any bestmove must be legal in; nullptr: the initial position
};

// A string literal with the NUL bytes inside it.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
    // N counts the NUL that ends the literal, so N - 1 bytes keep everything before it.
    // "isready\0quit\n" has N = 14 and gives 13 bytes; the plain constructor would stop after
    // "isready" and lose the newline as well. Pass literals only: an array without a closing NUL
    // would lose its last character.
    return std::string(text, N - 1);
}

// Builds the oversized inputs: "e2e4 " 200000 times is a million bytes, and "x" 3 << 20 times is
// 3145728. A count of zero or less gives an empty string.
std::string Repeat(const std::string& word, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += word;
    return text;
}

}  // namespace

// Each case runs in three stages: send the input, collect all output up to a readyok and check it
// line by line, then have the same process play a normal move.
TEST(UciHostile, EveryLineIsAnsweredOrIgnored) {
    // Replies such as "it stays 16" and "it stays 30" name the default values, so they hold only
    // in an engine that no earlier case has changed. The knight moves out and back, played twice,
    // bring the initial position up for the third time, which is why that row can leave its FEN at
    // nullptr.
    const HostileCase cases[] = {
        {"\n", nullptr, nullptr},
        {"   \t  \r\n", nullptr, nullptr},
        {"hello world\n", "info string unknown command hello", nullptr},
        {"GO depth 2\n", "info string unknown command GO", nullptr},
        {Bytes("\x01\x02\xff\xfe junk\0more\x7f\n"), "info string unknown command ??", nullptr},
        {Bytes("isready\0quit\n"), nullptr, nullptr},  // a NUL is a blank
        {"position\n", "info string position needs startpos or fen", nullptr},
        {"position fen\n", "info string Invalid FEN", nullptr},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1\n", "info string Invalid FEN", nullptr},
        {"position startpos moves e2e5\n", "info string illegal move e2e5", nullptr},
        {"position startpos moves e2e4 e7e5 e1e3\n", "info string illegal move e1e3", nullptr},
        {"position startpos moves\n", nullptr, nullptr},
        {"position startpos moves e2e4 \xff\xfe\x80\n", "info string malformed move ???", nullptr},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN\xc3\xa9 w - - 0 1\n",
         "info string Invalid FEN", nullptr},
        {"position startpos moves " + Repeat("e2e4 ", 200000) + "\n",
         "info string illegal move e2e4", nullptr},
        {"position fen " + Repeat("x", 3 << 20) + "\n", "info string line longer than", nullptr},
        {"go wtime\n", "info string go: wtime needs a number; searching depth 1 only", nullptr},
        {"go wtime abc btime 5\n", "info string go: wtime needs a number", nullptr},
        {"go wtime -20 btime -5 winc -3\n", nullptr, nullptr},  // clocks below zero: none left
        {"go depth 0\n", "info string go: depth needs a positive number", nullptr},
        {"go depth -3\n", "info string go: depth needs a positive number", nullptr},
        {"go depth 99999999999999999999999\n", nullptr, nullptr},  // taken as the deepest
        {"go nodes 0\n", "info string go: nodes needs a positive number", nullptr},
        {"go movetime 0\n", "info string go: movetime needs a positive number", nullptr},
        {"go movetime -5\n", "info string go: movetime needs a positive number", nullptr},
        {"go movetime 1 nodes 1 depth 1\n", nullptr, nullptr},
        {"go movestogo 0 wtime 1000 btime 1000\n", nullptr, nullptr},
        {"go movestogo 99999 wtime 1000\n", nullptr, nullptr},
        {"go searchmoves e2e5 e2e4 depth 2\n",
         "info string go: searchmoves e2e5 is not a legal move here; left out", nullptr},
        {"go searchmoves e7e5 depth 2\n", "info string go: no legal move among searchmoves",
         nullptr},
        {"go mate 1\n", nullptr, nullptr},
        {"go ponder\n", nullptr, nullptr},
        {"go infinite\n", nullptr, nullptr},
        {"go sideways 3 depth 2\n", "info string go: unknown word sideways", nullptr},
        {"go\n", "info string go: no limit given", nullptr},
        {"go infinite\ngo infinite\n", nullptr, nullptr},
        {"stop\n", nullptr, nullptr},
        {"stop\nstop\nponderhit\n", nullptr, nullptr},
        {"setoption\n", "info string setoption needs", nullptr},
        {"setoption name\n", "info string no option named ''", nullptr},
        {"setoption name Hash\n", "info string option Hash needs a value", nullptr},
        {"setoption name Hash value\n", "info string option Hash needs a value", nullptr},
        {"setoption name Hash value lots\n", "info string option Hash needs a whole number",
         nullptr},
        {"setoption name Hash value -1\n", "info string option Hash is 1 to 4096; it stays 16",
         nullptr},
        {"setoption name Hash value 99999999999\n",
         "info string option Hash is 1 to 4096; it stays 16", nullptr},
        {"setoption name Nope value 3\n", "info string no option named 'Nope'", nullptr},
        {"setoption name Skill Level value 3\n", "info string no option named 'Skill Level'",
         nullptr},
        {"setoption name  Skill \t Level  value 3\n", "info string no option named 'Skill Level'",
         nullptr},
        {"setoption name Move  Overhead value 100000\n",
         "info string option Move Overhead is 0 to 5000; it stays 30", nullptr},
        {"setoption name OwnBook value maybe\n", "info string option OwnBook is true or false",
         nullptr},
        {"setoption value 3 name Hash\n", "info string setoption needs", nullptr},
        {"setoption name clear hash\nsetoption name Clear Hash value now\n", nullptr, nullptr},
        {"setoption name Move Overhead value 100000\n",
         "info string option Move Overhead is 0 to 5000; it stays 30", nullptr},
        {"debug on\nregister later\n", nullptr, nullptr},
        {"ucinewgame\ngo depth 2\n", nullptr, nullptr},  // go before any position
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1\ngo depth 3\n", nullptr,
         "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8\ngo depth 3\n", nullptr,
         nullptr},  // a position that has occurred three times
        {"position fen 7k/8/8/8/8/8/6q1/7K w - - 99 120\ngo movetime 50\n", nullptr,
         "7k/8/8/8/8/8/6q1/7K w - - 99 120"},
        {"position fen 4k3/8/8/8/8/8/8/QQQQKQQQ w - - 0 1\ngo depth 2\n", nullptr,
         "4k3/8/8/8/8/8/8/QQQQKQQQ w - - 0 1"},
    };
    for (const HostileCase& c : cases) {
        // Some inputs run to megabytes; 60 characters are enough to tell the cases apart in a
        // failure message.
        std::string label = c.input.substr(0, 60);
        // A new process for each case, so that options, positions and searches of one never reach
        // the next.
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        ASSERT_TRUE(engine.SendRaw(c.input)) << label;
        // stop: any search the case started answers before readyok.
        engine.Send("stop");
        // readyok marks the end of the case's output. Without it there would be nothing to wait
        // for after input that is rightly ignored.
        engine.Send("isready");
        std::vector<std::string> lines;
        ASSERT_TRUE(engine.WaitFor("readyok", BOUND_MS, nullptr, &lines)) << label;

        // A case that demands no reply counts as answered from the start.
        bool replied = c.reply == nullptr;
        for (const std::string& line : lines) {
            // rfind with position 0 can match only at the start of the line, so this is a prefix
            // test and the engine may add more text after it.
            if (c.reply != nullptr && line.rfind(c.reply, 0) == 0) replied = true;
            // Bytes echoed from the input must come out as printable ASCII. The test works whether
            // char is signed or not: 0xff is -1 or 255, and both fall outside 32 to 126.
            for (char ch : line) EXPECT_TRUE(ch >= 32 && ch < 127) << label << ": " << line;
            // Input with two go commands may bring two bestmoves; each one is checked for
            // legality, but they are not counted here.
            if (line.rfind("bestmove ", 0) == 0) {
                ChessBoard board;
                // A newly made board already holds the initial position, so nullptr needs no
                // setup.
                if (c.searched != nullptr) {
                    ASSERT_TRUE(board.SetupFromFen(c.searched).ok);
                }
                Move move;
                EXPECT_TRUE(LegalBestMove(board, line, move)) << label << ": " << line;
            } else {
                // The awaited readyok is not among the collected lines, so whatever is no bestmove
                // has to be an info line.
                EXPECT_EQ(line.rfind("info ", 0), 0u) << label << ": " << line;
            }
        }
        // A null reply is never streamed into the message, since replied is then true and the
        // check cannot fail.
        EXPECT_TRUE(replied) << label << " expected " << c.reply;

        // The engine still plays.
        engine.Send("position startpos moves e2e4");
        // A depth limit ends the search by itself, so no stop is needed. This also shows that the
        // "quit" behind a NUL was not obeyed.
        engine.Send("go depth 2");
        std::string answer;
        ASSERT_TRUE(engine.WaitFor("bestmove", BOUND_MS, &answer)) << label;
        // Black is to move here, so a late bestmove for White left over from the case would fail
        // as illegal.
        ChessBoard board;
        ASSERT_TRUE(board.SetupFromFen(AFTER_E4).ok);
        Move move;
        EXPECT_TRUE(LegalBestMove(board, answer, move)) << label << ": " << answer;
        engine.Send("quit");
        EXPECT_EQ(engine.Finish(), 0) << label;
    }
}

// With no legal move the engine says so and answers the null move.
TEST(UciHostile, NoLegalMoveGivesTheNullMove) {
    // The score is compared in full, not as a prefix.
    struct Case {
        const char* fen;
        const char* score;
    };
    // In the first position White is checkmated by the queen on h4, hence "mate 0". In the second
    // Black is not in check but the queen and king cover g8, g7 and h7: stalemate, hence "cp 0".
    const Case cases[] = {
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "mate 0"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "cp 0"},
    };
    for (const Case& c : cases) {
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        engine.Send(std::string("position fen ") + c.fen);
        engine.Send("go wtime 1000 btime 1000");
        std::string answer;
        std::vector<std::string> before;
        ASSERT_TRUE(engine.WaitFor("bestmove", BOUND_MS, &answer, &before)) << c.fen;
        // The whole line is compared, so no ponder word may follow the null move.
        EXPECT_EQ(answer, "bestmove 0000");
        // Exactly one line, even though the clock leaves time to search. It is an ASSERT because
        // the next check indexes the vector.
        ASSERT_EQ(before.size(), 1u);
        EXPECT_EQ(before[0], std::string("info depth 0 score ") + c.score);
        EXPECT_EQ(engine.Finish(), 0);
    }
}

// A GUI waits for the bestmove of every go: a go whose limits are refused
// gets its info string and then exactly one bestmove, without a "stop".
TEST(UciHostile, RefusedGoStillAnswersOneBestMove) {
    const char* const MATED = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
    struct Case {
        const char* fen;  // nullptr: the initial position
        const char* go;
        const char* refusal;
        const char* answer;  // the exact bestmove line, or nullptr for any legal move
    };
    // A valid limit beside the refused one does not excuse the refusal, as in "nodes -1 depth 3".
    // With "infinite wtime" the engine must still answer unasked, where a plain infinite search
    // would run until stop. The mated row combines a refusal with having no move to play.
    const Case cases[] = {
        {nullptr, "go mate 0", "info string go: mate needs a positive number", nullptr},
        {nullptr, "go movetime", "info string go: movetime needs a number", nullptr},
        {nullptr, "go depth x", "info string go: depth needs a number", nullptr},
        {nullptr, "go nodes -1 depth 3", "info string go: nodes needs a positive number", nullptr},
        {nullptr, "go infinite wtime", "info string go: wtime needs a number", nullptr},
        {MATED, "go depth x", "info string go: depth needs a number", "bestmove 0000"},
    };
    for (const Case& c : cases) {
        std::string label = std::string(c.fen ? c.fen : "startpos") + " / " + c.go;
        UciProcess engine;
        ASSERT_TRUE(engine.Started());
        engine.Send(std::string("position ") + (c.fen ? std::string("fen ") + c.fen : "startpos"));
        engine.Send(c.go);
        std::string answer;
        std::vector<std::string> before;
        ASSERT_TRUE(engine.WaitFor("bestmove", BOUND_MS, &answer, &before)) << label;
        ASSERT_FALSE(before.empty()) << label;
        // The refusal has to be the very first line, ahead of any search output; the first test
        // accepts its reply anywhere.
        EXPECT_EQ(before.front().rfind(c.refusal, 0), 0u) << label << ": " << before.front();
        if (c.answer != nullptr) {
            EXPECT_EQ(answer, c.answer) << label;
        } else {
            ChessBoard board;
            Move move;
            EXPECT_TRUE(LegalBestMove(board, answer, move)) << label << ": " << answer;
            // The last info line must lead with the move answered; the helper returns an empty
            // string when it does. The null move has its exact line compared instead.
            EXPECT_EQ(AnswerHeadsLastLine(before, answer), "") << label;
        }
        // Nothing more is owed: no second bestmove before readyok.
        engine.Send("isready");
        // Holds only what came after the first bestmove, as the earlier wait has already consumed
        // the lines up to it.
        std::vector<std::string> after;
        ASSERT_TRUE(engine.WaitFor("readyok", BOUND_MS, nullptr, &after)) << label;
        for (const std::string& line : after)
            EXPECT_NE(line.rfind("bestmove", 0), 0u) << label << ": " << line;
        engine.Send("quit");
        EXPECT_EQ(engine.Finish(), 0) << label;
    }
}
