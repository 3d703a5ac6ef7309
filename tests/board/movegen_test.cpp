// Legal move generation: the fixed generation orders, castling conditions,
// en passant timing, pins, the search's ordering hook, and the list's
// capacity in edited positions with many queens.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board_testutil.h"

using namespace boardtest;

namespace {

std::vector<std::string> MoveOrder(ChessBoard& b) {
    MoveList list;
    for (Move& m : list.m) m.score = 0x5A5A;  // the generator must clear stale scores
    int n = b.GenMoves(list, nullptr);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(Uci(list.m[i], b.WhiteToMove()));
        EXPECT_EQ(list.m[i].score, 0) << out.back();
    }
    EXPECT_EQ(list.count, n);
    return out;
}

}  // namespace

TEST(MoveGen, InitialPositionInGenerationOrder) {
    ChessBoard b;
    EXPECT_EQ(MoveOrder(b), Words("b1c3 b1a3 g1h3 g1f3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 "
                                  "e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4"));
    // Black walks from rank 8 down, files still a to h, with the same knight
    // jump order as White.
    Play(b, "a2a3");
    EXPECT_EQ(MoveOrder(b), Words("b8c6 b8a6 g8h6 g8f6 a7a6 a7a5 b7b6 b7b5 c7c6 c7c5 d7d6 d7d5 "
                                  "e7e6 e7e5 f7f6 f7f5 g7g6 g7g5 h7h6 h7h5"));
}

TEST(MoveGen, PromotionsComeQueenRookBishopKnightAheadThenEastThenWest) {
    struct Case {
        const char* fen;
        const char* pawnMoves;  // the pawn's moves, in generation order
    };
    const Case cases[] = {
        {"r1r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
         "b7b8q b7b8r b7b8b b7b8n b7c8q b7c8r b7c8b b7c8n b7a8q b7a8r b7a8b b7a8n"},
        {"4k3/8/8/8/8/8/1p6/R1R1K3 b - - 0 1",
         "b2b1q b2b1r b2b1b b2b1n b2c1q b2c1r b2c1b b2c1n b2a1q b2a1r b2a1b b2a1n"},
    };
    for (const Case& c : cases) {
        ChessBoard b;
        SetFen(b, c.fen);
        std::vector<std::string> pawn;
        for (const std::string& m : MoveOrder(b))
            if (m[0] == 'b') pawn.push_back(m);
        EXPECT_EQ(pawn, Words(c.pawnMoves)) << c.fen;
    }
}

TEST(MoveGen, EnPassantOnlyRightAfterTheDoubleStep) {
    ChessBoard b;
    Play(b, "e2e4 a7a6 e4e5 d7d5");
    EXPECT_EQ(MoveSet(b).count("e5d6"), 1u);
    Play(b, "g1f3 h7h6");  // the right is gone after any other move
    EXPECT_EQ(MoveSet(b).count("e5d6"), 0u);
    // A pawn that arrived beside in two single steps gives no right either.
    ChessBoard c;
    Play(c, "e2e4 d7d6 e4e5 d6d5");
    EXPECT_EQ(MoveSet(c).count("e5d6"), 0u);
}

TEST(MoveGen, CastlingConditions) {
    struct Case {
        const char* fen;
        bool kingSide, queenSide;
        const char* why;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true, "free"},
        {"4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, false, "king in check"},
        {"5rk1/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, true, "f1 attacked"},
        {"3r2k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false, "d1 attacked"},
        {"6rk/7p/8/8/8/8/8/R3K2R w KQ - 0 1", false, true, "g1 attacked"},
        {"2r3k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false, "c1 attacked"},
        {"1r4k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true,
         "b1 attacked: the king never crosses it"},
        {"r3k2r/8/8/8/8/8/8/RN2K1NR w KQkq - 0 1", false, false, "pieces between"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", true, false, "queen-side right gone"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", false, false, "no rights"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", true, true, "black, free"},
        {"r3k2r/8/8/8/8/8/8/R4RK1 b kq - 0 1", false, true, "f8 attacked"},
        {"r3k2r/8/8/8/8/8/8/3R2K1 b kq - 0 1", true, false, "d8 attacked"},
    };
    for (const Case& c : cases) {
        ChessBoard b;
        SetFen(b, c.fen);
        std::set<std::string> moves = MoveSet(b);
        const char* kingSide = b.WhiteToMove() ? "e1g1" : "e8g8";
        const char* queenSide = b.WhiteToMove() ? "e1c1" : "e8c8";
        EXPECT_EQ(moves.count(kingSide) == 1, c.kingSide) << c.why;
        EXPECT_EQ(moves.count(queenSide) == 1, c.queenSide) << c.why;
    }
}

TEST(MoveGen, NoCastlingWithoutTheRookEvenIfItsBitIsClear) {
    // Only a board whose bits were never set can have a clear bit and no
    // rook; the generator must look at the corner itself.
    struct Case {
        const char* fen;
        PieceWord corner;
    };
    for (const Case& c : {Case{"r3k2r/8/8/8/8/8/8/R3K3 w Qkq - 0 1", EMPTY_SQUARE},
                          Case{"r3k2r/8/8/8/8/8/8/R3K2n w Qkq - 0 1", B_KNIGHT}}) {
        ChessBoard b;
        SetFen(b, c.fen);
        b.flags &= uint16_t(~FLAG_WHITE_H_ROOK_MOVED);
        ASSERT_EQ(b.board[OFFSET_H1], c.corner);
        EXPECT_EQ(MoveSet(b).count("e1g1"), 0u) << c.fen;
    }
}

TEST(MoveGen, PinsChecksAndMate) {
    struct Case {
        const char* fen;
        const char* moves;  // the complete legal set
    };
    const Case cases[] = {
        // The knight is pinned; the king may not step along the rook's file.
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e1d1 e1f1 e1d2 e1f2"},
        // Double check: only king moves, and not along the checking lines.
        {"4k3/8/8/8/1b6/1N6/8/r3K3 w - - 0 1", "e1e2 e1f2"},
        // A bishop pinned on the diagonal may move along it only.
        {"4k3/8/8/7b/8/8/4B3/3K4 w - - 0 1", "e2f3 e2g4 e2h5 d1c1 d1c2 d1d2 d1e1"},
        // Mate and stalemate: nothing to generate.
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", ""},
        {"7k/8/6QK/8/8/8/8/8 b - - 0 1", ""},
    };
    for (const Case& c : cases) {
        ChessBoard b;
        SetFen(b, c.fen);
        std::vector<std::string> expected = Words(c.moves);
        std::set<std::string> want(expected.begin(), expected.end());
        EXPECT_EQ(MoveSet(b), want) << c.fen;
    }
}

TEST(MoveGen, CheckingMovesCarryTheCheckMark) {
    ChessBoard b;
    SetFen(b, "4k3/8/8/8/4N3/8/8/R3K3 w - - 0 1");
    MoveList list;
    int n = b.GenWhiteMoves(list, nullptr);
    std::set<std::string> checking;
    for (int i = 0; i < n; ++i)
        if (list.m[i].GivesCheck()) checking.insert(Uci(list.m[i], true));
    EXPECT_EQ(checking, (std::set<std::string>{"a1a8", "e4d6", "e4f6"}));
}

namespace {

// Scores each move by its landing square and records what it was shown.
class RecordingOrderer : public MoveOrderer {
public:
    int ordered = 0, sorted = 0, sortedCount = -1;
    bool sawBoardBefore = true, sawCheckMarks = true;
    const ChessBoard* before = nullptr;

    void OrderWhiteMove(const ChessBoard& board, Move& move) override { Order(board, move, true); }
    void OrderBlackMove(const ChessBoard& board, Move& move) override { Order(board, move, false); }
    void SortWhiteMoves(MoveList& list) override { Sort(list, true); }
    void SortBlackMoves(MoveList& list) override { Sort(list, false); }

private:
    void Order(const ChessBoard& board, Move& move, bool white) {
        ++ordered;
        // The move is scored on the position before it, and it already
        // carries its check mark: made on a copy, it checks exactly when
        // marked.
        if (board.WhiteToMove() != white || board.hashCode != before->hashCode ||
            std::memcmp(board.board, before->board, sizeof board.board) != 0)
            sawBoardBefore = false;
        ChessBoard after = board;
        Move copy = move;
        copy.source &= uint8_t(~MOVE_CHECK_BIT);
        UnmoveInfo info;
        after.MakeMoveForSide(copy, info, true, true);
        if (copy.GivesCheck() != move.GivesCheck()) sawCheckMarks = false;
        move.score = Score(move.Landing(white));
    }
    void Sort(MoveList& list, bool white) {
        ++sorted;
        sortedCount = list.count;
        std::stable_sort(list.m, list.m + list.count, [white](const Move& a, const Move& b) {
            return white ? a.score > b.score : a.score < b.score;
        });
    }
};

}  // namespace

TEST(MoveGen, OrdererScoresEveryLegalMoveOnTheBoardBeforeItAndSortsOnce) {
    for (const char* fen :
         {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
          "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "4k3/8/8/3pP3/8/8/8/R3K2R w KQ d6 0 1"}) {
        ChessBoard b;
        SetFen(b, fen);
        const ChessBoard before = b;
        RecordingOrderer orderer;
        orderer.before = &before;
        MoveList list;
        int n = b.GenMoves(list, &orderer);
        std::set<std::string> plain = MoveSet(b);
        EXPECT_EQ(size_t(n), plain.size()) << fen;
        EXPECT_EQ(orderer.ordered, n) << fen << ": illegal moves are never scored";
        EXPECT_EQ(orderer.sorted, 1) << fen;
        EXPECT_EQ(orderer.sortedCount, n) << fen;
        EXPECT_TRUE(orderer.sawBoardBefore) << fen;
        EXPECT_TRUE(orderer.sawCheckMarks) << fen;
        for (int i = 1; i < n; ++i) {
            if (b.WhiteToMove())
                EXPECT_GE(list.m[i - 1].score, list.m[i].score) << fen;
            else
                EXPECT_LE(list.m[i - 1].score, list.m[i].score) << fen;
        }
        ExpectSameState(b, before, fen);
    }
}

TEST(MoveGen, ManyQueensOverflowNoList) {
    // An edited position beyond any game: White queens on the edge of the
    // board, the black king boxed in by its own knights so that it is not in
    // check. Black has no slider, so no queen is pinned and every queen move
    // is legal; counted here square by square along the rays.
    ChessBoard b;
    b.ClearAllButKings();
    b.SetSquare(W_KING, OFFSET_A1);
    b.SetSquare(B_KING, OFFSET_H8);
    b.SetSquare(B_KNIGHT, OFFSET_G8);
    b.SetSquare(B_KNIGHT, OffsetOf(6, 6));
    b.SetSquare(B_KNIGHT, OffsetOf(7, 6));
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r)
            if ((f == 0 || f == 7 || r == 0 || r == 7) && b.GetSquareAt(f, r) == EMPTY_SQUARE)
                b.SetSquareAt(W_QUEEN, f, r);
    ASSERT_EQ(b.pieceCount[WQ_INDEX], 24);
    ASSERT_FALSE(b.BlackInCheck());
    ASSERT_TRUE(b.IsConsistent());

    int expected = 0;
    for (int f = 0; f < 8; ++f) {
        for (int r = 0; r < 8; ++r) {
            if (b.GetSquareAt(f, r) != W_QUEEN) continue;
            for (int df = -1; df <= 1; ++df) {
                for (int dr = -1; dr <= 1; ++dr) {
                    if (!df && !dr) continue;
                    int x = f + df, y = r + dr;
                    for (; b.GetSquareAt(x, y) == EMPTY_SQUARE; x += df, y += dr) ++expected;
                    if (b.GetSquareAt(x, y) & BLACK_MASK) ++expected;
                }
            }
        }
    }
    // The king on a1 has one free neighbour, b2, which no black piece attacks.
    ++expected;
    ASSERT_GT(expected, MAX_MOVES);

    MoveList list;
    EXPECT_EQ(b.GenWhiteMoves(list, nullptr), expected);
    EXPECT_EQ(list.count, expected);
    EXPECT_TRUE(b.WhiteCanMove());
    EXPECT_TRUE(b.IsConsistent());
}

TEST(MoveGen, BoardFullOfQueensStaysInsideTheList) {
    // Every square filled, White's half with white queens and Black's with
    // black ones: only the captures across the middle are left, three for
    // each queen on rank 4 and two for those on the edge files.
    ChessBoard b;
    b.ClearAllButKings();
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r) b.SetSquareAt(r < 4 ? W_QUEEN : B_QUEEN, f, r);
    ASSERT_TRUE(b.IsConsistent());
    MoveList list;
    int n = b.GenMoves(list, nullptr);
    EXPECT_EQ(n, 22);
    for (int i = 0; i < n; ++i) EXPECT_EQ(RankOf(list.m[i].Landing(true)), 4);
}
