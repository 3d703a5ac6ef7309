// Moves in UCI text: every special code in both colours, and parsing that
// tells malformed text from moves that are not legal.
#include <gtest/gtest.h>

#include "board_testutil.h"

using namespace boardtest;

// Source and destination go straight into MakeMove, so no board or legality is involved and the
// colour flag alone decides the direction. East is toward the h-file for both sides: b7 gives b7c8
// for White and b2 gives b2c1 for Black. A null move, an edit record and a source off the playing
// squares all come out as 0000.
TEST(UciMove, WritesEveryKindOfMove) {
    struct Case {
        // May include MOVE_CHECK_BIT, which must not change the text.
        int source;
        int dest;
        bool white;
        const char* text;
    };
    const Case cases[] = {
        {OffsetOf(4, 1), OffsetOf(4, 3), true, "e2e4"},
        {OffsetOf(4, 1) | MOVE_CHECK_BIT, OffsetOf(4, 3), true, "e2e4"},
        {OFFSET_E1, CASTLE_KINGSIDE, true, "e1g1"},
        {OFFSET_E1, CASTLE_QUEENSIDE, true, "e1c1"},
        {OFFSET_E8, CASTLE_KINGSIDE, false, "e8g8"},
        {OFFSET_E8, CASTLE_QUEENSIDE, false, "e8c8"},
        {OffsetOf(1, 6), PROMOTE_AHEAD + PROMOTE_QUEEN, true, "b7b8q"},
        {OffsetOf(1, 6), PROMOTE_CAPTURE_EAST + PROMOTE_KNIGHT, true, "b7c8n"},
        {OffsetOf(1, 6), PROMOTE_CAPTURE_WEST + PROMOTE_ROOK, true, "b7a8r"},
        {OffsetOf(1, 1), PROMOTE_AHEAD + PROMOTE_BISHOP, false, "b2b1b"},
        {OffsetOf(1, 1), PROMOTE_CAPTURE_EAST + PROMOTE_QUEEN, false, "b2c1q"},
        {OffsetOf(1, 1), PROMOTE_CAPTURE_WEST + PROMOTE_KNIGHT, false, "b2a1n"},
        {OffsetOf(4, 4), EN_PASSANT_EAST, true, "e5f6"},
        {OffsetOf(4, 4), EN_PASSANT_WEST, true, "e5d6"},
        {OffsetOf(3, 3), EN_PASSANT_EAST, false, "d4e3"},
        {OffsetOf(3, 3), EN_PASSANT_WEST, false, "d4c3"},
        {0, 0, true, "0000"},
        {OffsetOf(2, 2), EDIT_RECORD + 2, true, "0000"},
        {5, 30, true, "0000"},  // a border source
    };
    for (const Case& c : cases)
        EXPECT_EQ(Uci(MakeMove(c.source, c.dest), c.white), c.text) << c.text;
}

// MALFORMED is about the text alone, ILLEGAL about the position. From the start e2e4q is well
// formed but matches no legal move, while e2e4k fails earlier because k names no promotion piece.
// A promotion without its letter, a7a8, is ILLEGAL and does not default to a queen.
TEST(UciMove, ParsesLegalMovesAndRefusesTheRest) {
    struct Case {
        const char* fen;
        const char* text;
        UciMoveStatus status;
        // Not compared in the refused rows, where it is just 0.
        int dest;  // of the move found, when OK
    };
    const Case cases[] = {
        {START_FEN, "e2e4", UciMoveStatus::OK, OffsetOf(4, 3)},
        {START_FEN, "g1f3", UciMoveStatus::OK, OffsetOf(5, 2)},
        {START_FEN, "e2e5", UciMoveStatus::ILLEGAL, 0},
        {START_FEN, "e7e5", UciMoveStatus::ILLEGAL, 0},
        {START_FEN, "e2e4q", UciMoveStatus::ILLEGAL, 0},
        {START_FEN, "e2e", UciMoveStatus::MALFORMED, 0},
        {START_FEN, "e2e4qq", UciMoveStatus::MALFORMED, 0},
        {START_FEN, "i2i4", UciMoveStatus::MALFORMED, 0},
        {START_FEN, "e0e4", UciMoveStatus::MALFORMED, 0},
        {START_FEN, "E2E4", UciMoveStatus::MALFORMED, 0},
        {START_FEN, "e2e4k", UciMoveStatus::MALFORMED, 0},
        {START_FEN, "0000", UciMoveStatus::MALFORMED, 0},
        {START_FEN, "", UciMoveStatus::MALFORMED, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", UciMoveStatus::OK, CASTLE_KINGSIDE},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", UciMoveStatus::OK, CASTLE_QUEENSIDE},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", UciMoveStatus::OK, CASTLE_KINGSIDE},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "e1g1", UciMoveStatus::ILLEGAL, 0},
        {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", UciMoveStatus::OK, PROMOTE_AHEAD + 4},
        {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8n", UciMoveStatus::OK, PROMOTE_CAPTURE_EAST + 1},
        {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8R", UciMoveStatus::OK, PROMOTE_AHEAD + 3},
        {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", UciMoveStatus::ILLEGAL, 0},
        {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8k", UciMoveStatus::MALFORMED, 0},
        {"4k3/8/8/8/8/8/1p6/4K3 b - - 0 1", "b2b1b", UciMoveStatus::OK, PROMOTE_AHEAD + 2},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", UciMoveStatus::OK, EN_PASSANT_WEST},
        {"4k3/8/8/8/2Pp4/8/8/4K3 b - c3 0 1", "d4c3", UciMoveStatus::OK, EN_PASSANT_WEST},
    };
    for (const Case& c : cases) {
        ChessBoard b;
        SetFen(b, c.fen);
        const ChessBoard before = b;
        Move m;
        EXPECT_EQ(ParseUciMove(b, c.text, m), c.status) << c.fen << " " << c.text;
        if (c.status == UciMoveStatus::OK) {
            EXPECT_EQ(m.dest, c.dest) << c.text;
            // Writing the move back must give the text that was parsed, except that the promotion
            // letter comes out in lower case. Setting bit 0x20 does that here: 'R' is 0x52 and
            // becomes 0x72, 'r'.
            EXPECT_EQ(Uci(m, b.WhiteToMove()),
                      std::string(c.text).substr(0, 4) +
                          (std::strlen(c.text) == 5 ? std::string(1, char(c.text[4] | 0x20)) : ""));
        } else {
            // A refusal has to hand back the null move, so a caller cannot play a leftover by
            // mistake.
            EXPECT_TRUE(m.IsNull()) << c.text;
        }
        // Parsing must leave the position as it was, whether the text was accepted or refused.
        ExpectSameState(b, before, c.text);
    }
    ChessBoard b;
    Move m;
    // A null pointer is reported like any other bad text.
    EXPECT_EQ(ParseUciMove(b, nullptr, m), UciMoveStatus::MALFORMED);
}

TEST(UciMove, FoundMoveCarriesTheGeneratorsCheckMark) {
    ChessBoard b;
    // With the black king on e8 and the eighth rank empty, the rook checks from a8 but not from
    // a7.
    SetFen(b, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    Move m;
    ASSERT_EQ(ParseUciMove(b, "a1a8", m), UciMoveStatus::OK);
    EXPECT_TRUE(m.GivesCheck());
    MoveList list;
    b.GenMoves(list, nullptr);
    // FindUciMove searches a list generated beforehand, so it needs the colour but no board. The
    // move still holds the checking a1a8 from above, so the missing mark below also shows that it
    // was overwritten.
    ASSERT_EQ(FindUciMove(list, true, "a1a7", m), UciMoveStatus::OK);
    EXPECT_FALSE(m.GivesCheck());
    // The text is well formed, but a rook has no such move, so it is ILLEGAL and not MALFORMED.
    EXPECT_EQ(FindUciMove(list, true, "a1b2", m), UciMoveStatus::ILLEGAL);
}
