// Moves typed at the console in standard algebraic notation, after the
// program's own notation has refused them, through the human player.
#include <gtest/gtest.h>

#include <string>

#include "board/ucimove.h"
#include "tests/ui/console.h"
#include "ui/human.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
constexpr const char* PAWNS_FACE = "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* TWO_KNIGHTS = "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1";
constexpr const char* TWO_ROOKS_BLACK = "r3k3/8/8/8/8/8/7K/r7 b - - 0 1";
constexpr const char* CASTLES = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
constexpr const char* CASTLES_BLACK = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
constexpr const char* BACK_RANK = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
constexpr const char* SCHOLAR = "r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 2 4";
constexpr const char* PROMOTES = "8/4P3/8/8/8/8/k7/4K3 w - - 0 1";
constexpr const char* PROMOTES_OR_TAKES = "3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1";
constexpr const char* PROMOTES_BLACK = "4k3/8/8/8/8/8/p7/4K3 b - - 0 1";
// A bishop and a b-pawn can both take the pawn on c3.
constexpr const char* BISHOP_OR_PAWN = "4k3/8/8/8/8/2p5/1P1B4/4K3 w - - 0 1";
constexpr const char* PAWN_ONLY = "4k3/8/8/8/8/2p5/1P6/4K3 w - - 0 1";
constexpr const char* KNIGHT_ON_C3 = "4k3/8/8/8/8/2n5/1P1B4/4K3 w - - 0 1";

// A knight pinned to its king; a king next to a rook it may not step beside.
constexpr const char* PINNED = "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1";
constexpr const char* ROOK_BESIDE = "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1";

struct TypedCase {
    const char* fen;
    const char* typed;
    const char* uci;  // the move played, or null when the text is refused
    bool asks;        // the promotion piece is asked for (and answered N)
    // The refusal of a text standard notation reads as a move that is not
    // legal, after "!!! "; null for "??? ", the answer to a text that is no
    // move at all.
    const char* why = nullptr;
};

const TypedCase TYPED_CASES[] = {
    // legal, both colours
    {START, "Nf3", "g1f3", false},
    {START, "Ng1-f3", "g1f3", false},
    {START, "Ng1f3", "g1f3", false},
    {START, "Nc3!?", "b1c3", false},
    {PAWNS_FACE, "exd5", "e4d5", false},
    {AFTER_E4, "Nf6", "g8f6", false},
    {AFTER_E4, "Nbc6", "b8c6", false},
    {CASTLES, "0-0", "e1g1", false},
    {CASTLES, "0-0-0", "e1c1", false},
    {CASTLES_BLACK, "0-0", "e8g8", false},
    {CASTLES_BLACK, "O-O-O", "e8c8", false},
    {BACK_RANK, "Ra8#", "a1a8", false},
    {SCHOLAR, "Qxf7#", "h5f7", false},
    // told apart by file or rank
    {TWO_KNIGHTS, "Nbd2", "b1d2", false},
    {TWO_KNIGHTS, "Nfd2", "f1d2", false},
    {TWO_ROOKS_BLACK, "R8a4", "a8a4", false},
    {TWO_ROOKS_BLACK, "R1a4", "a1a4", false},
    // ambiguous
    {TWO_KNIGHTS, "Nd2", nullptr, false, "Nd2 could be Nbd2 or Nfd2"},
    {TWO_KNIGHTS, "N1d2", nullptr, false, "N1d2 could be Nbd2 or Nfd2"},
    {TWO_ROOKS_BLACK, "Ra4", nullptr, false, "Ra4 could be R8a4 or R1a4"},
    // illegal here, or not standard notation
    {START, "Nd2", nullptr, false, "Nd2 is not legal: no White knight can go to d2"},
    {START, "Ke2", nullptr, false, "Ke2 is not legal: no White king can go to e2"},
    {START, "0-0", nullptr, false,
     "0-0 is not legal: White cannot castle king-side now (in check, the king or the rook has "
     "moved, or a square between is taken or attacked)"},
    {AFTER_E4, "Nf3", nullptr, false, "Nf3 is not legal: no Black knight can go to f3"},
    {CASTLES, "Nf3", nullptr, false, "Nf3 is not legal: no White knight can go to f3"},
    {PINNED, "Nc3", nullptr, false, "Nc3 is not legal: the White king would be in check"},
    {ROOK_BESIDE, "Ke2", nullptr, false, "Ke2 is not legal: the White king would be in check"},
    {START, "exd5", nullptr, false, "exd5 is not legal: no White pawn on the e-file can go to d5"},
    {TWO_KNIGHTS, "Ngd2", nullptr, false,
     "Ngd2 is not legal: no White knight on the g-file can go to d2"},
    {TWO_KNIGHTS, "N3d2", nullptr, false,
     "N3d2 is not legal: no White knight on rank 3 can go to d2"},
    {START, "e5", nullptr, false, "e5 is not legal: no White pawn can go to e5"},
    {START, "nf3", nullptr, false},
    {START, "NF3", nullptr, false},
    {START, "Nf3x", nullptr, false},
    // promotions with their piece are not asked for, both colours
    {PROMOTES, "e8=Q", "e7e8q", false},
    {PROMOTES, "e8=N", "e7e8n", false},
    {PROMOTES, "e8R", "e7e8r", false},
    {PROMOTES, "e7-e8=B", "e7e8b", false},
    {PROMOTES_OR_TAKES, "exd8=R+", "e7d8r", false},
    {PROMOTES_BLACK, "a1=Q+", "a2a1q", false},
    {PROMOTES_BLACK, "a2-a1=N", "a2a1n", false},
    // without a piece the pawn's move is one move and the piece is asked
    {PROMOTES_OR_TAKES, "exd8", "e7d8n", true},
    {PROMOTES_BLACK, "a2a1", "a2a1n", true},
    {PROMOTES, "e8", "e7e8n", true},
    {PROMOTES, "e8=K", nullptr, false},
    // the program's own reading goes first: a lower-case b is its bishop
    {BISHOP_OR_PAWN, "bxc3", "d2c3", false},
    {BISHOP_OR_PAWN, "Pxc3", "b2c3", false},
    {PAWN_ONLY, "bxc3", "b2c3", false},
    // ... which names the captured pawn, so a knight there is taken in SAN
    {KNIGHT_ON_C3, "bxc3", "b2c3", false},
    {KNIGHT_ON_C3, "Bxc3", "d2c3", false},
    {KNIGHT_ON_C3, "Pxc3", "b2c3", false},
};

TEST(StandardNotationAtThePrompt, PlaysTheOneLegalMoveItNames) {
    for (const TypedCase& c : TYPED_CASES) {
        SCOPED_TRACE(std::string(c.fen) + " '" + c.typed + "'");
        // The second line answers a promotion question, if one comes.
        Console console(std::string(c.typed) + "\nn\n");
        HumanChessPlayer human(*console.ui);
        ChessBoard board;
        ASSERT_TRUE(board.SetupFromFen(c.fen).ok);
        Move move;
        int thinkTime = 0;
        bool moved = human.GetMove(board, move, thinkTime);
        std::string out = console.Out();
        if (c.uci == nullptr) {
            EXPECT_FALSE(moved);
            const std::string prompt = board.WhiteToMove() ? "White move> " : "Black move> ";
            const std::string answer =
                c.why != nullptr ? "!!! " + std::string(c.why) + "\n" + prompt : "??? ";
            EXPECT_EQ(out.rfind(prompt + answer, 0), 0u) << out;
            continue;
        }
        ASSERT_TRUE(moved) << out;
        Move expected;
        ASSERT_EQ(ParseUciMove(board, c.uci, expected), UciMoveStatus::OK);
        EXPECT_TRUE(move.SameMove(expected)) << out;
        EXPECT_EQ(out.find("Promote pawn") != std::string::npos, c.asks) << out;
        EXPECT_EQ(board.GetPlyCount(), 0);
    }
}

TEST(StandardNotationAtThePrompt, ATypedPieceIsNotLeftForALaterQuestion) {
    // The piece of a standard-notation promotion that was refused later must
    // not answer the next promotion question.
    Console console("e8=N\ne8\nr\n");
    ChessBoard board;
    ASSERT_TRUE(board.SetupFromFen(PROMOTES).ok);
    int source = 0, dest = 0;
    ASSERT_TRUE(console.ui->ReadMove(board, source, dest));
    ASSERT_TRUE(console.ui->ReadMove(board, source, dest));
    EXPECT_EQ(console.ui->AskPawnPromote(dest, SIDE_WHITE), PROMOTE_ROOK);
}

}  // namespace
