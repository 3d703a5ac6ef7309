// Positions and games from outside at the console: a FEN set up as edits the
// way a game file holds it, a PGN file's game loaded by "load", the "fen"
// command, and the usage lines of commands given without what they need.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/gamefile.h"
#include "board/san.h"
#include "tests/tools/toolrun.h"
#include "tests/ui/console.h"
#include "ui/gameload.h"
#include "ui/pgnwrite.h"

namespace {

// Board, side, castling and en passant: what a set-up must reproduce.
std::string Fields(const ChessBoard& board) {
    char text[128];
    board.WriteFen(text, sizeof text);
    std::string fen = text;
    size_t end = 0;
    for (int k = 0; k < 4; ++k) end = fen.find(' ', k == 0 ? 0 : end + 1);
    return fen.substr(0, end);
}

// The SAN of the board's real moves, replayed from its history.
std::vector<std::string> Moves(const ChessBoard& game) {
    auto board = std::make_unique<ChessBoard>();
    std::vector<std::string> moves;
    for (int i = 0; i < game.GetPlyCount(); ++i) {
        Move record = game.GetPastMove(i);
        if (record.IsEditRecord()) {
            board->ReplayEditRecord(record);
            continue;
        }
        Move legal;
        EXPECT_TRUE(board->FindLegalMove(record, legal));
        char san[SAN_SIZE];
        WriteSan(*board, legal, san);
        moves.push_back(san);
        UnmoveInfo info;
        board->MakeMoveForSide(legal, info, true, true);
    }
    return moves;
}

// The legal moves, as coordinates, in generation order.
std::string LegalMoves(ChessBoard& board) {
    MoveList legal;
    board.GenMoves(legal, nullptr);
    std::string text;
    for (int i = 0; i < legal.count; ++i)
        text += std::to_string(legal.m[i].From()) + ":" + std::to_string(legal.m[i].dest) + " ";
    return text;
}

const char* const SET_UPS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
    "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
    "4k3/8/8/8/8/8/4P3/4K3 b - - 12 40",
    // castling rights kept, lost although king and rook stand at home, lost
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b - - 0 1",
    // en passant for either side, and one with no pawn to take
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    // the kings change places, or one stands where the other was
    "4K3/8/8/8/8/8/8/4k3 w - - 0 1",
    "8/8/8/8/8/8/8/4k2K b - - 0 1",
    "4K3/8/8/8/8/8/8/6k1 w - - 0 1",
    // in check, and a crowded middle game
    "4k3/8/8/8/8/8/8/r3K3 w - - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 4 9",
};

TEST(FenAsEdits, SetsUpThePositionAsEditRecordsAGameFileHolds) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    for (const char* fen : SET_UPS) {
        SCOPED_TRACE(fen);
        auto expected = std::make_unique<ChessBoard>();
        ASSERT_TRUE(expected->SetupFromFen(fen).ok);
        auto board = std::make_unique<ChessBoard>();
        PlayUciMoves(*board, {"e2e4"});  // a game under way is replaced
        FenResult setup = SetUpFenAsEdits(*board, fen);
        ASSERT_TRUE(setup.ok) << setup.message;
        EXPECT_EQ(Fields(*board), Fields(*expected));
        EXPECT_EQ(LegalMoves(*board), LegalMoves(*expected));
        // Edits and at most the two moves that give the side to move and
        // the en-passant right.
        EXPECT_LE(Moves(*board).size(), 2u);

        // A game file holds it: saved and loaded, the same position.
        const std::string path = dir.File("setup.gam");
        ASSERT_TRUE(SaveGame(*board, path.c_str()));
        auto loaded = std::make_unique<ChessBoard>();
        bool whole = false;
        ASSERT_TRUE(LoadGame(*loaded, path.c_str(), &whole));
        EXPECT_TRUE(whole);
        EXPECT_EQ(Fields(*loaded), Fields(*expected));

        // The PGN of the game starts from the same position.
        std::string pgn, error;
        ASSERT_TRUE(WritePgnGame(board->gameHistory, board->GetPlyCount(), PgnTags(), pgn, error))
            << error;
        const size_t tag = pgn.find("[FEN \"");
        // A position the moves alone reach needs no edit, and no FEN tag.
        if (!board->editedFlag) {
            EXPECT_EQ(tag, std::string::npos) << pgn;
            continue;
        }
        ASSERT_NE(tag, std::string::npos) << pgn;
        auto fromPgn = std::make_unique<ChessBoard>();
        const std::string written = pgn.substr(tag + 6, pgn.find('"', tag + 6) - tag - 6);
        ASSERT_TRUE(fromPgn->SetupFromFen(written.c_str()).ok) << written;
        EXPECT_EQ(Fields(*fromPgn), Fields(*expected)) << pgn;
    }
}

TEST(FenAsEdits, ARefusedFenLeavesTheGameAsItWas) {
    const char* const refused[] = {
        "",
        "8/8/8/8/8/8/8/8 w - - 0 1",                                  // no kings
        "4k3/8/8/8/8/8/8/4K3",                                        // two fields
        "4k3/8/8/8/8/8/8/4K3 w K - 0 1",                              // a right without its rook
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1",  // no pawn made it
        "4k3/8/8/8/8/8/8/r3K3 b - - 0 1",  // White in check, Black to move
    };
    for (const char* fen : refused) {
        SCOPED_TRACE(fen);
        auto board = std::make_unique<ChessBoard>();
        PlayUciMoves(*board, {"e2e4", "e7e5"});
        const std::string before = Fields(*board);
        FenResult setup = SetUpFenAsEdits(*board, fen);
        EXPECT_FALSE(setup.ok);
        EXPECT_NE(setup.message[0], 0);
        EXPECT_EQ(Fields(*board), before);
        EXPECT_EQ(board->GetPlyCount(), 2);
        EXPECT_FALSE(board->editedFlag);
    }
}

// Three games: one with comments and a variation, one from a set-up position
// with Black to move, one with an illegal move.
const char* const THREE_GAMES =
    "[Event \"one\"]\n[Result \"1-0\"]\n\n"
    "1. e4 {the king's pawn} e5 (1... c5 2. Nf3) 2. Nf3 Nc6 3. Bb5 a6 1-0\n\n"
    "[Event \"two\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 30\"]\n\n"
    "30... Kd7 31. e4 Ke6 *\n\n"
    "[Event \"three\"]\n\n"
    "1. d4 d5 2. Nf6 *\n";

class PgnFileLoad : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.Ok());
        WriteText(dir.File("g.pgn"), THREE_GAMES);
    }
    TempDir dir;
};

TEST_F(PgnFileLoad, TheGameAskedForBecomesTheGame) {
    const std::string path = dir.File("g.pgn");
    auto board = std::make_unique<ChessBoard>();
    std::string why;
    ASSERT_EQ(LoadPgnGame(*board, path.c_str(), 1, why), PgnLoad::LOADED) << why;
    EXPECT_EQ(Moves(*board), (std::vector<std::string>{"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"}));
    EXPECT_FALSE(board->editedFlag);

    ASSERT_EQ(LoadPgnGame(*board, path.c_str(), 2, why), PgnLoad::LOADED) << why;
    EXPECT_EQ(Fields(*board), "8/8/4k3/8/4P3/8/8/4K3 w - -");
    EXPECT_TRUE(board->editedFlag);
    std::vector<std::string> moves = Moves(*board);
    // The move that gives Black the move, then the game's own.
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(moves.begin() + 1, moves.end()),
              (std::vector<std::string>{"Kd7", "e4", "Ke6"}));
}

TEST_F(PgnFileLoad, ARefusedGameLeavesTheBoardAndSaysWhy) {
    const std::string path = dir.File("g.pgn");
    WriteText(dir.File("empty.pgn"), "\n");
    std::filesystem::create_directory(dir.File("folder.pgn"));
    struct Case {
        std::string path;
        int number;
        PgnLoad answer;
        const char* why;
    } cases[] = {
        {path, 3, PgnLoad::REFUSED, "game 3 (line 14): move 2. Nf6 is not a legal move for White"},
        {path, 4, PgnLoad::REFUSED, "it holds only 3 games"},
        {dir.File("empty.pgn"), 1, PgnLoad::REFUSED, "it holds no games"},
        {dir.File("missing.pgn"), 1, PgnLoad::CANNOT_OPEN, ""},
        {dir.File("folder.pgn"), 1, PgnLoad::CANNOT_OPEN, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.number));
        auto board = std::make_unique<ChessBoard>();
        PlayUciMoves(*board, {"g1f3"});
        std::string why;
        EXPECT_EQ(LoadPgnGame(*board, c.path.c_str(), c.number, why), c.answer);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(Moves(*board), std::vector<std::string>{"Nf3"});
    }
}

TEST_F(PgnFileLoad, PgnIsToldFromAGameFileByNameOrByItsFirstBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        bool pgn;
    } cases[] = {
        {"a.pgn", "anything", true},
        {"b.PGN", "", true},
        {"c.txt", "[Event \"x\"]\n", true},
        {"d.txt", "\r\n\n1. e4 e5 *\n", true},
        {"e.txt", "{a comment} 1. d4 *\n", true},
        // game files: Nf3 (g1 = 0x20, f3 = 0x37), and an edit of f6 ('[')
        {"f.gam", std::string("\x20\x37\x00\x00", 4), false},
        {"g.gam", std::string("\x5b\xf2\x00\x00", 4), false},
        {"h.gam", "", false},
    };
    for (const Case& c : cases) {
        WriteText(dir.File(c.name), c.bytes);
        EXPECT_EQ(IsPgnFile(dir.File(c.name).c_str()), c.pgn) << c.name;
    }
    EXPECT_FALSE(IsPgnFile(dir.File("missing.gam").c_str()));
}

// Runs the lines at the prompt on the board; what the console printed.
std::string AtThePrompt(ChessBoard& board, const std::string& lines, bool* answered = nullptr,
                        int* dest = nullptr) {
    Console console(lines);
    int source = -1, to = -1;
    const bool answer = console.ui->ReadMove(board, source, to);
    if (answered) *answered = answer;
    if (dest) *dest = to;
    return console.Out() + console.Err();
}

TEST_F(PgnFileLoad, LoadThenPgnGivesTheSameMoves) {
    for (int number : {1, 2}) {
        SCOPED_TRACE(number);
        const std::string out = dir.File("out" + std::to_string(number) + ".pgn");
        auto board = std::make_unique<ChessBoard>();
        std::string text =
            AtThePrompt(*board, "load " + dir.File("g.pgn") + (number == 2 ? " 2" : "") + "\npgn " +
                                    out + "\n");
        EXPECT_NE(text.find("Successfully loaded game " + std::to_string(number) +
                            " of PGN file '" + dir.File("g.pgn") + "'"),
                  std::string::npos)
            << text;
        auto original = std::make_unique<ChessBoard>();
        auto again = std::make_unique<ChessBoard>();
        std::string why;
        ASSERT_EQ(LoadPgnGame(*original, dir.File("g.pgn").c_str(), number, why), PgnLoad::LOADED);
        ASSERT_EQ(LoadPgnGame(*again, out.c_str(), 1, why), PgnLoad::LOADED) << why << "\n"
                                                                             << ReadText(out);
        EXPECT_EQ(Moves(*board), Moves(*original));
        // The game written from its set-up position starts there.
        std::vector<std::string> read = Moves(*again), played = Moves(*original);
        if (number == 2) played.erase(played.begin());  // the move that gave Black the move
        if (number == 2) read.erase(read.begin());
        EXPECT_EQ(read, played) << ReadText(out);
        EXPECT_EQ(Fields(*again), Fields(*original));
    }
}

TEST_F(PgnFileLoad, TheConsoleSaysWhatIsWrongAndKeepsTheGame) {
    WriteText(dir.File("notnamed.txt"), THREE_GAMES);
    struct Case {
        std::string line;
        std::string said;
    } cases[] = {
        {"load " + dir.File("g.pgn") + " 3",
         "!!! PGN file '" + dir.File("g.pgn") +
             "' not loaded, the game is as it was: game 3 (line 14): move 2. Nf6 is not a legal "
             "move for White\n"},
        {"load " + dir.File("g.pgn") + " 9",
         "' not loaded, the game is as it was: it holds only 3 games\n"},
        {"load " + dir.File("g.pgn") + " x",
         "!!! The game's number in a PGN file is a whole "
         "number from 1\n!!! Use: load FILE"},
        {"load " + dir.File("g.pgn") + " 0", "!!! The game's number in a PGN file is a whole"},
        {"load " + dir.File("nothing.pgn"), "Error opening file '"},
        {"fen 4k3/8/8/8/8/8/8/4K3 w K - 0 1",
         "!!! Invalid FEN: castling right K needs the white king on e1 and a rook on h1; the game "
         "is as it was\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto board = std::make_unique<ChessBoard>();
        PlayUciMoves(*board, {"e2e4"});
        std::string text = AtThePrompt(*board, c.line + "\n");
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
        EXPECT_EQ(Moves(*board), std::vector<std::string>{"e4"});
    }
    // A PGN file not named so is read as PGN all the same.
    auto board = std::make_unique<ChessBoard>();
    std::string text = AtThePrompt(*board, "load " + dir.File("notnamed.txt") + "\n");
    EXPECT_NE(text.find("Successfully loaded game 1 of PGN file"), std::string::npos) << text;
    EXPECT_EQ(Moves(*board).size(), 6u);
}

TEST(FenCommand, SetsUpTheGameAndHandsTheMoveToTheSideToMove) {
    struct Case {
        const char* fen;
        bool otherSide;  // the side to move changes: the game loop must ask the other player
    } cases[] = {
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", true},
        {"r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", false},
        // longer than the 79 characters of an ordinary line
        {"r1b1k1nr/p1p1p1p1/1p1p1p1p/1n1b1q2/2B1N1Q1/P1P1P1P1/1P1P1P1P/R3K2R w KQkq - 10 20",
         false},
        {"rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2", true},
    };
    ASSERT_GT(std::strlen(cases[3].fen) + 4, 79u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        auto board = std::make_unique<ChessBoard>();
        bool answered = false;
        int dest = -1;
        std::string text =
            AtThePrompt(*board, std::string("fen ") + c.fen + "\n", &answered, &dest);
        EXPECT_NE(text.find("Position set up from FEN\n"), std::string::npos) << text;
        auto expected = std::make_unique<ChessBoard>();
        ASSERT_TRUE(expected->SetupFromFen(c.fen).ok);
        EXPECT_EQ(Fields(*board), Fields(*expected));
        EXPECT_EQ(answered, c.otherSide);
        if (c.otherSide) {
            EXPECT_EQ(dest, 0);
        }
    }
    // Any other line that long is still refused whole.
    auto board = std::make_unique<ChessBoard>();
    std::string text = AtThePrompt(*board, "save " + std::string(90, 'x') + "\n");
    EXPECT_EQ(text, "White move> ??? White move> ");
}

// A known command without its argument, or with one it cannot take, is
// answered with its usage lines, and nothing changes.
TEST(CommandUsage, ACommandWithoutWhatItNeedsShowsItsUsage) {
    const struct {
        const char* line;
        const char* usage;
    } cases[] = {
        {"save", "!!! Use: save FILE    save the game to a game file\n"},
        {"save   ", "!!! Use: save FILE"},
        {"load",
         "!!! Use: load FILE    continue a game file's game, or a PGN file's first game\n"
         "         load FILE N  the N-th game of a PGN file (a name ending in .pgn)\n"},
        {"pgn", "!!! Use: pgn FILE     write the game so far as PGN\n"},
        {"time", "!!! Use: time 10      seconds a move for the computer players\n"},
        {"time soon", "!!! Use: time 10"},
        {"edit",
         "!!! Use: edit Pe4     put a piece on a square (PNBRQK White, pnbrqk Black)\n"
         "         edit .e4     empty a square\n"},
        {"edit Pe4x", "!!! Use: edit Pe4"},
        {"fen",
         "!!! Use: fen FEN      a new game from a FEN position (board side castling e.p.)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto board = std::make_unique<ChessBoard>();
        bool answered = true;
        std::string text = AtThePrompt(*board, std::string(c.line) + "\n", &answered);
        EXPECT_EQ(text.rfind(std::string("White move> ") + c.usage, 0), 0u) << text;
        EXPECT_FALSE(answered);  // the end of input after the prompt came back
        EXPECT_EQ(board->GetPlyCount(), 0);
        EXPECT_EQ(text.find("???"), std::string::npos) << text;
    }
}

}  // namespace
