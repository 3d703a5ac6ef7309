// FEN: setting up positions (castling rights as moved bits, the en-passant
// right as the last move, the halfmove clock in the 100-ply rule, the root of
// the repetition history), writing them back, and refusing bad text.
#include <gtest/gtest.h>

#include "board_testutil.h"

using namespace boardtest;

// Each case sets up a root, plays at most two plies and compares the whole written FEN, so
// castling rights, clock and move number are checked together with the squares.
TEST(Fen, ClockOfARootWithClockZero) {
    // A root clock of 0 and a capture or pawn move on the first ply leave
    // the same lastIrreversiblePly; the written clock must still be right.
    const char* root = "r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 0 1";
    // The same position without White's a2 pawn: the a-file is open, so a1a7 is a legal capture on
    // the very first ply.
    const char* open = "r3k2r/p6p/8/8/8/8/7P/R3K2R w KQkq - 0 1";
    struct Case {
        const char* root;
        const char* moves;
        const char* fen;
    };
    // Traced for "a2a3 e8d8": the pawn move sets the clock to 0, the king move raises it to 1,
    // Black's ply raises the move number to 2, and the king's step drops kq. In "a1a7" the rook
    // leaves a1, so Q goes while K, k and q stay. The empty move list checks the root before any
    // ply.
    const Case cases[] = {
        {root, "", "r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 0 1"},
        {root, "e1f1", "r3k2r/p6p/8/8/8/8/P6P/R4K1R b kq - 1 1"},
        {root, "e1g1", "r3k2r/p6p/8/8/8/8/P6P/R4RK1 b kq - 1 1"},
        {root, "a2a3", "r3k2r/p6p/8/8/8/P7/7P/R3K2R b KQkq - 0 1"},
        {root, "a2a3 e8d8", "r2k3r/p6p/8/8/8/P7/7P/R3K2R w KQ - 1 2"},
        {root, "e1f1 h7h6", "r3k2r/p7/7p/8/8/8/P6P/R4K1R w kq - 0 2"},
        {open, "a1a7", "r3k2r/R6p/8/8/8/8/7P/4K2R b Kkq - 0 1"},
        {open, "a1a7 e8g8", "r4rk1/R6p/8/8/8/8/7P/4K2R w K - 1 2"},
    };
    for (const Case& c : cases) {
        ChessBoard b;
        SetFen(b, c.root);
        Play(b, c.moves);
        EXPECT_EQ(Fen(b), c.fen) << c.moves;
    }
}

// Text in must equal text out, so each string here has to be in the writer's own form: six fields,
// rights in KQkq order, single spaces. The e3 after e2-e4 from the start has no black pawn able to
// capture there, which pins down that the target is written after a double step whether or not it
// can be used.
TEST(Fen, RoundTrips) {
    const char* fens[] = {
        START_FEN,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P3/2NP1N2/PPP1QPPP/R4RK1 w - - 0 10",
        "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 37 60",
        "8/8/8/5k2/3pP3/8/8/4K3 b - e3 0 41",
    };
    for (const char* fen : fens) {
        ChessBoard b;
        SetFen(b, fen);
        EXPECT_EQ(Fen(b), fen);
        EXPECT_TRUE(b.IsConsistent()) << fen;
    }
}

// Here the text read and the text written differ. The clock and move number may be left out and
// then default to 0 and 1, tabs, repeated spaces and a trailing line end are accepted as
// separators, and a move number of 0 is raised to 1.
TEST(Fen, ShortFormsAndLooseSpacing) {
    struct Case {
        const char* given;
        const char* written;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w Q -", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"},
        {"4k3/8/8/8/8/8/8/R3K3 b - - 12", "4k3/8/8/8/8/8/8/R3K3 b - - 12 1"},
        {"  4k3/8/8/8/8/8/8/R3K3\tw  -  -  3  9 \r\n", "4k3/8/8/8/8/8/8/R3K3 w - - 3 9"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 0", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1"},
    };
    for (const Case& c : cases) {
        ChessBoard b;
        SetFen(b, c.given);
        EXPECT_EQ(Fen(b), c.written);
    }
}

TEST(Fen, WrittenAfterMovesFromTheStartAndFromARoot) {
    ChessBoard b;
    EXPECT_EQ(Fen(b), START_FEN);
    Play(b, "e2e4");
    EXPECT_EQ(Fen(b), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    // The knight move ends the en-passant right, so the target goes back to "-"; the clock is 0
    // after c7c5 and 1 after g1f3.
    Play(b, "c7c5 g1f3");
    EXPECT_EQ(Fen(b), "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
    // Four more quiet plies take the clock from 1 to 5, castling among them, and Black's two
    // replies take the move number from 2 to 4.
    Play(b, "b8c6 f1e2 g8f6 e1g1");
    EXPECT_EQ(Fen(b), "r1bqkb1r/pp1ppppp/2n2n2/2p5/4P3/5N2/PPPPBPPP/RNBQ1RK1 b kq - 5 4");

    // From a root with Black to move: the clock and move number go on from
    // the FEN's, and a pawn move sets the clock back to 0.
    SetFen(b, "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 7 20");
    Play(b, "a8b8");
    EXPECT_EQ(Fen(b), "1r2k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQk - 8 21");
    Play(b, "e1f1");
    EXPECT_EQ(Fen(b), "1r2k2r/pppppppp/8/8/8/8/PPPPPPPP/R4K1R b k - 9 21");
    // Black's ply raises the move number from 21 to 22 in the same step in which the pawn move
    // drops the clock from 9 to 0.
    Play(b, "h7h6");
    EXPECT_EQ(Fen(b), "1r2k2r/ppppppp1/7p/8/8/8/PPPPPPPP/R4K1R w k - 0 22");
}

TEST(Fen, CastlingRightsBecomeMovedBits) {
    // Masks the six moved bits, king and two rooks for each side, so that other flags, such as the
    // check bits, stay out of the comparison.
    const uint16_t CASTLING_BITS = 0x77;
    struct Case {
        const char* rights;
        uint16_t flags;
    };
    // A missing right sets that rook's moved bit; the king's bit is set when its side has neither
    // right. So "Qk" raises one rook bit per side and no king bit, while "kq" raises all three
    // white bits. "qK" shows that the letters may come in another order.
    const Case cases[] = {
        {"KQkq", 0},
        {"-", CASTLING_BITS},
        {"K", FLAG_WHITE_A_ROOK_MOVED | FLAG_BLACK_KING_MOVED | FLAG_BLACK_H_ROOK_MOVED |
                  FLAG_BLACK_A_ROOK_MOVED},
        {"Qk", FLAG_WHITE_H_ROOK_MOVED | FLAG_BLACK_A_ROOK_MOVED},
        {"kq", FLAG_WHITE_KING_MOVED | FLAG_WHITE_H_ROOK_MOVED | FLAG_WHITE_A_ROOK_MOVED},
        {"qK", FLAG_WHITE_A_ROOK_MOVED | FLAG_BLACK_H_ROOK_MOVED},
    };
    for (const Case& c : cases) {
        ChessBoard b;
        SetFen(b, std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + c.rights + " - 0 1");
        EXPECT_EQ(b.flags & CASTLING_BITS, c.flags) << c.rights;
        // The root copy of the flags must match as well, because repetitions are counted from the
        // root and castling bits tell positions apart.
        EXPECT_EQ(b.rootFlags, b.flags) << c.rights;
    }
}

TEST(Fen, EnPassantTargetBecomesTheDoubleStep) {
    ChessBoard b;
    SetFen(b, "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3");
    // A target of d6 with White to move means Black has just played d7-d5, so the last move runs
    // from file 3, rank 6 to file 3, rank 4, both counted from 0.
    EXPECT_EQ(b.lastMove.From(), OffsetOf(3, 6));
    EXPECT_EQ(b.lastMove.dest, OffsetOf(3, 4));
    EXPECT_EQ(MoveSet(b).count("e5d6"), 1u);
    EXPECT_TRUE(b.rootLastMove.SameMove(b.lastMove));

    // The double step gave check: the last move carries the mark, and
    // capturing the checker en passant is the way out.
    SetFen(b, "8/8/8/5k2/3pP3/8/8/4K3 b - e3 0 1");
    EXPECT_TRUE(b.BlackInCheck());
    EXPECT_FALSE(b.WhiteInCheck());
    EXPECT_TRUE(b.lastMove.GivesCheck());
    EXPECT_EQ(b.lastMove.From(), OffsetOf(4, 1));
    EXPECT_EQ(MoveSet(b).count("d4e3"), 1u);

    // The same squares without the target: no last move is made up, and so the capture on d6 is
    // not generated.
    SetFen(b, "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3");
    EXPECT_TRUE(b.lastMove.IsNull());
    EXPECT_EQ(MoveSet(b).count("e5d6"), 0u);
}

// A game is played first, so that anything SetFen left behind from it, such as plies or repetition
// counters, would show up.
TEST(Fen, RootStateAndRepetitionTable) {
    ChessBoard b;
    Play(b, "e2e4 e7e5");
    SetFen(b, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_TRUE(b.FromFen());
    EXPECT_TRUE(b.OffBookPosition());
    EXPECT_FALSE(b.editedFlag);
    EXPECT_EQ(b.plyCount, 0);
    EXPECT_TRUE(b.GetPastMove(0).IsNull());
    EXPECT_EQ(b.hashCode, b.ComputeHash());
    // Each table entry has one counter per side to move. Just one counter may be nonzero, the
    // root's own first occurrence.
    int nonZero = 0;
    for (const auto& entry : b.repetitionTable) nonZero += (entry[0] != 0) + (entry[1] != 0);
    EXPECT_EQ(nonZero, 1);
    EXPECT_EQ(b.RepetitionCounter(), 1);
    EXPECT_EQ(b.CountRepetitions(boardtest::Scratch()), 1);
    // All 144 cells are compared, the border included, since the root copy is a whole board and
    // not just the 64 squares.
    for (int o = 0; o < 144; ++o) EXPECT_EQ(b.rootBoard[o], b.board[o]) << o;
    EXPECT_TRUE(b.rootWhiteToMove);

    b.Reset();
    EXPECT_FALSE(b.FromFen());
    EXPECT_FALSE(b.OffBookPosition());
}

// The FENs grant no castling rights, so moving king and rook changes no castling bit and the root
// can truly recur.
TEST(Fen, RepetitionsAreCountedFromTheRoot) {
    // The same moves from two roots, one with Black to move: the root itself
    // is the first occurrence.
    for (const char* fen : {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "4k3/8/8/8/8/8/8/R3K3 b - - 0 1"}) {
        ChessBoard b;
        SetFen(b, fen);
        // The four plies bring both pieces home with the same side to move. One cycle therefore
        // makes the second occurrence and two cycles the third, which draws.
        const char* cycle = b.WhiteToMove() ? "a1a2 e8d8 a2a1 d8e8" : "e8d8 a1a2 d8e8 a2a1";
        Play(b, cycle);
        EXPECT_EQ(b.CountRepetitions(boardtest::Scratch()), 2) << fen;
        int repeats = -1;
        EXPECT_FALSE(b.IsDefiniteDraw(boardtest::Scratch(), &repeats)) << fen;
        EXPECT_EQ(repeats, 2) << fen;
        Play(b, cycle);
        EXPECT_EQ(b.CountRepetitions(boardtest::Scratch()), 3) << fen;
        EXPECT_TRUE(b.IsDefiniteDraw(boardtest::Scratch(), &repeats)) << fen;
        EXPECT_EQ(repeats, 3) << fen;
    }
}

// The rook keeps the material draw out of play, so the clock alone decides: 99 is not yet a draw,
// and one quiet ply makes it 100.
TEST(Fen, HalfmoveClockCountsTowardTheHundredPlyRule) {
    ChessBoard b;
    SetFen(b, "4k3/8/8/8/8/8/8/R3K3 w - - 37 50");
    EXPECT_EQ(b.HalfmoveClock(), 37);
    SetFen(b, "4k3/8/8/8/8/8/8/R3K3 w - - 99 50");
    EXPECT_FALSE(b.IsDefiniteDraw(boardtest::Scratch()));
    Play(b, "a1a2");
    int repeats = -1;
    EXPECT_TRUE(b.IsDefiniteDraw(boardtest::Scratch(), &repeats));
    // Starting from -1 shows that the call did write the value; a draw by the 100-ply rule reports
    // 0 repetitions.
    EXPECT_EQ(repeats, 0);
    SetFen(b, "4k3/8/8/8/8/8/8/R3K3 w - - 100 50");
    EXPECT_TRUE(b.IsDefiniteDraw(boardtest::Scratch()));
    // A drawn position can still be played on: the clock runs past 100 to 101, and the move number
    // stays at 50 after White's ply.
    Play(b, "e1e2");
    EXPECT_EQ(Fen(b), "4k3/8/8/8/8/8/4K3/R7 b - - 101 50");
}

// The rook on e8 sees down the open e-file to e1. With the king on d1 instead, the second FEN must
// also clear the bit left by the first.
TEST(Fen, CheckBitsAreComputed) {
    ChessBoard b;
    SetFen(b, "4r1k1/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(b.WhiteInCheck());
    EXPECT_FALSE(b.BlackInCheck());
    EXPECT_EQ(b.rootFlags & FLAG_WHITE_IN_CHECK, FLAG_WHITE_IN_CHECK);
    SetFen(b, "4r1k1/8/8/8/8/8/8/3K4 w - - 0 1");
    EXPECT_FALSE(b.WhiteInCheck());
}

TEST(Fen, RefusalsNameTheFaultAndChangeNothing) {
    struct Case {
        const char* fen;
        const char* fault;  // part of the message
    };
    // Most strings are kept free of other faults, so that the expected message is the one reached:
    // where a king replaces the h1 rook, the K right is dropped too, and where the black king is
    // missing, so are k and q. In "\x01ppp" the escape ends at the p, which is no hex digit; a
    // following digit or a letter from a to f would be swallowed into it. "72" fails because 7 + 2
    // makes 9 squares.
    const Case cases[] = {
        {"", "0 fields"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "3 fields"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 x", "7 fields"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", "'X' is not a piece"},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "'9' is not a piece"},
        {"rnbqkbnr/pppppppp/0/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "'0' is not a piece"},
        {"rnbqkbnr/pppp\x01ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "byte 0x01"},
        {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "rank 7 has more than 8"},
        {"rnbqkbnr/pppppppp/72/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "rank 6 has more than 8"},
        {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "rank 7 has 7 squares"},
        {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "7 ranks"},
        {"rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "more than 8 ranks"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1", "rank 1 has 7 squares"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNK w Qkq - 0 1", "2 white kings"},
        {"rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", "0 black kings"},
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "white pawn stands on a8"},
        {"4k3/8/8/8/8/8/8/4K2p w - - 0 1", "black pawn stands on h1"},
        {"4k3/8/8/8/8/8/8/4K2r b - - 0 1", "White is in check but it is Black's move"},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "side to move 'x'"},
        {"4k3/8/8/8/8/8/8/4K3 white - - 0 1", "side to move 'white'"},
        {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", "K needs the white king on e1 and a rook on h1"},
        {"4k3/8/8/8/8/8/8/R4K2 w Q - 0 1", "Q needs the white king on e1"},
        {"r4k2/8/8/8/8/8/8/4K3 w q - 0 1", "q needs the black king on e8"},
        {"4k1r1/8/8/8/8/8/8/4K3 w k - 0 1", "k needs the black king on e8 and a rook on h8"},
        {"4k2r/8/8/8/8/8/8/4K3 w kk - 0 1", "castling right k is given twice"},
        {"4k2r/8/8/8/8/8/8/4K3 w H - 0 1", "castling field 'H'"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d5 0 1", "must be on rank 6"},
        {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", "no black pawn on d5"},
        {"4k3/3n4/8/3pP3/8/8/8/4K3 w - d6 0 1", "passed must be empty"},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e6 0 1", "must be on rank 3"},
        {"4k3/8/8/8/3p4/8/8/4K3 b - e3 0 1", "no white pawn on e4"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - z9 0 1", "en passant field 'z9'"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d66 0 1", "en passant field 'd66'"},
        {"4k3/8/8/8/8/8/8/4K3 w - - -1 1", "halfmove clock '-1'"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 10000 1", "halfmove clock '10000'"},
        {"4k3/8/8/8/8/8/8/4K3 w - - x 1", "halfmove clock 'x'"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 one", "fullmove number 'one'"},
    };
    // One board with a game in progress serves all cases. A refusal that reset or half changed it
    // would differ from the snapshot in squares, history or counters.
    ChessBoard b;
    Play(b, "e2e4 e7e5 g1f3");
    const ChessBoard before = b;
    for (const Case& c : cases) {
        FenResult r = b.SetupFromFen(c.fen);
        EXPECT_FALSE(r.ok) << c.fen;
        // rfind with position 0 can match at the start alone, so this tests for the prefix.
        EXPECT_EQ(std::string(r.message).rfind("Invalid FEN: ", 0), 0u) << r.message;
        EXPECT_NE(std::string(r.message).find(c.fault), std::string::npos)
            << c.fen << " gave: " << r.message;
        ExpectSameState(b, before, c.fen);
    }
    FenResult r = b.SetupFromFen(nullptr);
    EXPECT_FALSE(r.ok);
    ExpectSameState(b, before, "null text");
}

// Oversized input in two shapes: a single field of 100000 characters, and 5000 tiny fields.
TEST(Fen, HugeGarbageIsRefusedWithABoundedMessage) {
    std::string junk(100000, 'x');
    ChessBoard b;
    FenResult r = b.SetupFromFen((junk + " w - - 0 1").c_str());
    EXPECT_FALSE(r.ok);
    // A length below the array size means the text, with its terminator, fits the fixed message
    // buffer.
    EXPECT_LT(std::strlen(r.message), sizeof r.message);
    std::string spaced;
    for (int i = 0; i < 5000; ++i) spaced += "a ";
    r = b.SetupFromFen(spaced.c_str());
    EXPECT_FALSE(r.ok);
    // The fields are counted to the end, not just up to the first one too many.
    EXPECT_NE(std::string(r.message).find("5000 fields"), std::string::npos) << r.message;
}

// The size passed includes the terminator: 8 gives seven characters and a zero in out[7]. The '#'
// filling shows that out[8] is not touched.
TEST(Fen, WriteFenTruncatesToTheGivenSize) {
    ChessBoard b;
    char out[10];
    std::memset(out, '#', sizeof out);
    b.WriteFen(out, 8);
    EXPECT_STREQ(out, "rnbqkbn");
    EXPECT_EQ(out[8], '#');
    // With size 0 not even a terminator may be written, so the 'r' from the call before has to
    // survive.
    b.WriteFen(out, 0);  // nothing written, nothing read out of bounds
    EXPECT_EQ(out[0], 'r');
}
