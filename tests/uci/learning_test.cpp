// Learning in zarvell-uci: the tree's experience found by the position (a
// transposition, a FEN) and said in an info string, and the result of each
// game learned once, from the board or from the engine's own searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "learn/lrntree.h"
#include "learn/treeindex.h"
#include "tests/uci/uciprocess.h"
#include "tests/ui/tempdir.h"
#include "uci/gameresult.h"

namespace {

const int BOUND_MS = 30000;

Move Coordinate(const char* text) {
    return MakeMove(OffsetOf(text[0] - 'a', text[1] - '1'), OffsetOf(text[2] - 'a', text[3] - '1'));
}

bool Play(ChessBoard& board, const std::vector<const char*>& moves) {
    for (const char* text : moves) {
        Move legal;
        if (!board.FindLegalMove(Coordinate(text), legal)) return false;
        UnmoveInfo info;
        board.MakeMoveForSide(legal, info, true, true);
    }
    return true;
}

// Stores a search's move for the position after the moves in dir's tree.
bool StoreSearch(const TempDir& dir, const std::vector<const char*>& moves, const char* move,
                 int hundredths) {
    SetLearnTreeFileName(dir.File("zarvell.tre").c_str());
    ChessBoard board;
    bool stored = Play(board, moves);
    LearnTree tree;
    stored = stored && tree.RememberMove(board, Coordinate(move), hundredths, 0) == 2;
    SetLearnTreeFileName("zarvell.tre");
    return stored;
}

// The records of the tree file in dir.
std::vector<LearnBranch> TreeRecords(const TempDir& dir) {
    std::vector<LearnBranch> records;
    FILE* f = std::fopen(dir.File("zarvell.tre").c_str(), "rb");
    if (f == nullptr) return records;
    uint8_t bytes[LEARN_BRANCH_FILE_SIZE];
    while (std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes) {
        LearnBranch b;
        DecodeBranch(bytes, b);
        records.push_back(b);
    }
    std::fclose(f);
    return records;
}

// The lines up to the answer of the command that follows (isready).
std::vector<std::string> Until(UciProcess& engine, const std::string& prefix) {
    std::vector<std::string> before;
    EXPECT_TRUE(engine.WaitFor(prefix, BOUND_MS, nullptr, &before)) << prefix;
    return before;
}

bool Has(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& l : lines)
        if (l.rfind(start, 0) == 0) return true;
    return false;
}

TEST(UciLearning, ATranspositionAndAFenFindTheTreesMove) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    // After 1.e4 e5 2.Nf3 the tree knows 2...Nc6 from a 5-second search.
    ASSERT_TRUE(StoreSearch(dir, {"e2e4", "e7e5", "g1f3"}, "b8c6", 500));
    const char* positions[] = {
        "position startpos moves g1f3 e7e5 e2e4",
        "position fen rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
    };
    for (bool learning : {true, false}) {
        UciProcess engine(dir.path);
        ASSERT_TRUE(engine.Started());
        engine.Send(std::string("setoption name Learning value ") + (learning ? "true" : "false"));
        for (const char* position : positions) {
            engine.Send("ucinewgame");
            engine.Send(position);
            engine.Send("go movetime 100");
            std::string best;
            std::vector<std::string> before;
            ASSERT_TRUE(engine.WaitFor("bestmove", BOUND_MS, &best, &before)) << position;
            const bool said =
                Has(before, "info string experience: move from the tree, searched 5.00 s");
            EXPECT_EQ(said, learning) << position;
            if (learning) {
                EXPECT_EQ(best, "bestmove b8c6") << position;
            }
        }
        engine.Send("quit");
        EXPECT_EQ(engine.Finish(), 0);
    }
}

// A game the engine mates ends with every branch of its path changed by one
// for the winner, once, at ucinewgame; one the engine is mated in, given as
// the last position, at quit; an undecided game teaches nothing.
TEST(UciLearning, AGamesResultIsLearnedOnceWhenItEnds) {
    struct Case {
        const char* what;
        std::vector<std::string> commands;  // after Learning on; each go waits for bestmove
        int balance;                        // of every record, after the game
        const char* said;                   // the learned line, or "" for none
    };
    const Case cases[] = {
        {"the engine mates, then ucinewgame",
         {"position startpos moves f2f3 e7e5 g2g4", "go movetime 300", "ucinewgame", "ucinewgame"},
         -1,
         "info string learned the game's result: Black won (mate on the board)"},
        {"the engine mates, then a new game's position",
         {"position startpos moves f2f3 e7e5 g2g4", "go movetime 300",
          "position startpos moves d2d4"},
         -1,
         "info string learned the game's result: Black won (mate on the board)"},
        {"an undecided game",
         {"position startpos moves f2f3 e7e5", "go movetime 100", "ucinewgame"},
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        UciProcess engine(dir.path);
        ASSERT_TRUE(engine.Started());
        engine.Send("setoption name Learning value true");
        std::vector<std::string> lines;
        for (const std::string& command : c.commands) {
            engine.Send(command);
            if (command.rfind("go", 0) == 0) {
                std::vector<std::string> before = Until(engine, "bestmove");
                lines.insert(lines.end(), before.begin(), before.end());
            }
        }
        engine.Send("isready");
        std::vector<std::string> before = Until(engine, "readyok");
        lines.insert(lines.end(), before.begin(), before.end());
        int learnedLines = 0;
        for (const std::string& l : lines)
            if (l.rfind("info string learned", 0) == 0) ++learnedLines;
        EXPECT_EQ(learnedLines, c.said[0] ? 1 : 0);
        if (c.said[0]) {
            EXPECT_TRUE(Has(lines, c.said));
        }
        engine.Send("quit");
        EXPECT_EQ(engine.Finish(), 0);
        const std::vector<LearnBranch> records = TreeRecords(dir);
        ASSERT_GE(records.size(), 3u);
        // The path (f3, e5, and g4) and the search's own move: all of them.
        for (const LearnBranch& r : records) EXPECT_EQ(r.winBalance, c.balance);
    }
}

TEST(UciLearning, AGameMatedOnTheBoardIsLearnedAtQuit) {
    TempDir dir;
    ASSERT_TRUE(StoreSearch(dir, {"f2f3", "e7e5", "g2g4"}, "d8h4", 100));
    UciProcess engine(dir.path);
    ASSERT_TRUE(engine.Started());
    engine.Send("setoption name Learning value true");
    // White, the engine, is mated: the last position given says so.
    engine.Send("position startpos moves f2f3 e7e5 g2g4 d8h4");
    engine.Send("go movetime 100");
    std::string best;
    ASSERT_TRUE(engine.WaitFor("bestmove", BOUND_MS, &best));
    EXPECT_EQ(best, "bestmove 0000");
    engine.Send("quit");
    EXPECT_EQ(engine.Finish(), 0);
    const std::vector<LearnBranch> records = TreeRecords(dir);
    ASSERT_EQ(records.size(), 4u);
    for (const LearnBranch& r : records) EXPECT_EQ(r.winBalance, -1);
}

// The result as the game's record decides it, with the searches' scores
// given as a search would report them.
TEST(UciGameLearning, TheResultComesFromTheBoardOrFromSearchesThatAgree) {
    struct Answer {
        const char* move;
        int whiteScore;
        int mateIn;
    };
    struct Case {
        const char* what;
        std::vector<const char*> moves;  // from the initial position
        std::vector<Answer> answers;     // each the engine's answer, the opponent's move after it
        int winner;
    };
    // White (the engine) answers; Black's replies come from the list.
    const Case cases[] = {
        {"three searches beyond the margin",
         {},
         {{"e2e4", 600, 0}, {"d2d4", 700, 0}, {"g1f3", 900, 0}},
         1},
        {"two are not enough", {}, {{"e2e4", 20, 0}, {"d2d4", 700, 0}, {"g1f3", 900, 0}}, 0},
        {"the last must agree", {}, {{"e2e4", 600, 0}, {"d2d4", 700, 0}, {"g1f3", 400, 0}}, 0},
        {"against the engine", {}, {{"e2e4", -600, 0}, {"d2d4", -700, 0}, {"g1f3", -900, 0}}, 2},
        {"a mate found", {}, {{"e2e4", 30, 0}, {"d2d4", 32000, 4}}, 1},
        {"a mate against the engine", {}, {{"e2e4", 30, 0}, {"d2d4", -32000, -3}}, 2},
    };
    const char* replies[] = {"a7a6", "b7b6", "c7c6", "h7h6"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UciGameLearning game;
        ChessBoard board;
        game.PositionGiven(board, true);
        unsigned number = 0;
        for (size_t i = 0; i < c.answers.size(); ++i) {
            UciEngine::Answer a;
            a.number = ++number;
            a.plies = board.GetPlyCount();
            a.hash = board.hashCode;
            a.move = Coordinate(c.answers[i].move);
            a.whiteScore = c.answers[i].whiteScore;
            a.mateIn = c.answers[i].mateIn;
            game.TakeAnswer(a);
            ASSERT_TRUE(Play(board, {c.answers[i].move, replies[i]}));
            game.PositionGiven(board, true);
        }
        const char* how = "";
        EXPECT_EQ(game.Winner(&how), c.winner);
    }
    // An answer to another position (a search of analysis) is not the game's.
    UciGameLearning game;
    ChessBoard board;
    game.PositionGiven(board, true);
    UciEngine::Answer a;
    a.number = 1;
    a.plies = 3;
    a.mateIn = 2;
    a.move = Coordinate("e2e4");
    game.TakeAnswer(a);
    const char* how = "";
    EXPECT_EQ(game.Winner(&how), 0);
}

}  // namespace
