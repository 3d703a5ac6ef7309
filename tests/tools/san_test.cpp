// Standard algebraic notation, both directions, on positions set up from FEN.
#include "board/san.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/ucimove.h"

namespace {

struct SanCase {
    const char* fen;
    const char* uci;
    const char* san;
};

// Each row: a position, a legal move in coordinates, and its SAN.
const SanCase SAN_CASES[] = {
    // castling, both wings and both colours, and castling with check
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "O-O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", "O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+"},
    // promotions: ahead, under-promotion, with capture, for Black
    {"8/P7/8/8/8/8/8/k6K w - - 0 1", "a7a8q", "a8=Q+"},
    {"8/P7/8/8/8/8/8/k6K w - - 0 1", "a7a8n", "a8=N"},
    {"1r5k/P7/8/8/8/8/8/7K w - - 0 1", "a7b8q", "axb8=Q+"},
    {"1r5k/P7/8/8/8/8/8/7K w - - 0 1", "a7b8r", "axb8=R+"},
    {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1q", "a1=Q+"},
    {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1b", "a1=B"},
    // en passant, both sides of the capturing pawn and for Black
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", "exd6"},
    {"4k3/8/8/4Pp2/8/8/8/4K3 w - f6 0 2", "e5f6", "exf6"},
    {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", "exd3"},
    // pawn captures always name their file
    {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "e4d5", "exd5"},
    {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "c4d5", "cxd5"},
    // disambiguation: by file, by rank, by both, and none when the other
    // piece is pinned
    {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1d2", "Nbd2"},
    {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "f1d2", "Nfd2"},
    {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
    {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a5a3", "R5a3"},
    {"1k6/8/8/8/4Q2Q/8/8/K6Q w - - 0 1", "h4e1", "Qh4e1"},
    {"1k6/8/8/8/4Q2Q/8/8/K6Q w - - 0 1", "e4e1", "Qee1"},
    {"1k6/8/8/8/4Q2Q/8/8/K6Q w - - 0 1", "h1e1", "Q1e1"},
    {"4r1k1/8/8/8/8/8/4N3/1N2K3 w - - 0 1", "b1c3", "Nc3"},
    {"r3k3/8/8/8/8/8/7K/r7 b - - 0 1", "a8a4", "R8a4"},
    // checks and mates, quiet moves and captures
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "h1h8", "Rh8+"},
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "h1h7", "Rh7"},
    {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2", "d8h4", "Qh4#"},
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Ra8#"},
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a7", "Ra7"},
    {"r5k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Rxa8#"},
    {"4k3/8/8/8/8/5n2/8/4K3 w - - 0 1", "e1f2", "Kf2"},
    {"4k3/8/8/8/8/8/8/4KB2 w - - 0 1", "f1b5", "Bb5+"},
    {"4k3/8/8/2n5/8/8/8/4K3 b - - 0 1", "c5d3", "Nd3+"},
};

ChessBoard BoardFromFen(const char* fen) {
    ChessBoard board;
    FenResult result = board.SetupFromFen(fen);
    EXPECT_TRUE(result.ok) << fen << ": " << result.message;
    return board;
}

TEST(San, WritesTheNotationOfEachMove) {
    for (const SanCase& c : SAN_CASES) {
        ChessBoard board = BoardFromFen(c.fen);
        Move move;
        ASSERT_EQ(ParseUciMove(board, c.uci, move), UciMoveStatus::OK) << c.fen << " " << c.uci;
        char fenBefore[128];
        board.WriteFen(fenBefore, sizeof fenBefore);
        char san[SAN_SIZE];
        EXPECT_TRUE(WriteSan(board, move, san));
        EXPECT_STREQ(san, c.san) << c.fen << " " << c.uci;
        // Trying the move for check and mate leaves the board as it was.
        char fenAfter[128];
        board.WriteFen(fenAfter, sizeof fenAfter);
        EXPECT_STREQ(fenBefore, fenAfter);
        EXPECT_EQ(board.GetPlyCount(), 0);
        EXPECT_TRUE(board.IsConsistent());
    }
}

TEST(San, ReadsBackTheMoveItWrote) {
    for (const SanCase& c : SAN_CASES) {
        ChessBoard board = BoardFromFen(c.fen);
        Move expected, parsed;
        ASSERT_EQ(ParseUciMove(board, c.uci, expected), UciMoveStatus::OK);
        ASSERT_EQ(ParseSan(board, c.san, parsed), SanStatus::OK) << c.fen << " " << c.san;
        EXPECT_TRUE(parsed.SameMove(expected)) << c.fen << " " << c.san;
        // The move comes back as the generator made it, check mark included.
        EXPECT_EQ(parsed.source, expected.source) << c.san;
    }
}

TEST(San, EveryLegalMoveOfBusyPositionsHasItsOwnNotation) {
    // Positions with many pieces of one kind able to reach the same squares:
    // each legal move must get a SAN that reads back as exactly that move.
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "6k1/8/8/2Q1Q3/8/2Q1Q3/8/K7 w - - 0 1",
        "7k/1P1P4/8/8/8/8/1p1p4/7K w - - 0 1",
        "7k/1P1P4/8/8/8/8/1p1p4/7K b - - 0 1",
        "N3k2N/8/8/8/8/8/8/N3K2N w - - 0 1",
    };
    for (const char* fen : fens) {
        ChessBoard board = BoardFromFen(fen);
        MoveList legal;
        board.GenMoves(legal, nullptr);
        ASSERT_GT(legal.count, 0);
        for (int i = 0; i < legal.count; ++i) {
            char san[SAN_SIZE];
            ASSERT_TRUE(WriteSanFromList(board, legal, legal.m[i], san));
            Move parsed;
            ASSERT_EQ(FindSanMove(board, legal, san, parsed), SanStatus::OK) << fen << " " << san;
            EXPECT_TRUE(parsed.SameMove(legal.m[i])) << fen << " " << san;
        }
    }
}

struct ParseCase {
    const char* fen;
    const char* text;
    SanStatus status;
    const char* uci;  // the move found when status is OK
};

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Forms found in real game collections that are still one clear move, and
// texts that are not a move here.
const ParseCase PARSE_CASES[] = {
    {START, "e4", SanStatus::OK, "e2e4"},
    {START, "Nf3", SanStatus::OK, "g1f3"},
    {START, "Ng1f3", SanStatus::OK, "g1f3"},
    {START, "Ngf3", SanStatus::OK, "g1f3"},
    {START, "e2-e4", SanStatus::OK, "e2e4"},
    {START, "Pe4", SanStatus::OK, "e2e4"},
    {START, "e4!?", SanStatus::OK, "e2e4"},
    {START, "Nc3??", SanStatus::OK, "b1c3"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0", SanStatus::OK, "e1g1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "0-0-0", SanStatus::OK, "e8c8"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O+", SanStatus::OK, "e1g1"},
    {"8/P7/8/8/8/8/8/k6K w - - 0 1", "a8Q", SanStatus::OK, "a7a8q"},
    {"8/P7/8/8/8/8/8/k6K w - - 0 1", "a8=r", SanStatus::OK, "a7a8r"},
    {"1r5k/P7/8/8/8/8/8/7K w - - 0 1", "a7xb8=N", SanStatus::OK, "a7b8n"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "exd6e.p.", SanStatus::OK, "e5d6"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5:d6", SanStatus::OK, "e5d6"},
    {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "ed5", SanStatus::OK, "e4d5"},
    // a pawn capture that names the pawn but not its file: either neighbour
    {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "Pxd5", SanStatus::OK, "e4d5"},
    {"4k3/8/8/3n4/2P5/8/8/4K3 w - - 0 1", "Pxd5", SanStatus::OK, "c4d5"},
    {"4k3/8/8/8/8/2p5/1P6/4K3 w - - 0 1", "Pxc3", SanStatus::OK, "b2c3"},
    {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "Pxd5", SanStatus::AMBIGUOUS, nullptr},
    // ... and never a straight move
    {"4k3/8/8/8/8/8/2P5/4K3 w - - 0 1", "Pxc3", SanStatus::ILLEGAL, nullptr},
    // a check mark that is wrong does not change which move it is
    {START, "e4+", SanStatus::OK, "e2e4"},
    // ambiguous: two knights, a promotion without its piece
    {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "Nd2", SanStatus::AMBIGUOUS, nullptr},
    {"8/P7/8/8/8/8/8/k6K w - - 0 1", "a8", SanStatus::AMBIGUOUS, nullptr},
    // illegal here: no such piece, blocked, pinned, castling not allowed
    {START, "e5", SanStatus::ILLEGAL, nullptr},
    {START, "Nd2", SanStatus::ILLEGAL, nullptr},
    {START, "Qh5", SanStatus::ILLEGAL, nullptr},
    {START, "O-O", SanStatus::ILLEGAL, nullptr},
    {START, "exd3", SanStatus::ILLEGAL, nullptr},
    {START, "Ng2f3", SanStatus::ILLEGAL, nullptr},
    {"4r1k1/8/8/8/8/8/4N3/1N2K3 w - - 0 1", "Nec3", SanStatus::ILLEGAL, nullptr},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "Kg1", SanStatus::ILLEGAL, nullptr},
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "Rh1h9", SanStatus::MALFORMED, nullptr},
    // not algebraic notation at all
    {START, "", SanStatus::MALFORMED, nullptr},
    {START, "e9", SanStatus::MALFORMED, nullptr},
    {START, "i4", SanStatus::MALFORMED, nullptr},
    {START, "E4", SanStatus::MALFORMED, nullptr},
    {START, "nf3", SanStatus::MALFORMED, nullptr},
    {START, "Nf3x", SanStatus::MALFORMED, nullptr},
    {START, "N11f3", SanStatus::MALFORMED, nullptr},
    {START, "Nf3=Q", SanStatus::MALFORMED, nullptr},
    {START, "+++", SanStatus::MALFORMED, nullptr},
    {START, "O-O-O-O", SanStatus::MALFORMED, nullptr},
    {START, "e2e4e2e4e2e4e2e4e2e4", SanStatus::MALFORMED, nullptr},
    {START, "\x01\xff", SanStatus::MALFORMED, nullptr},
};

TEST(San, ParsesTolerantFormsAndRefusesTheRest) {
    for (const ParseCase& c : PARSE_CASES) {
        ChessBoard board = BoardFromFen(c.fen);
        Move move;
        EXPECT_EQ(ParseSan(board, c.text, move), c.status) << c.fen << " '" << c.text << "'";
        if (c.status == SanStatus::OK) {
            Move expected;
            ASSERT_EQ(ParseUciMove(board, c.uci, expected), UciMoveStatus::OK);
            EXPECT_TRUE(move.SameMove(expected)) << c.text;
        } else {
            EXPECT_TRUE(move.IsNull()) << c.text;
        }
    }
    ChessBoard board;
    Move move;
    EXPECT_EQ(ParseSan(board, nullptr, move), SanStatus::MALFORMED);
}

TEST(San, RefusesToWriteAMoveThatIsNotLegal) {
    ChessBoard board;
    char san[SAN_SIZE];
    EXPECT_FALSE(WriteSan(board, MakeMove(OffsetOf(4, 1), OffsetOf(4, 4)), san));  // e2e5
    EXPECT_STREQ(san, "??");
    EXPECT_FALSE(WriteSan(board, MakeMove(OFFSET_E1, CASTLE_KINGSIDE), san));
    EXPECT_FALSE(WriteSan(board, Move(), san));
    EXPECT_EQ(board.GetPlyCount(), 0);
}

}  // namespace
