/*
 * Checks how FormatMove writes a move in the program's own notation and how SquareName names a
 * board offset. One table of positions, UCI moves and expected texts feeds two tests: each case
 * sets up its board, has ParseUciMove make the move record and formats it, and the second test
 * compares the board with a copy taken beforehand. The other tests build records by hand or alter
 * a parsed one, to cover input that is no move and the check mark carried in the source.
 */
#include "board/notation.h"

#include <gtest/gtest.h>

#include "board/ucimove.h"
#include "tests/ui/fakeui.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct NotationCase {
    const char* fen;
    const char* move;  // UCI text of a legal move
    const char* text;
};

// A text combines several rules. With white's only rook on a1 against r3k2r, a1a8 gives RxRa8+:
// the mover has no twin and carries no square, the captured rook has one on h8 and is named Ra8,
// and the king on e8 is in check along the emptied rank.
const NotationCase NOTATION_CASES[] = {
    // Pawns by their squares, pieces by their letter.
    {START, "e2e4", "e2-e4"},
    {START, "g1f3", "N-f3"},  // two knights, but only one reaches f3
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "g8f6", "N-f6"},
    // Both knights reach d2: the mover's square is kept.
    {"rnbqkbnr/pppppppp/8/8/8/5N2/PPP1PPPP/RNBQKB1R w KQkq - 0 1", "b1d2", "Nb1-d2"},
    {"rnbqkbnr/pppppppp/8/8/8/5N2/PPP1PPPP/RNBQKB1R w KQkq - 0 1", "f3d2", "Nf3-d2"},
    // A single piece of its kind never carries its square.
    {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", "c1g5", "B-g5"},
    {"4k3/8/8/6p1/8/8/8/2B1K3 w - - 0 1", "c1g5", "Bxg5"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1e2", "K-e2"},
    // Queens reach along both kinds of line.
    {"4k3/8/8/8/8/8/Q7/3QK3 w - - 0 1", "d1d4", "Q-d4"},
    {"4k3/8/8/8/8/8/Q7/3QK3 w - - 0 1", "a2d5", "Qa2-d5"},
    // Black rooks: a blocked twin does not count, an open one does.
    {"r3k2r/8/8/8/8/8/8/4K3 b - - 0 1", "a8d8", "R-d8"},
    {"r6r/4k3/8/8/8/8/8/4K3 b - - 0 1", "a8d8", "Ra8-d8"},
    // The captured piece is named, with its square only when it has a twin.
    {"r1bqkbnr/pppppppp/8/3n4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1", "e4d5", "e4xNd5"},
    {"r1bqkb1r/pppppppp/8/3n4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1", "e4d5", "e4xN"},
    {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", "e4xQ"},
    {"4k3/8/8/3p4/8/2N5/8/4K3 w - - 0 1", "c3d5", "Nxd5"},
    {"r3k2r/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "RxRa8+"},
    // Marks: check, mate, stalemate.
    {"3k4/8/8/8/R6R/8/8/4K3 w - - 0 1", "a4d4", "Ra4-d4+"},
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "R-a8 mate"},
    {"k7/8/8/1Q6/8/8/8/7K w - - 0 1", "b5b6", "Q-b6 stale"},
    {"rnbqkbnr/ppppp2p/5p2/6p1/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1", "d1h5", "Q-h5 mate"},
    // Castling.
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+"},
    {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", "O-O-O"},
    {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", "O-O"},
    // Promotions: the target square, and the captured piece always in full.
    {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8q", "e7-e8/Q"},
    {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8n", "e7-e8/N"},
    {"3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7d8n", "e7xRd8/N"},
    {"5r2/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7f8b", "e7xRf8/B"},
    {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b2a1r", "b2xRa1/R+"},
    {"4k3/8/8/8/8/8/p7/7K b - - 0 1", "a2a1q", "a2-a1/Q+"},
    // En passant, both colours and both directions.
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "e5xd6 e.p."},
    {"4k3/8/8/4Pp2/8/8/8/4K3 w - f6 0 1", "e5f6", "e5xf6 e.p."},
    {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", "e4xd3 e.p."},
    {"4k3/8/8/8/4pP2/8/8/4K3 b - f3 0 1", "e4f3", "e4xf3 e.p."},
};

TEST(FormatMove, WritesEachKindOfMove) {
    for (const NotationCase& c : NOTATION_CASES) {
        ChessBoard board = BoardFromFen(c.fen);
        Move move;
        // ParseUciMove fills the move, check mark included, so a case that does not parse ends the
        // test here instead of formatting an unset record.
        ASSERT_EQ(ParseUciMove(board, c.move, move), UciMoveStatus::OK) << c.fen << " " << c.move;
        char text[MOVE_TEXT_SIZE];
        FormatMove(board, move, text);
        EXPECT_STREQ(text, c.text) << c.fen << " " << c.move;
    }
}

TEST(FormatMove, LeavesTheBoardAsItWas) {
    for (const NotationCase& c : NOTATION_CASES) {
        ChessBoard board = BoardFromFen(c.fen);
        // The copy is taken before the parse as well, so a change made by ParseUciMove would show
        // too.
        ChessBoard before(board);
        Move move;
        ASSERT_EQ(ParseUciMove(board, c.move, move), UciMoveStatus::OK);
        char text[MOVE_TEXT_SIZE];
        FormatMove(board, move, text);
        EXPECT_TRUE(board.IsConsistent()) << c.fen;
        EXPECT_EQ(board.hashCode, before.hashCode);
        EXPECT_EQ(board.flags, before.flags);
        EXPECT_EQ(board.plyCount, before.plyCount);
        EXPECT_EQ(board.whiteToMove, before.whiteToMove);
        // The 144 entries are the 12 by 12 board with its border; the first difference ends the
        // test.
        for (int o = 0; o < 144; ++o) ASSERT_EQ(board.board[o], before.board[o]) << c.fen;
    }
}

TEST(FormatMove, RecordsThatAreNotMovesGiveQuestionMarks) {
    ChessBoard board;
    // Edits hold the square in the source and EDIT_RECORD plus a piece code in dest, so the first
    // two name no target square. The last two start from a2 (38), but 120 and 127 lie in the
    // border above the eighth rank, which ends at 117.
    Move records[] = {MakeMove(52, EDIT_RECORD + 2), MakeMove(0, EDIT_RECORD), MakeMove(38, 120),
                      MakeMove(38, 127)};
    for (Move record : records) {
        char text[MOVE_TEXT_SIZE];
        FormatMove(board, record, text);
        EXPECT_STREQ(text, "~??") << int(record.dest);
    }
    EXPECT_TRUE(board.IsConsistent());
}

TEST(FormatMove, CheckMarkBitOfTheSourceIsIgnored) {
    ChessBoard board = BoardFromFen("3k4/8/8/8/R6R/8/8/4K3 w - - 0 1");
    Move move;
    ASSERT_EQ(ParseUciMove(board, "a4d4", move), UciMoveStatus::OK);
    ASSERT_TRUE(move.GivesCheck());
    Move bare = move;
    // Squares end at 117 and need seven bits, so the mask clears the check mark and keeps a4,
    // which is 26 + 3 * 12 = 62.
    bare.source &= 0x7F;
    char marked[MOVE_TEXT_SIZE], plain[MOVE_TEXT_SIZE];
    FormatMove(board, move, marked);
    FormatMove(board, bare, plain);
    EXPECT_STREQ(marked, plain);
}

// Offsets count 12 to a rank from a1 at 26, so e4 is 26 + 3 * 12 + 4 = 66. 25 and 34 are the
// border squares beside a1 and h1, 118 the one beside h8.
TEST(SquareName, NamesCornersAndRefusesBorderSquares) {
    struct {
        int offset;
        const char* name;
    } cases[] = {{26, "a1"}, {33, "h1"}, {38, "a2"}, {110, "a8"}, {117, "h8"},
                 {66, "e4"}, {25, "??"}, {34, "??"}, {118, "??"}, {0, "??"}};
    for (const auto& c : cases) {
        char name[3];
        SquareName(c.offset, name);
        EXPECT_STREQ(name, c.name) << c.offset;
    }
}

}  // namespace
