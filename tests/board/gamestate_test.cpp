// Game-state questions: can the side to move move, draws by material, by the
// 100-ply rule and by repetition, and the exact repetition count.
#include <gtest/gtest.h>

#include <set>

#include "board_testutil.h"

using namespace boardtest;

namespace {

bool CanMove(ChessBoard& b) { return b.WhiteToMove() ? b.WhiteCanMove() : b.BlackCanMove(); }

// Knights out and back: the initial position recurs after every four plies.
const char* KNIGHT_CYCLE = "g1f3 g8f6 f3g1 f6g8";

// Plays n moves that are neither captures nor pawn moves, each reaching a
// position not seen before on this board (so that no repetition draws the
// game) and giving no check (so that the game goes on).
void PlayQuietPlies(ChessBoard& b, int n, std::set<uint32_t>& seen) {
    for (int ply = 0; ply < n; ++ply) {
        MoveList legal;
        b.GenMoves(legal, nullptr);
        bool played = false;
        // Each ply starts looking at another move, so that the pieces wander
        // instead of exhausting one corner.
        for (int k = 0; k < legal.count && !played; ++k) {
            Move m = legal.m[(k + ply * 7) % legal.count];
            if (m.IsSpecial() || b.board[m.dest] != EMPTY_SQUARE || (b.board[m.From()] & PAWN_MASK))
                continue;
            UnmoveInfo info;
            b.MakeMoveForSide(m, info, true, true);
            const bool check = b.WhiteToMove() ? b.WhiteInCheck() : b.BlackInCheck();
            if (!seen.count(b.hashCode) && !check) {
                seen.insert(b.hashCode);
                played = true;
            } else {
                b.UnmakeMoveForSide(m, info);
            }
        }
        ASSERT_TRUE(played) << "no fresh quiet move after " << ply << " plies: " << Fen(b);
    }
}

}  // namespace

TEST(CanMove, AgreesWithGenerationAndLeavesTheBoardAlone) {
    struct Case {
        const char* fen;
        bool canMove;
        const char* why;
    };
    const Case cases[] = {
        {START_FEN, true, "initial position"},
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", false, "mate"},
        {"7k/8/6QK/8/8/8/8/8 b - - 0 1", false, "stalemate"},
        {"4k2q/8/8/6p1/6P1/1b6/1N1n4/K7 w - - 0 1", false,
         "pawn blocked, knight pinned, king boxed in"},
        {"5r1k/8/2p5/3pP3/4K3/8/8/2br4 w - d6 0 1", true, "only en passant, west"},
        {"k1r5/8/5p2/3Pp3/3K4/8/8/4rb2 w - e6 0 1", true, "only en passant, east"},
        {"5r1k/8/2p5/3pP3/4K3/8/8/2br4 w - - 0 1", false, "the same without the right: mate"},
        {"4k3/8/8/8/8/8/5PPP/r5K1 w - - 0 1", false, "back-rank mate"},
        {"4k3/8/8/8/8/8/5PPP/r5KR w - - 0 1", false, "back-rank mate, own rook behind"},
        {"4k3/8/8/8/8/8/R4PPP/r5K1 w - - 0 1", true, "only the rook's capture"},
        {"4k3/8/8/8/8/8/2R2PPP/r5K1 w - - 0 1", true, "only a block"},
        {"k7/8/8/8/8/1q6/2P5/K7 w - - 0 1", true, "king stuck, the pawn takes the queen"},
        {"8/8/8/8/8/2k5/1q6/K7 w - - 0 1", false, "queen mate supported by the king"},
        {"8/8/8/8/8/1k6/1p6/1K6 w - - 0 1", false, "king against pawn, stalemated"},
        {"8/8/8/8/8/1k6/1p6/1K4Q1 w - - 0 1", true, "the queen can move"},
        {"8/1P6/8/8/8/8/k1K5/8 w - - 0 1", true, "promotion"},
        {"1q6/1P6/8/8/8/8/k1K5/8 w - - 0 1", true, "blocked promotion, king moves"},
        {"n1k5/P7/8/8/8/8/8/K7 w - - 0 1", true, "pawn blocked, king free"},
    };
    for (const Case& c : cases) {
        for (bool mirrored : {false, true}) {
            ChessBoard b;
            SetFen(b, mirrored ? MirrorFen(c.fen) : std::string(c.fen));
            const ChessBoard before = b;
            MoveList list;
            int n = b.GenMoves(list, nullptr);
            EXPECT_EQ(CanMove(b), c.canMove) << c.why << (mirrored ? " (mirrored)" : "");
            EXPECT_EQ(n > 0, c.canMove) << c.why << (mirrored ? " (mirrored)" : "");
            ExpectSameState(b, before, c.why);
        }
    }
}

TEST(CanMove, OnlyEnPassantIsTheSingleGeneratedMove) {
    for (const char* fen :
         {"5r1k/8/2p5/3pP3/4K3/8/8/2br4 w - d6 0 1", "k1r5/8/5p2/3Pp3/3K4/8/8/4rb2 w - e6 0 1"}) {
        for (bool mirrored : {false, true}) {
            ChessBoard b;
            SetFen(b, mirrored ? MirrorFen(fen) : std::string(fen));
            MoveList list;
            ASSERT_EQ(b.GenMoves(list, nullptr), 1) << fen;
            uint8_t kind = list.m[0].dest & 0xF0;
            EXPECT_TRUE(kind == EN_PASSANT_EAST || kind == EN_PASSANT_WEST) << fen;
        }
    }
}

TEST(DefiniteDraw, InsufficientMaterial) {
    struct Case {
        const char* pieces;  // placed on a board with kings on e1 and e8
        bool draw;
    };
    const Case cases[] = {
        {"", true},    {"N", true},  {"NN", true},  {"B", true},   {"NNN", true},
        {"n", true},   {"nn", true}, {"b", true},   {"Bn", true},  {"Nb", true},
        {"Bb", true},  {"Nn", true}, {"BB", false}, {"BN", false}, {"bb", false},
        {"bn", false}, {"P", false}, {"r", false},  {"Q", false},  {"Np", false},
    };
    const int squares[] = {OffsetOf(0, 3), OffsetOf(1, 3), OffsetOf(2, 3), OffsetOf(3, 3)};
    for (const Case& c : cases) {
        ChessBoard b;
        b.ClearAllButKings();
        for (size_t i = 0; c.pieces[i] != 0; ++i) {
            char letter = c.pieces[i];
            PieceWord piece = EMPTY_SQUARE;
            for (PieceWord w : {W_PAWN, W_KNIGHT, W_BISHOP, W_ROOK, W_QUEEN, B_PAWN, B_KNIGHT,
                                B_BISHOP, B_ROOK, B_QUEEN})
                if (PieceSymbol(w) == letter) piece = w;
            b.SetSquare(piece, squares[i]);
        }
        // A position with pawns, rooks or queens is no material draw; the
        // counter of this edited position is 0, so nothing else fires.
        int repeats = -1;
        EXPECT_EQ(b.IsDefiniteDraw(boardtest::Scratch(), &repeats), c.draw)
            << "K" << c.pieces << "K";
        EXPECT_EQ(repeats, 0) << c.pieces;
    }
}

// The 100-ply rule counts the plies since the last capture or pawn move as
// the laws do: drawn after 100 of them, not after 99, whether the capture or
// pawn move was made on the board or lies before a FEN's position (its clock),
// and a FEN of the position reached answers the same.
TEST(DefiniteDraw, HundredPlyRuleCountsAHundredPliesInPlayAndFromFen) {
    struct Case {
        const char* fen;    // null: the initial position
        const char* moves;  // played first
        int quiet;          // quiet plies that draw the game
    } cases[] = {
        {nullptr, "", 100},           // none since the reset
        {nullptr, "e2e4 e7e5", 100},  // a pawn move in play
        {"r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 0 1", "", 100},
        {"r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 37 40", "", 63},      // the FEN's clock
        {"r3k2r/p6p/8/8/8/8/7P/R3K2R w KQkq - 37 40", "a1a7", 100},  // a capture in play
        {"r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 99 40", "", 1},
        // A knight and a bishop can still mate a bare king: the rule holds
        // for them as for any other material.
        {"4k3/8/8/8/8/8/8/1N2KB2 w - - 0 1", "", 100},
        {"4k3/8/8/8/8/8/8/1N2KB2 w - - 99 70", "", 1},
        {"2b1kb2/8/8/8/8/8/8/4K3 b - - 90 70", "", 10},
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.fen ? c.fen : "start") + " " + c.moves;
        ChessBoard b;
        if (c.fen) SetFen(b, c.fen);
        Play(b, c.moves);
        std::set<uint32_t> seen{b.hashCode};
        PlayQuietPlies(b, c.quiet - 1, seen);
        EXPECT_FALSE(b.IsDefiniteDraw(boardtest::Scratch())) << where;
        EXPECT_EQ(b.HalfmoveClock(), 99) << where;
        ChessBoard fromFen;
        SetFen(fromFen, Fen(b));
        EXPECT_FALSE(fromFen.IsDefiniteDraw(boardtest::Scratch())) << Fen(b);

        PlayQuietPlies(b, 1, seen);
        int repeats = -1;
        EXPECT_TRUE(b.IsDefiniteDraw(boardtest::Scratch(), &repeats)) << where;
        EXPECT_EQ(repeats, 0) << where;
        EXPECT_EQ(b.HalfmoveClock(), 100) << where;
        SetFen(fromFen, Fen(b));
        EXPECT_TRUE(fromFen.IsDefiniteDraw(boardtest::Scratch())) << Fen(b);
    }
}

// An edited position is a new start: the plies before the edit led to
// another position, so they never count towards the 100-ply rule, however
// long the game was.
TEST(DefiniteDraw, AnEditStartsTheHundredPlyCountAfresh) {
    ChessBoard b;
    SetFen(b, "r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 0 1");
    std::set<uint32_t> seen{b.hashCode};
    PlayQuietPlies(b, 80, seen);
    ASSERT_EQ(b.HalfmoveClock(), 80);
    // The white a-pawn taken off by hand, recorded as the console does.
    const BoardOffset a2 = OffsetOf(0, 1);
    b.SetSquare(EMPTY_SQUARE, a2);
    b.RecordMove(MakeMove(a2, EDIT_RECORD + PieceCodeFromWord(EMPTY_SQUARE), 0));
    EXPECT_EQ(b.HalfmoveClock(), 0);
    EXPECT_FALSE(b.IsDefiniteDraw(boardtest::Scratch()));
    seen = {b.hashCode};
    PlayQuietPlies(b, 99, seen);
    EXPECT_FALSE(b.IsDefiniteDraw(boardtest::Scratch()));
    PlayQuietPlies(b, 1, seen);
    EXPECT_TRUE(b.IsDefiniteDraw(boardtest::Scratch()));
}

TEST(Repetition, KnightsOutAndBack) {
    ChessBoard b;
    EXPECT_EQ(b.CountRepetitions(boardtest::Scratch()), 1);
    Play(b, "g1f3");
    EXPECT_EQ(b.CountRepetitions(boardtest::Scratch()), 1);
    Play(b, "g8f6 f3g1 f6g8 g1f3");
    EXPECT_EQ(b.CountRepetitions(boardtest::Scratch()), 2);
    EXPECT_EQ(b.RepetitionCounter(), 2);
    int repeats = -1;
    EXPECT_FALSE(b.IsDefiniteDraw(boardtest::Scratch(), &repeats));
    EXPECT_EQ(repeats, 2);
    Play(b, "g8f6 f3g1 f6g8");
    EXPECT_EQ(b.RepetitionCounter(), 3);
    EXPECT_EQ(b.CountRepetitions(boardtest::Scratch()), 3);
    EXPECT_TRUE(b.IsDefiniteDraw(boardtest::Scratch(), &repeats));
    EXPECT_EQ(repeats, 3);
}

// With a knight and a bishop against a bare king the game can still be won,
// and it is drawn by repetition as any other.
TEST(Repetition, AThirdOccurrenceDrawsWhateverTheMaterial) {
    ChessBoard b;
    SetFen(b, "4k3/8/8/8/8/8/8/1N2KB2 w - - 0 1");
    Play(b, "b1c3 e8d8 c3b1 d8e8 b1c3 e8d8 c3b1");
    int repeats = -1;
    EXPECT_FALSE(b.IsDefiniteDraw(boardtest::Scratch(), &repeats));
    EXPECT_EQ(repeats, 2);
    Play(b, "d8e8");
    EXPECT_TRUE(b.IsDefiniteDraw(boardtest::Scratch(), &repeats));
    EXPECT_EQ(repeats, 3);
}

TEST(Repetition, CountersAreKeptApartBySideToMove) {
    // The same squares with the other side to move is another position.
    ChessBoard b;
    SetFen(b, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    Play(b, "a1a2 e8d8 a2a1 d8e8");  // White to move again: second occurrence
    ChessBoard black;
    SetFen(black, "4k3/8/8/8/8/8/8/R3K3 b - - 0 1");
    EXPECT_EQ(b.hashCode, black.hashCode);
    EXPECT_EQ(b.RepetitionCounter(), 2);
    EXPECT_EQ(b.repetitionTable[b.hashCode % REPETITION_TABLE_SIZE][1], 0);
}

TEST(Repetition, CastlingBitsMakeADifferentPosition) {
    // The rooks go out and back: the squares return, the castling rights do
    // not, so the root is not among the repetitions although the hash and
    // its counter say it might be.
    ChessBoard b;
    SetFen(b, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    Play(b, "h1h2 h8h7 h2h1 h7h8 h1h2 h8h7 h2h1 h7h8");
    EXPECT_EQ(b.RepetitionCounter(), 3);
    EXPECT_EQ(b.CountRepetitions(boardtest::Scratch()), 2);
    int repeats = -1;
    EXPECT_FALSE(b.IsDefiniteDraw(boardtest::Scratch(), &repeats));
    EXPECT_EQ(repeats, 2);
}

TEST(Repetition, ACounterRaisedByAnotherPositionIsSettledByTheReplay) {
    ChessBoard b;
    b.repetitionTable[b.hashCode % REPETITION_TABLE_SIZE][0] = 5;  // as if colliding hashes
    int repeats = -1;
    EXPECT_FALSE(b.IsDefiniteDraw(boardtest::Scratch(), &repeats));
    EXPECT_EQ(repeats, 1);
}

TEST(Repetition, EditedBoardGivesUpTheExactCount) {
    ChessBoard b;
    Play(b, KNIGHT_CYCLE);
    Play(b, KNIGHT_CYCLE);
    ASSERT_EQ(b.RepetitionCounter(), 3);
    // Take a pawn off and put it back: the same squares, but edited.
    b.SetSquare(EMPTY_SQUARE, OffsetOf(0, 1));
    int repeats = -1;
    EXPECT_FALSE(b.IsDefiniteDraw(boardtest::Scratch(), &repeats));
    EXPECT_EQ(repeats, 0);  // a new hash whose counter is still 0
    b.SetSquare(W_PAWN, OffsetOf(0, 1));
    EXPECT_EQ(b.RepetitionCounter(), 3);
    EXPECT_EQ(b.CountRepetitions(boardtest::Scratch()), 0);
    EXPECT_FALSE(b.IsDefiniteDraw(boardtest::Scratch(), &repeats));
    EXPECT_EQ(repeats, 0);
}

TEST(Repetition, AnEditRecordInTheHistoryStopsTheReplay) {
    ChessBoard b;
    Play(b, KNIGHT_CYCLE);
    b.RecordMove(MakeMove(OffsetOf(0, 2), EDIT_RECORD));  // an edit record, not a move
    EXPECT_EQ(b.CountRepetitions(boardtest::Scratch()), 0);
}
