// The make operations find checks for ordinary moves by looking only at the
// lines through the squares the piece left and reached. These tests hold that
// shortcut to the full attack tests: after every make in the checking modes,
// both check bits and the move's check mark must be exactly what
// AttackedByWhite/AttackedByBlack say on the resulting board, in played
// positions and in edited ones where either king, or both, may be attacked
// and the kings may stand side by side.
#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "board_testutil.h"

using namespace boardtest;

namespace {

bool Attacked(const ChessBoard& b, bool kingIsWhite) {
    return kingIsWhite ? b.AttackedByBlack(b.whiteKingOffset)
                       : b.AttackedByWhite(b.blackKingOffset);
}

// Makes move for the given colour in both checking modes and compares the
// check state with the full attack tests; the unmake must restore the board.
void CheckOneMove(ChessBoard& b, bool white, Move move, const std::string& where) {
    const uint16_t ownBit = white ? FLAG_WHITE_IN_CHECK : FLAG_BLACK_IN_CHECK;
    const uint16_t enemyBit = white ? FLAG_BLACK_IN_CHECK : FLAG_WHITE_IN_CHECK;
    const uint16_t flagsBefore = b.flags;
    const uint32_t hashBefore = b.hashCode;
    PieceWord squaresBefore[144];
    std::memcpy(squaresBefore, b.board, sizeof squaresBefore);
    for (int mode = 0; mode < 2; ++mode) {
        const bool markCheck = mode == 0;
        Move m = move;
        m.source &= uint8_t(~MOVE_CHECK_BIT);
        UnmoveInfo info;
        if (white)
            b.MakeWhiteMove(m, info, true, markCheck);
        else
            b.MakeBlackMove(m, info, true, markCheck);
        const bool ownAttacked = Attacked(b, white);
        const bool enemyAttacked = Attacked(b, !white);
        const std::string at = where + (markCheck ? " (marking)" : " (own bit only)");
        EXPECT_EQ((b.flags & ownBit) != 0, ownAttacked) << at;
        if (markCheck) {
            EXPECT_EQ((b.flags & enemyBit) != 0, enemyAttacked) << at;
            EXPECT_EQ(m.GivesCheck(), enemyAttacked) << at;
            EXPECT_EQ(b.lastMove.GivesCheck(), enemyAttacked) << at;
        } else {
            EXPECT_EQ(b.flags & enemyBit, flagsBefore & enemyBit) << at;
            EXPECT_FALSE(m.GivesCheck()) << at;
        }
        if (white)
            b.UnmakeWhiteMove(m, info);
        else
            b.UnmakeBlackMove(m, info);
        ASSERT_EQ(b.flags, flagsBefore) << at;
        ASSERT_EQ(b.hashCode, hashBefore) << at;
        ASSERT_EQ(std::memcmp(b.board, squaresBefore, sizeof squaresBefore), 0) << at;
    }
}

// Every ordinary move of one colour from every square holding one of its
// pieces to every square that holds neither its own piece nor a king,
// whether or not the piece could really get there: the shortcut must agree
// with the full tests for any change of one piece's square. Then the
// colour's generated moves, which add castling, en passant and promotions.
void CheckAllMoves(ChessBoard& b, bool white, const std::string& where) {
    const PieceWord own = white ? WHITE_MASK : BLACK_MASK;
    for (int s = OFFSET_A1; s <= OFFSET_H8; ++s) {
        if (!(b.board[s] & own)) continue;
        for (int d = OFFSET_A1; d <= OFFSET_H8; ++d) {
            const PieceWord target = b.board[d];
            if (d == s || target == OFF_BOARD || (target & (own | KING_MASK))) continue;
            CheckOneMove(b, white, MakeMove(s, d), where + " " + Uci(MakeMove(s, d), white));
            if (::testing::Test::HasFailure()) return;
        }
    }
    if (b.whiteToMove != white) return;
    MoveList list;
    const int n = b.GenMoves(list, nullptr);
    for (int i = 0; i < n; ++i) {
        CheckOneMove(b, white, list.m[i], where + " generated " + Uci(list.m[i], white));
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace

TEST(CheckShortcut, AgreesWithFullAttackTestsInPlayedGames) {
    std::mt19937 rng(77);
    const int plies = Sanitized() ? 12 : 60;
    for (int g = 0; g < int(std::size(GAME_STARTS)); ++g) {
        ChessBoard b;
        SetFen(b, GAME_STARTS[g]);
        for (int ply = 0; ply < plies; ++ply) {
            const std::string where = "game " + std::to_string(g) + " " + Fen(b);
            CheckAllMoves(b, b.whiteToMove, where);
            if (HasFailure()) return;
            if (!PlayRandomMove(b, rng)) break;
        }
    }
}

TEST(CheckShortcut, AgreesWithFullAttackTestsInEditedPositions) {
    std::mt19937 rng(4242);
    const int positions = Sanitized() ? 40 : 400;
    int notToMoveInCheck = 0, adjacentKings = 0;
    for (int p = 0; p < positions; ++p) {
        ChessBoard b;
        RandomEdit(b, rng);
        if (HasFailure()) return;
        const int kd = std::abs(int(b.whiteKingOffset) - int(b.blackKingOffset));
        if (kd == 1 || kd == 11 || kd == 12 || kd == 13) ++adjacentKings;
        if (b.BlackInCheck()) ++notToMoveInCheck;
        const std::string where = "edited " + std::to_string(p);
        // Both colours move from the same position: the one not to move
        // plays as if it were its turn.
        CheckAllMoves(b, true, where + " white");
        CheckAllMoves(b, false, where + " black");
        if (HasFailure()) return;
        // And a few plies of play on from there, while the game is legal.
        for (int ply = 0; ply < 6 && !HasFailure(); ++ply) {
            if (!PlayRandomMove(b, rng)) break;
            CheckAllMoves(b, b.whiteToMove, where + " ply " + std::to_string(ply));
        }
    }
    // The fixture really reached the cases the shortcut must handle.
    EXPECT_GT(notToMoveInCheck, 0);
    EXPECT_GT(adjacentKings, 0);
}

// Hand-made cases of each way a check can arise or vanish on an ordinary move.
TEST(CheckShortcut, NamedCases) {
    struct Case {
        const char* fen;
        const char* move;
        bool checks;
    };
    const Case CASES[] = {
        {"4k3/8/8/8/8/8/R7/4K3 w - - 0 1", "a2a8", true},       // rook, direct along the rank
        {"4k3/8/8/8/4N3/8/4R3/4K3 w - - 0 1", "e4d6", true},    // knight, direct and uncovered
        {"4k3/8/8/8/4N3/8/4R3/4K3 w - - 0 1", "e4c3", true},    // uncovered only
        {"4k3/8/8/8/8/3B4/8/4K3 w - - 0 1", "d3b5", true},      // bishop, direct
        {"4k3/8/8/8/4N3/8/R7/4K3 w - - 0 1", "a2e2", false},    // own knight blocks the file
        {"4k3/8/3P4/8/8/8/8/4K3 w - - 0 1", "d6d7", true},      // pawn, direct
        {"8/8/8/8/8/1k6/8/1K6 w - - 0 1", "b1b2", true},        // king steps next to king
        {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true},       // castling rook gives check
        {"8/8/8/1k6/2Pp4/8/8/4K2Q b - c3 0 1", "d4c3", false},  // en passant, no check
        {"8/3P4/8/8/8/8/8/k3K3 w - - 0 1", "d7d8q", false},     // promotion, no check
        {"8/3P4/8/8/8/8/8/3k1K2 w - - 0 1", "d7d8q", true},     // promotion with check
    };
    for (const Case& c : CASES) {
        ChessBoard b;
        SetFen(b, c.fen);
        Move m;
        // A king stepping next to the other king is illegal, so not parsed;
        // the make still has to see that each king attacks the other.
        if (std::string(c.move) == "b1b2") {
            m = MakeMove(OffsetOf(1, 0), OffsetOf(1, 1));
        } else {
            ASSERT_EQ(ParseUciMove(b, c.move, m), UciMoveStatus::OK) << c.fen << " " << c.move;
        }
        m.source &= uint8_t(~MOVE_CHECK_BIT);
        UnmoveInfo info;
        b.MakeMoveForSide(m, info, true, true);
        EXPECT_EQ(m.GivesCheck(), c.checks) << c.fen << " " << c.move;
        EXPECT_EQ(b.WhiteToMove() ? b.WhiteInCheck() : b.BlackInCheck(), c.checks)
            << c.fen << " " << c.move;
        EXPECT_EQ(Attacked(b, b.WhiteToMove()), c.checks) << c.fen << " " << c.move;
    }
}
