// The whole-position check: it holds on every board the rules produce and
// catches each kind of corruption; in debug builds a make, an unmake or a FEN
// set-up that leaves a corrupted board ends the program.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "board_testutil.h"

using namespace boardtest;

namespace {

const char* MIDDLEGAME = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

struct Corruption {
    const char* what;
    std::function<void(ChessBoard&)> spoil;
};

const Corruption CORRUPTIONS[] = {
    {"a piece vanishes from its square",
     [](ChessBoard& b) { b.board[OffsetOf(0, 1)] = EMPTY_SQUARE; }},
    {"a piece appears", [](ChessBoard& b) { b.board[OffsetOf(3, 3)] = W_QUEEN; }},
    {"a piece changes colour", [](ChessBoard& b) { b.board[OffsetOf(0, 1)] = B_PAWN; }},
    {"a square holds no piece word",
     [](ChessBoard& b) { b.board[OffsetOf(3, 3)] = PieceWord(0x0700); }},
    {"the border is broken", [](ChessBoard& b) { b.board[0] = EMPTY_SQUARE; }},
    {"a piece count is off", [](ChessBoard& b) { ++b.pieceCount[WN_INDEX]; }},
    {"White's material is off", [](ChessBoard& b) { ++b.whiteMaterial; }},
    {"Black's material is off", [](ChessBoard& b) { --b.blackMaterial; }},
    {"White's king square is wrong",
     [](ChessBoard& b) { b.whiteKingOffset = uint16_t(OffsetOf(3, 0)); }},
    {"Black's king square is wrong",
     [](ChessBoard& b) { b.blackKingOffset = uint16_t(OffsetOf(4, 6)); }},
    {"the hash is off", [](ChessBoard& b) { b.hashCode ^= 0x10u; }},
    {"a bishop is counted as a knight",
     [](ChessBoard& b) {
         const uint64_t bishops = b.kinds[KIND_BISHOP];
         b.kinds[KIND_KNIGHT] |= bishops;
         b.kinds[KIND_BISHOP] = 0;
     }},
};

TEST(Consistency, HoldsOnBoardsThatWerePlayedSetUpAndTakenBack) {
    ChessBoard b;
    EXPECT_TRUE(b.IsConsistent());
    Play(b, "e2e4 d7d5 e4d5 g8f6 f1b5 c7c6 d5c6 d8d2 b1d2 b8c6 g1f3 e7e5 e1g1");
    EXPECT_TRUE(b.IsConsistent());
    SetFen(b, MIDDLEGAME);
    EXPECT_TRUE(b.IsConsistent());
    MoveList list;
    b.GenMoves(list, nullptr);
    for (int i = 0; i < list.count; ++i) {
        Move m = list.m[i];
        UnmoveInfo info;
        b.MakeMoveForSide(m, info, true, true);
        EXPECT_TRUE(b.IsConsistent()) << Uci(m, true);
        b.UnmakeMoveForSide(m, info);
        EXPECT_TRUE(b.IsConsistent()) << Uci(m, true);
    }
}

TEST(Consistency, CatchesEachCorruption) {
    for (const Corruption& c : CORRUPTIONS) {
        ChessBoard b;
        SetFen(b, MIDDLEGAME);
        ASSERT_TRUE(b.IsConsistent());
        c.spoil(b);
        EXPECT_FALSE(b.IsConsistent()) << c.what;
    }
    // Two kings of one colour: the counts may be recomputed, the position
    // is still no position.
    ChessBoard b;
    b.board[OffsetOf(3, 3)] = W_KING;
    b.RecountFromSquares();
    EXPECT_FALSE(b.IsConsistent()) << "two white kings";
}

#ifndef NDEBUG
// Debug builds check the board after every make and unmake: a corruption
// the rules carried forward ends the program, naming the step.
TEST(ConsistencyDeathTest, DebugBuildsStopAtTheFirstInconsistentBoard) {
    EXPECT_DEATH(
        {
            ChessBoard b;
            ++b.whiteMaterial;
            Play(b, "e2e4");
        },
        "board inconsistent after a move: ");
    EXPECT_DEATH(
        {
            ChessBoard b;
            Move m = MakeMove(OffsetOf(4, 1), OffsetOf(4, 3));
            UnmoveInfo info;
            b.MakeWhiteMove(m, info, true, true);
            b.hashCode ^= 1u;
            info.hashCode ^= 1u;
            b.UnmakeWhiteMove(m, info);
        },
        "board inconsistent after taking back a move: ");
}
#endif

}  // namespace
