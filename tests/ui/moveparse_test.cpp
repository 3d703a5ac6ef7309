/*
 * Checks the three steps between typed text and a stored move: finding the legal move that fits
 * the text, turning two squares into the destination byte with its special codes, and turning such
 * a byte back into squares. Most of the work is in tables, with a position, an input and an
 * expected answer per row. A row may expect a refusal, or a move that is built although it is not
 * legal, since MoveFromSquares leaves that question to the list of legal moves.
 */
#include "ui/moveparse.h"

#include <gtest/gtest.h>

#include <string>

#include "board/notation.h"
#include "board/ucimove.h"
#include "tests/ui/fakeui.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
// With the d-pawn gone, the knights on b1 and f3 can both go to d2.
constexpr const char* TWO_KNIGHTS_TO_D2 =
    "rnbqkbnr/pppppppp/8/8/8/5N2/PPP1PPPP/RNBQKB1R w KQkq - 0 1";
constexpr const char* KNIGHT_TAKES_PAWN =
    "rnbqkbnr/pppp1ppp/8/4p3/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 1";
// The same capture as above with a bishop on e5, which tells the square form from the piece form:
// a square after the "x" stands for a pawn.
constexpr const char* KNIGHT_TAKES_BISHOP =
    "rnbqk1nr/pppp1ppp/8/4b3/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 1";
constexpr const char* PAWNS_FACE = "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* PROMOTES = "8/4P3/8/8/8/8/k7/4K3 w - - 0 1";
// The pawn can go straight to e8 or take the rook on d8, so both kinds of promotion are legal at
// once.
constexpr const char* PROMOTES_OR_TAKES = "3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1";
// The en passant square d6 is set in the FEN; without it the pawn on e5 would have no capture.
constexpr const char* EN_PASSANT = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
constexpr const char* CASTLES = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";

// Reads two characters and ignores the rest, so for "e2e4" the start gives the source and the text
// two places on gives the destination.
int Square(const char* name) { return OffsetOf(name[0] - 'a', name[1] - '1'); }

struct ParseCase {
    const char* fen;
    const char* typed;
    const char* squares;  // "e2e4", or null when the text is refused
};

// Text is accepted when exactly one legal move fits it. None fitting, as with "e5" for White at
// the start, and two fitting, as with "N-d2", are refused alike.
const ParseCase PARSE_CASES[] = {
    // Castling is read without looking at the position.
    {START, "oo", "e1g1"},
    {START, "O-O", "e1g1"},
    {START, "ooo", "e1c1"},
    {START, "O-o-O", "e1c1"},
    {AFTER_E4, "oo", "e8g8"},
    {AFTER_E4, "o-o-o", "e8c8"},
    {START, "0-0", nullptr},
    // A square alone is a pawn move; a dash names a non-capture.
    {START, "e4", "e2e4"},
    {START, "d3", "d2d3"},
    {START, "e2-e4", "e2e4"},
    {START, "e5", nullptr},
    {AFTER_E4, "e5", "e7e5"},
    {START, "N-c3", "b1c3"},
    {START, "n-c3", "b1c3"},  // piece letters in either case
    {AFTER_E4, "N-f6", "g8f6"},
    {TWO_KNIGHTS_TO_D2, "N-d2", nullptr},  // two knights fit
    {TWO_KNIGHTS_TO_D2, "Nb1-d2", nullptr},
    {START, "b1-c3", nullptr},  // a square on the left must hold a pawn
    {START, "Nf3", nullptr},
    {START, "Ng1-f3", nullptr},
    {START, "E2E4", nullptr},  // squares are lower case
    {START, "N-F3", nullptr},
    {START, "", nullptr},
    {START, "-", nullptr},
    {START, "x", nullptr},
    // Captures name the piece taken, or the square of a pawn taken.
    {KNIGHT_TAKES_PAWN, "Nxe5", "f3e5"},
    {KNIGHT_TAKES_PAWN, "NxP", "f3e5"},
    {KNIGHT_TAKES_BISHOP, "Nxe5", nullptr},
    {KNIGHT_TAKES_BISHOP, "NxB", "f3e5"},
    {KNIGHT_TAKES_BISHOP, "nxb", "f3e5"},
    {PAWNS_FACE, "e4xd5", "e4d5"},
    {PAWNS_FACE, "PxP", "e4d5"},
    {PAWNS_FACE, "e4xP", "e4d5"},
    {PAWNS_FACE, "exd5", nullptr},
    {PAWNS_FACE, "NxRa8", nullptr},
    {PAWNS_FACE, "NXP", nullptr},  // only a lower-case x separates a capture
    {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", "KxR", "e1e2"},
    // A promotion counts as one move; the piece is asked for later.
    {PROMOTES, "e8", "e7e8"},
    {PROMOTES, "e7-e8", "e7e8"},
    {PROMOTES_OR_TAKES, "PxR", "e7d8"},
    {PROMOTES_OR_TAKES, "e7xR", "e7d8"},
    {PROMOTES_OR_TAKES, "e7xRd8", nullptr},
    // En passant is typed as "ep".
    {EN_PASSANT, "ep", "e5d6"},
    {EN_PASSANT, "E.P.", "e5d6"},
    {EN_PASSANT, "e5xd6", nullptr},
    {START, "ep", nullptr},
    // A king move to the castling square is the castling itself.
    {CASTLES, "K-g1", "e1g1"},
    {CASTLES, "K-c1", "e1c1"},
};

TEST(ParseMove, FindsTheOneLegalMoveThatFits) {
    for (const ParseCase& c : PARSE_CASES) {
        ChessBoard board = BoardFromFen(c.fen);
        // Values no square can have, so a match that fails to set them cannot pass.
        int source = -1, dest = -1;
        bool found = ParseMove(c.typed, board, source, dest);
        if (!c.squares) {
            EXPECT_FALSE(found) << c.fen << " '" << c.typed << "'";
            // For refused text the two outputs are not checked, so callers should not rely on
            // them.
            continue;
        }
        ASSERT_TRUE(found) << c.fen << " '" << c.typed << "'";
        EXPECT_EQ(source, Square(c.squares)) << c.fen << " '" << c.typed << "'";
        EXPECT_EQ(dest, Square(c.squares + 2)) << c.fen << " '" << c.typed << "'";
        EXPECT_TRUE(board.IsConsistent());
    }
}

// The part after the dash is a valid square, so it is the 500 characters before it that must be
// refused without overrunning any storage.
TEST(ParseMove, LongTextIsRefusedWithoutHarm) {
    ChessBoard board;
    std::string text(500, 'e');
    text += "-e4";
    int source = 0, dest = 0;
    EXPECT_FALSE(ParseMove(text.c_str(), board, source, dest));
}

// The list is used again without being cleared, and the counts go 2, 1, 0, so each call starts it
// afresh. The queen has no move to h5 because the pawn on e2 blocks the diagonal.
TEST(MatchNonCapture, CountsEveryFittingMove) {
    ChessBoard board = BoardFromFen(TWO_KNIGHTS_TO_D2);
    MoveList fits;
    MatchNonCapture(board, "N", "d2", fits);
    EXPECT_EQ(fits.count, 2);
    MatchNonCapture(board, "P", "e4", fits);
    EXPECT_EQ(fits.count, 1);
    MatchNonCapture(board, "Q", "h5", fits);
    EXPECT_EQ(fits.count, 0);
}

// MoveFromSquares: the dest byte worked out from two squares, and whether the
// promotion piece was asked for.
struct SquaresCase {
    const char* fen;
    const char* squares;
    // For castling, en passant and promotion this is a code and not a square offset.
    int dest;  // the expected destination byte
    bool asks;
    // Left out in most rows, which then take the default of true.
    bool legal = true;  // whether the built move is one of the legal moves
};

// East means towards the h-file for both sides: e5-f6 by White and e4-f3 by Black are both en
// passant east. Castling is recognised when the king goes two squares from its home square, so a
// king on f1 going to g1 is an ordinary move.
const SquaresCase SQUARES_CASES[] = {
    {START, "g1f3", Square("f3"), false},
    {START, "e2e4", Square("e4"), false},
    {CASTLES, "e1g1", CASTLE_KINGSIDE, false},
    {CASTLES, "e1c1", CASTLE_QUEENSIDE, false},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", CASTLE_KINGSIDE, false},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", CASTLE_QUEENSIDE, false},
    {"r3k2r/8/8/8/8/8/8/R4K1R w kq - 0 1", "f1g1", Square("g1"), false},
    {EN_PASSANT, "e5d6", EN_PASSANT_WEST, false},
    {"4k3/8/8/4Pp2/8/8/8/4K3 w - f6 0 1", "e5f6", EN_PASSANT_EAST, false},
    {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", EN_PASSANT_WEST, false},
    {"4k3/8/8/8/4pP2/8/8/4K3 b - f3 0 1", "e4f3", EN_PASSANT_EAST, false},
    {PAWNS_FACE, "e4d5", Square("d5"), false},
    {PROMOTES, "e7e8", PROMOTE_AHEAD + PROMOTE_ROOK, true},
    {PROMOTES_OR_TAKES, "e7d8", PROMOTE_CAPTURE_WEST + PROMOTE_ROOK, true},
    {"5r2/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7f8", PROMOTE_CAPTURE_EAST + PROMOTE_ROOK, true},
    // Onto a square that cannot be taken: no question, a queen.
    {"4rB2/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7f8", PROMOTE_CAPTURE_EAST + PROMOTE_QUEEN, false,
     false},
    {"4r3/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8", PROMOTE_AHEAD + PROMOTE_QUEEN, false, false},
    // An empty diagonal square is taken for en passant; only the legal
    // moves decide whether there is one.
    {START, "e2d3", EN_PASSANT_WEST, false, false},
    {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1", PROMOTE_AHEAD + PROMOTE_ROOK, true},
};

TEST(MoveFromSquares, WorksOutSpecialMoves) {
    for (const SquaresCase& c : SQUARES_CASES) {
        ChessBoard board = BoardFromFen(c.fen);
        FakeUI ui;
        // The answer is a rook and not a queen, so a piece that was asked for can be told from the
        // queen filled in when there is no question.
        ui.promotionAnswer = PROMOTE_ROOK;
        Move move;
        ASSERT_TRUE(MoveFromSquares(move, board, Square(c.squares), Square(c.squares + 2), ui))
            << c.fen << " " << c.squares;
        EXPECT_EQ(move.From(), Square(c.squares)) << c.fen << " " << c.squares;
        EXPECT_EQ(int(move.dest), c.dest) << c.fen << " " << c.squares;
        EXPECT_EQ(move.score, 0);
        // The FakeUI is new for each row, so its count is 0 or 1 and a second question for the
        // same move would fail.
        EXPECT_EQ(ui.promotionQuestions, c.asks ? 1 : 0) << c.fen << " " << c.squares;
        if (c.asks) {
            EXPECT_EQ(ui.lastSquare, Square(c.squares + 2));
            EXPECT_EQ(ui.lastSide, board.WhiteToMove() ? SIDE_WHITE : SIDE_BLACK);
        }
        MoveList legal;
        board.GenMoves(legal, nullptr);
        // A built move need not be legal: e2-d3 at the start is coded as en passant, and its
        // absence from this list is what rules it out.
        EXPECT_EQ(legal.ContainsMove(move), c.legal) << c.fen << " " << c.squares;
    }
}

TEST(MoveFromSquares, RefusesSquaresOffTheBoard) {
    ChessBoard board;
    FakeUI ui;
    // The board is 12 cells wide with a1 at 26 and h8 at 117. So 25 and 34 lie on either side of
    // the first rank, 36 is in the left border, 118 comes just after h8, and -1 and 200 are
    // outside the 144 cells.
    int bad[] = {-1, 0, 25, 34, 36, 118, 143, 200};
    for (int square : bad) {
        // The odd start values show that a refusal leaves the move as it was; the bad square is
        // tried as source and then as destination.
        Move move = MakeMove(99, 99, 99);
        EXPECT_FALSE(MoveFromSquares(move, board, square, Square("e4"), ui)) << square;
        EXPECT_FALSE(MoveFromSquares(move, board, Square("e2"), square, ui)) << square;
        EXPECT_EQ(move.source, 99);
        EXPECT_EQ(move.dest, 99);
    }
    EXPECT_EQ(ui.promotionQuestions, 0);
}

// The codes name a direction, so the squares depend on the side to move: from e7 White promotes
// ahead at 102 + 12 = 114, which is e8, and from e2 Black does so at 42 - 12 = 30, which is e1.
// The boards do not hold the pawns that these moves need, so the answer cannot depend on the move
// being legal.
TEST(MoveToSquares, GivesTheSquaresEachCodeReallyUses) {
    ChessBoard white;
    ChessBoard black = BoardFromFen(AFTER_E4);
    struct {
        const ChessBoard* board;
        int source;
        int dest;
        // Both are 0 when the byte names no squares to show, as for the border cell 120 or an edit
        // record. Offset 0 lies in the border, so it cannot be mistaken for a real square.
        int from, to;
    } cases[] = {
        {&white, Square("e2"), Square("e4"), Square("e2"), Square("e4")},
        {&white, Square("e7") | MOVE_CHECK_BIT, PROMOTE_AHEAD + 4, Square("e7"), Square("e8")},
        {&white, Square("e7"), PROMOTE_CAPTURE_EAST + 1, Square("e7"), Square("f8")},
        {&white, Square("e7"), PROMOTE_CAPTURE_WEST + 2, Square("e7"), Square("d8")},
        {&white, Square("e5"), EN_PASSANT_EAST, Square("e5"), Square("f6")},
        {&white, Square("e5"), EN_PASSANT_WEST, Square("e5"), Square("d6")},
        {&white, Square("e1"), CASTLE_KINGSIDE, Square("e1"), Square("g1")},
        {&white, Square("e1"), CASTLE_QUEENSIDE, Square("e1"), Square("c1")},
        {&black, Square("e2"), PROMOTE_AHEAD + 4, Square("e2"), Square("e1")},
        {&black, Square("e2"), PROMOTE_CAPTURE_EAST + 3, Square("e2"), Square("f1")},
        {&black, Square("e2"), PROMOTE_CAPTURE_WEST + 3, Square("e2"), Square("d1")},
        {&black, Square("e4"), EN_PASSANT_EAST, Square("e4"), Square("f3")},
        {&black, Square("e4"), EN_PASSANT_WEST, Square("e4"), Square("d3")},
        {&black, Square("e8"), CASTLE_KINGSIDE, Square("e8"), Square("g8")},
        {&black, Square("e8"), CASTLE_QUEENSIDE, Square("e8"), Square("c8")},
        {&white, Square("e2"), 120, 0, 0},
        {&white, Square("e2"), EDIT_RECORD + 3, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that the 0, 0 answer is really written and not left over.
        int from = -1, to = -1;
        MoveToSquares(MakeMove(c.source, c.dest), *c.board, from, to);
        EXPECT_EQ(from, c.from) << c.source << " " << c.dest;
        EXPECT_EQ(to, c.to) << c.source << " " << c.dest;
    }
}

}  // namespace
