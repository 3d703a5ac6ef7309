/*
 * Checks the capture generators of both sides against the full legal move generator. Captures
 * picks the generator for the side to move, and the tests compare its list either with
 * MaterialMoves, which filters GenMoves on the same board, or with moves worked out by hand.
 * Passing a null orderer leaves scores at 0 and keeps generation order, which the order tests rely
 * on; the last test passes a picker and checks scores and sorting instead.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/search/fixture.h"

namespace {

int Captures(ChessBoard& board, MoveList& list, MoveOrderer* orderer) {
    return board.WhiteToMove() ? board.GenWhiteCaptures(list, orderer)
                               : board.GenBlackCaptures(list, orderer);
}

// Keeps list order and duplicates, so callers can test both. The side is passed in because a
// special move's dest holds a code rather than a square.
std::vector<std::string> Names(const MoveList& list, bool white) {
    std::vector<std::string> names;
    for (int i = 0; i < list.count; ++i) names.push_back(UciName(list.m[i], white));
    return names;
}

// Promotions, en passant captures and captures among the full legal moves.
std::set<std::string> MaterialMoves(ChessBoard& board) {
    MoveList all;
    board.GenMoves(all, nullptr);
    std::set<std::string> names;
    for (int i = 0; i < all.count; ++i) {
        Move m = all.m[i];
        bool special = m.IsSpecial() && m.dest != CASTLE_KINGSIDE && m.dest != CASTLE_QUEENSIDE;
        // The IsSpecial test must come before the lookup, since a special dest is no index into
        // the board. Castling fails both halves and is left out.
        if (special || (!m.IsSpecial() && board.board[m.dest] != EMPTY_SQUARE))
            names.insert(UciName(m, board.WhiteToMove()));
    }
    return names;
}

// Some entries test legality as well. In the second the f3 knight gives check, so b7-b8 and c5xd6
// en passant are illegal and only g2xf3 remains; in the last the pinned d2 rook may still take
// along its file on d8.
const char* const POSITIONS[] = {
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 4 5",
    "r3k2r/1P4pp/8/2Pp4/8/5n2/6PP/R3K2R w KQkq d6 0 1",
    "4k3/2P5/8/8/8/2q5/1P6/4K2R w K - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "4k3/8/8/8/1pP5/8/8/4K3 b - c3 0 1",
    "3qk3/8/8/8/8/8/3R4/3K4 w - - 0 1",
};

TEST(Captures, ExactlyTheLegalMovesThatChangeMaterial) {
    for (const char* fen : POSITIONS) {
        for (const std::string& f : {std::string(fen), MirrorFen(fen)}) {
            auto board = BoardFromFen(f.c_str());
            MoveList list;
            int n = Captures(*board, list, nullptr);
            EXPECT_EQ(n, list.count);
            std::vector<std::string> names = Names(list, board->WhiteToMove());
            // A set would hide a move generated twice, so its size is compared with the list's
            // first.
            std::set<std::string> unique(names.begin(), names.end());
            EXPECT_EQ(unique.size(), names.size()) << f;
            EXPECT_EQ(unique, MaterialMoves(*board)) << f;
            for (int i = 0; i < list.count; ++i) EXPECT_EQ(list.m[i].score, 0);
            EXPECT_TRUE(board->IsConsistent());
        }
    }
}

TEST(Captures, EnPassantOnlyRightAfterTheDoubleStep) {
    ChessBoard board;
    for (const char* m : {"a2a4", "h7h6", "a4a5", "b7b5"}) PlayMove(board, m);
    MoveList list;
    board.GenWhiteCaptures(list, nullptr);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.m[0].dest, EN_PASSANT_EAST);
    EXPECT_EQ(list.m[0].From(), OffsetOf(0, 4));

    // The same pawns stand side by side, but b7 took two single steps, so a5xb6 is not available.
    ChessBoard slow;
    for (const char* m : {"a2a4", "b7b6", "a4a5", "b6b5"}) PlayMove(slow, m);
    EXPECT_EQ(slow.GenWhiteCaptures(list, nullptr), 0);

    // Black's twin: ...b4xa3 en passant is toward the a-file.
    ChessBoard black;
    for (const char* m : {"h2h3", "b7b5", "h3h4", "b5b4", "a2a4"}) PlayMove(black, m);
    black.GenBlackCaptures(list, nullptr);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.m[0].dest, EN_PASSANT_WEST);
}

// Each target square yields queen, rook, bishop, knight in turn, with the push to g8 before the
// capture on h8. The dest code is a direction base plus a piece, so entry 4 starts the capture
// group.
TEST(Captures, PromotionsInGenerationOrder) {
    auto board = BoardFromFen("4k2r/6P1/8/8/8/8/8/4K3 w - - 0 1");
    MoveList list;
    board->GenWhiteCaptures(list, nullptr);
    std::vector<std::string> expected = {"g7g8q", "g7g8r", "g7g8b", "g7g8n",
                                         "g7h8q", "g7h8r", "g7h8b", "g7h8n"};
    EXPECT_EQ(Names(list, true), expected);
    EXPECT_EQ(list.m[0].dest, PROMOTE_AHEAD + PROMOTE_QUEEN);
    EXPECT_EQ(list.m[4].dest, PROMOTE_CAPTURE_EAST + PROMOTE_QUEEN);
}

TEST(Captures, IllegalCaptureIsReplacedByTheLastMove) {
    // The e2 knight is pinned, so its two captures come out; each hole is
    // filled by the move last in the list at that moment.
    // Generated: Nxd4 Nxc3 axb4 Rxh7 Rxd4.
    auto board = BoardFromFen("4r1k1/7p/8/8/1p1p3R/P1n5/4N3/4K3 w - - 0 1");
    MoveList list;
    board->GenWhiteCaptures(list, nullptr);
    // Rxd4 fills the hole of Nxd4, then Rxh7, now last, fills that of Nxc3, leaving Rxd4 Rxh7
    // axb4.
    EXPECT_EQ(Names(list, true), (std::vector<std::string>{"h4d4", "h4h7", "a3b4"}));
}

TEST(Captures, CheckingCaptureIsMarked) {
    auto board = BoardFromFen("4k3/8/8/8/8/8/4q3/4R1K1 w - - 0 1");
    MoveList list;
    board->GenWhiteCaptures(list, nullptr);
    ASSERT_EQ(list.count, 1);
    EXPECT_TRUE(list.m[0].GivesCheck());
    auto quiet = BoardFromFen("4k3/8/8/8/8/8/3q4/3R2K1 w - - 0 1");
    quiet->GenWhiteCaptures(list, nullptr);
    ASSERT_EQ(list.count, 1);
    EXPECT_FALSE(list.m[0].GivesCheck());
}

TEST(Captures, NoMaterialMovesGiveAnEmptyList) {
    ChessBoard board;
    MoveList list;
    list.AddMove(30, 42);  // old contents are discarded
    EXPECT_EQ(board.GenWhiteCaptures(list, nullptr), 0);
    EXPECT_EQ(list.count, 0);
}

TEST(Captures, WithAPickerTheListIsScoredAndSorted) {
    PickerInputs inputs;
    MovePicker picker = inputs.Picker();
    for (const char* fen : POSITIONS) {
        auto board = BoardFromFen(fen);
        MoveList scored, all;
        Captures(*board, scored, &picker);
        board->GenMoves(all, &picker);
        for (int i = 0; i < scored.count; ++i) {
            const Move* same = FindMove(all, scored.m[i]);
            ASSERT_NE(same, nullptr);
            EXPECT_EQ(same->score, scored.m[i].score) << fen;
            if (i > 0) {
                // White's list runs from high to low scores and Black's from low to high, so the
                // preferred move comes first for either side.
                if (board->WhiteToMove())
                    EXPECT_GE(scored.m[i - 1].score, scored.m[i].score);
                else
                    EXPECT_LE(scored.m[i - 1].score, scored.m[i].score);
            }
        }
    }
}

}  // namespace
