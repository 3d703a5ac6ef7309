// Making and unmaking moves: random games checked field by field, and the
// castling, capture, promotion and en-passant cases one at a time.
#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "board_testutil.h"

using namespace boardtest;

namespace {

// Plays moves on a ChessBoard and takes them back, testing the state the make updates against
// values worked out afresh or written out by hand. The random games hand generated moves to
// CheckMakeUnmake, which runs one make in one of three check modes, then the unmake, and compares
// the board with a snapshot. The later tests pin down single moves, the search mode and a game
// longer than the stored history. A make fills an UnmoveInfo and may change the move's check mark,
// so the unmake must get that same pair before another make reuses the info.
int Column(const ChessBoard& b) { return b.whiteToMove ? 0 : 1; }
// The slot is the hash modulo the table size and the column is the side to move, so positions with
// the same remainder and the same side to move share one counter.
int Counter(const ChessBoard& b) {
    return b.repetitionTable[b.hashCode % REPETITION_TABLE_SIZE][Column(b)];
}

// The answer comes from ReferenceAttacked and not from the board's flags, so it can be used to
// judge those flags. The attackers are the other colour, hence !white.
bool KingAttacked(const ChessBoard& b, bool white) {
    int o = white ? b.whiteKingOffset : b.blackKingOffset;
    return ReferenceAttacked(b, FileOf(o), RankOf(o), !white);
}

// One make in the given mode, checked, then taken back and compared with the
// position before it.
void CheckMakeUnmake(ChessBoard& b, const ChessBoard& before, Move generated, int mode,
                     const std::string& where) {
    const bool white = b.whiteToMove;
    // Mode 0 turns both options on, mode 1 only testCheck, mode 2 neither. The opponent's check
    // bit shows the difference: found by the make in mode 0, left as it was in mode 1, taken from
    // the move's mark in mode 2.
    const bool testCheck = mode != 2, markCheck = mode == 0;
    // A copy, because the make writes the check mark into the move it is given in mode 0, while
    // generated must keep the generator's mark for the comparisons below.
    Move move = generated;
    if (mode == 0) move.source &= uint8_t(~MOVE_CHECK_BIT);  // the make must find the check
    UnmoveInfo info;
    b.MakeMoveForSide(move, info, testCheck, markCheck);

    // A failed ASSERT returns from here with the move still made on b, so the caller has to stop
    // at the first failure instead of trying the next move.
    ASSERT_TRUE(b.IsConsistent()) << where;
    ASSERT_EQ(b.hashCode, b.ComputeHash()) << where;
    EXPECT_EQ(b.whiteToMove, !white) << where;
    EXPECT_EQ(b.plyCount, before.plyCount + 1) << where;
    EXPECT_TRUE(b.lastMove.SameMove(generated)) << where;
    // The record's index is the ply count before the move: a move made at plyCount 5 is
    // gameHistory[5], and plyCount becomes 6.
    EXPECT_EQ(std::memcmp(&b.lastMove, &b.gameHistory[before.plyCount], sizeof(Move)), 0) << where;
    EXPECT_EQ(info.hashCode, before.hashCode) << where;
    EXPECT_EQ(info.flags, before.flags) << where;
    // The counter of the new position was raised by one.
    ChessBoard undone = b;
    // Lowering this one counter in a copy must give back the whole old table, so a raise in a
    // wrong slot or column fails too. The turn has already passed, so Column(b) is the new
    // position's column.
    undone.repetitionTable[b.hashCode % REPETITION_TABLE_SIZE][Column(b)]--;
    EXPECT_EQ(
        std::memcmp(undone.repetitionTable, before.repetitionTable, sizeof before.repetitionTable),
        0)
        << where;

    const uint16_t moverBit = white ? FLAG_WHITE_IN_CHECK : FLAG_BLACK_IN_CHECK;
    const uint16_t otherBit = white ? FLAG_BLACK_IN_CHECK : FLAG_WHITE_IN_CHECK;
    const bool gives = KingAttacked(b, !white);
    EXPECT_FALSE(KingAttacked(b, white)) << where << ": generated move leaves the king attacked";
    EXPECT_EQ(generated.GivesCheck(), gives) << where << ": check mark of the generator";
    EXPECT_EQ((b.flags & moverBit) != 0, false) << where;
    if (mode == 0) {
        EXPECT_EQ((b.flags & otherBit) != 0, gives) << where;
        EXPECT_EQ(move.GivesCheck(), gives) << where;
    } else if (mode == 1) {
        EXPECT_EQ(b.flags & otherBit, before.flags & otherBit) << where;
    } else {
        EXPECT_EQ((b.flags & otherBit) != 0, generated.GivesCheck()) << where;
    }

    b.UnmakeMoveForSide(move, info);
    ExpectSameState(b, before, where + " after unmake");
}

}  // namespace

TEST(MakeUnmake, RandomGamesKeepEveryFieldConsistent) {
    std::mt19937 rng(20240601);
    const int games = Sanitized() ? 6 : 36;
    for (int game = 0; game < games; ++game) {
        ChessBoard b;
        // Every fourth game starts from the reset board, the others from FEN.
        if (game % 4 != 1) SetFen(b, GAME_STARTS[game % std::size(GAME_STARTS)]);
        for (int ply = 0; ply < 160; ++ply) {
            std::string where =
                "game " + std::to_string(game) + " ply " + std::to_string(ply) + " " + Fen(b);
            // The board's attack tests are compared on all 64 squares before any move is
            // generated, so a wrong attack answer is reported here and not as a puzzling move
            // list.
            for (int f = 0; f < 8; ++f) {
                for (int r = 0; r < 8; ++r) {
                    int o = OffsetOf(f, r);
                    ASSERT_EQ(b.AttackedByWhite(o), ReferenceAttacked(b, f, r, true))
                        << where << " square " << o;
                    ASSERT_EQ(b.AttackedByBlack(o), ReferenceAttacked(b, f, r, false))
                        << where << " square " << o;
                }
            }
            ASSERT_EQ(b.WhiteInCheck(), KingAttacked(b, true)) << where;
            ASSERT_EQ(b.BlackInCheck(), KingAttacked(b, false)) << where;

            MoveList list;
            // One snapshot serves all moves of this ply: each CheckMakeUnmake has to bring b back
            // to it, or the next move would start from a damaged board.
            const ChessBoard before = b;
            int n = b.GenMoves(list, nullptr);
            ExpectSameState(b, before, where + " after generation");
            ASSERT_EQ(b.whiteToMove ? b.WhiteCanMove() : b.BlackCanMove(), n > 0) << where;
            if (n == 0) break;
            for (int i = 0; i < n; ++i) {
                // The mode turns with the move index and the ply, which mixes all three without
                // making each move three times: move 4 runs in mode 2 at ply 1 and in mode 0 at
                // ply 2.
                CheckMakeUnmake(b, before, list.m[i], (i + ply) % 3,
                                where + " move " + Uci(list.m[i], b.whiteToMove));
                if (HasFailure()) return;
            }
            UnmoveInfo info;
            // This move stays on the board. Both options are on so that the check flags are right
            // for the next ply's assertions, and n is above zero here, so the modulo is defined.
            b.MakeMoveForSide(list.m[rng() % n], info, true, true);
        }
    }
}

namespace {

struct MakeCase {
    const char* fen;
    const char* move;
    uint16_t flagsSet;                 // bits the move must set (the others stay as they were)
    // After minus before. A queen counts 90 and a pawn 10 in these rows, so g7h8q brings White 90
    // - 10 = 80 and costs Black the rook's 50.
    int whiteMaterial, blackMaterial;  // changes
    // A countIndex of 0 skips the count check.
    int countIndex, countChange;       // one pieceCount entry that must change
};

// Check bits belong in flagsSet too: after a8a1 the rook attacks the king on e1 along the empty
// first rank, so FLAG_WHITE_IN_CHECK joins the two rook bits.
const MakeCase MAKE_CASES[] = {
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", FLAG_WHITE_KING_MOVED, 0, 0, 0, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h5", FLAG_WHITE_H_ROOK_MOVED, 0, 0, 0, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1",
     FLAG_WHITE_KING_MOVED | FLAG_WHITE_H_ROOK_MOVED, 0, 0, 0, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8",
     FLAG_BLACK_KING_MOVED | FLAG_BLACK_A_ROOK_MOVED, 0, 0, 0, 0},
    // Taking a rook on its corner ends that castling right for its owner.
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1",
     FLAG_BLACK_A_ROOK_MOVED | FLAG_WHITE_A_ROOK_MOVED | FLAG_WHITE_IN_CHECK, -50, 0, WR_INDEX, -1},
    {"r3k2r/6P1/8/8/8/8/8/R3K2R w KQkq - 0 1", "g7h8q",
     FLAG_BLACK_H_ROOK_MOVED | FLAG_BLACK_IN_CHECK, 80, -50, BR_INDEX, -1},
    {"4k3/8/8/8/8/3q4/8/3QK3 b - - 0 1", "d3d1", FLAG_WHITE_IN_CHECK, -90, 0, WQ_INDEX, -1},
    {"4k3/8/8/8/8/8/1p6/4K3 b - - 0 1", "b2b1n", 0, 0, 21, BN_INDEX, 1},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0, 0, -10, BP_INDEX, -1},
};

}  // namespace

TEST(MakeUnmake, FlagsMaterialAndCountsOfSingleMoves) {
    for (const MakeCase& c : MAKE_CASES) {
        ChessBoard b;
        SetFen(b, c.fen);
        const ChessBoard before = b;
        Move m;
        // The parser lets the table use plain UCI text such as e1g1, while the board keeps
        // castling and en passant as codes in dest.
        ASSERT_EQ(ParseUciMove(b, c.move, m), UciMoveStatus::OK) << c.move;
        UnmoveInfo info;
        b.MakeMoveForSide(m, info, true, true);
        // Bits that are set now and were clear before, within the low byte. The next line takes
        // the opposite difference, the bits lost, and its mask leaves out 0x08 and 0x80, so a move
        // may clear those two.
        EXPECT_EQ(b.flags & ~before.flags & 0xFF, c.flagsSet) << c.fen << " " << c.move;
        EXPECT_EQ(before.flags & ~b.flags & 0x77, 0) << c.move << ": castling bits only rise";
        EXPECT_EQ(b.whiteMaterial - before.whiteMaterial, c.whiteMaterial) << c.move;
        EXPECT_EQ(b.blackMaterial - before.blackMaterial, c.blackMaterial) << c.move;
        if (c.countIndex != 0) {
            EXPECT_EQ(b.pieceCount[c.countIndex] - before.pieceCount[c.countIndex], c.countChange)
                << c.move;
        }
        EXPECT_TRUE(b.IsConsistent()) << c.move;
        b.UnmakeMoveForSide(m, info);
        ExpectSameState(b, before, c.move);
    }
}

TEST(MakeUnmake, FirstMoveOfTheGame) {
    ChessBoard b;
    const ChessBoard before = b;
    Move m = MakeMove(OffsetOf(4, 1), OffsetOf(4, 3));
    UnmoveInfo info;
    b.MakeWhiteMove(m, info, true, true);
    EXPECT_TRUE(b.lastMove.SameMove(m));
    EXPECT_EQ(b.plyCount, 1);
    EXPECT_EQ(b.lastIrreversiblePly, 0);
    EXPECT_FALSE(b.whiteToMove);
    EXPECT_EQ(b.hashCode, b.ComputeHash());
    EXPECT_EQ(Counter(b), 1);  // Black-to-move column of the new position
    // Past moves are numbered from the start of the game, 0 being the first, and an index without
    // a record gives a null move.
    EXPECT_EQ(b.GetPastMove(0).dest, OffsetOf(4, 3));
    EXPECT_TRUE(b.GetPastMove(1).IsNull());
    b.UnmakeWhiteMove(m, info);
    ExpectSameState(b, before, "e2e4");
}

TEST(MakeUnmake, CastlingMovesKingAndRookAndUnmakeRestoresThem) {
    ChessBoard b;
    SetFen(b, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const ChessBoard before = b;
    Move m = MakeMove(OFFSET_E1, CASTLE_KINGSIDE);
    UnmoveInfo info;
    b.MakeWhiteMove(m, info, true, true);
    EXPECT_EQ(b.board[OFFSET_G1], W_KING);
    EXPECT_EQ(b.board[OFFSET_F1], W_ROOK);
    EXPECT_EQ(b.board[OFFSET_E1], EMPTY_SQUARE);
    EXPECT_EQ(b.board[OFFSET_H1], EMPTY_SQUARE);
    EXPECT_EQ(b.whiteKingOffset, OFFSET_G1);
    b.UnmakeWhiteMove(m, info);
    ExpectSameState(b, before, "white O-O");

    b.whiteToMove = false;  // the same position with Black to move
    // The second snapshot is taken after the turn is flipped, since the first one has White to
    // move and would not match the board after Black's unmake.
    const ChessBoard black = b;
    m = MakeMove(OFFSET_E8, CASTLE_QUEENSIDE);
    b.MakeBlackMove(m, info, true, true);
    EXPECT_EQ(b.board[OFFSET_C8], B_KING);
    EXPECT_EQ(b.board[OFFSET_D8], B_ROOK);
    EXPECT_EQ(b.board[OFFSET_A8], EMPTY_SQUARE);
    EXPECT_EQ(b.blackKingOffset, OFFSET_C8);
    b.UnmakeBlackMove(m, info);
    ExpectSameState(b, black, "black O-O-O");
}

TEST(MakeUnmake, EnPassantRemovesThePawnBesideTheSource) {
    struct Case {
        const char* fen;
        const char* move;
        uint8_t code;
        // In the first row the pawn on e5 (4, 4) takes the pawn beside it on d5 (3, 4) and lands
        // on d6 (3, 5).
        int source, captured, landing;  // offsets
        PieceWord pawn, victim;
    };
    // West and east follow the files and not the mover's view: White's e5d6 and Black's d4c3 both
    // go towards the a-file and use EN_PASSANT_WEST.
    const Case cases[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", EN_PASSANT_WEST, OffsetOf(4, 4),
         OffsetOf(3, 4), OffsetOf(3, 5), W_PAWN, B_PAWN},
        {"4k3/8/8/4Pp2/8/8/8/4K3 w - f6 0 1", "e5f6", EN_PASSANT_EAST, OffsetOf(4, 4),
         OffsetOf(5, 4), OffsetOf(5, 5), W_PAWN, B_PAWN},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3", EN_PASSANT_EAST, OffsetOf(3, 3),
         OffsetOf(4, 3), OffsetOf(4, 2), B_PAWN, W_PAWN},
        {"4k3/8/8/8/2Pp4/8/8/4K3 b - c3 0 1", "d4c3", EN_PASSANT_WEST, OffsetOf(3, 3),
         OffsetOf(2, 3), OffsetOf(2, 2), B_PAWN, W_PAWN},
    };
    for (const Case& c : cases) {
        ChessBoard b;
        SetFen(b, c.fen);
        const ChessBoard before = b;
        Move m;
        ASSERT_EQ(ParseUciMove(b, c.move, m), UciMoveStatus::OK) << c.move;
        EXPECT_EQ(m.dest, c.code) << c.move;
        UnmoveInfo info;
        b.MakeMoveForSide(m, info, true, true);
        EXPECT_EQ(info.capturedPiece, c.victim) << c.move;
        EXPECT_EQ(b.board[c.source], EMPTY_SQUARE) << c.move;
        EXPECT_EQ(b.board[c.captured], EMPTY_SQUARE) << c.move;
        EXPECT_EQ(b.board[c.landing], c.pawn) << c.move;
        EXPECT_EQ(b.pieceCount[PieceIndex(c.victim)], 0) << c.move;
        EXPECT_EQ(b.lastIrreversiblePly, 0) << c.move;
        EXPECT_TRUE(b.IsConsistent()) << c.move;
        b.UnmakeMoveForSide(m, info);
        ExpectSameState(b, before, c.move);
    }
}

TEST(MakeUnmake, SearchModeTrustsTheCheckMarkAndClearsTheMoversBit) {
    // White is in check from the rook on e8; Kd1 leaves it. In the search
    // mode no attack test is made: the mover's bit is cleared and the
    // opponent's follows the mark carried by the move.
    ChessBoard b;
    SetFen(b, "4r1k1/8/8/8/8/8/8/4K3 w - - 0 1");
    ASSERT_TRUE(b.WhiteInCheck());
    UnmoveInfo info;
    Move m = MakeMove(OFFSET_E1, OFFSET_D1);
    b.MakeWhiteMove(m, info, false, false);
    EXPECT_FALSE(b.WhiteInCheck());
    EXPECT_FALSE(b.BlackInCheck());
    b.UnmakeWhiteMove(m, info);
    EXPECT_TRUE(b.WhiteInCheck());
    // No white piece attacks g8 after Kd1, so this mark is false, yet Black's bit follows it. In
    // this mode a correct mark is the caller's duty.
    m.source |= MOVE_CHECK_BIT;  // a mark the search trusts, true or not
    b.MakeWhiteMove(m, info, false, false);
    EXPECT_TRUE(b.BlackInCheck());
    EXPECT_TRUE(b.lastMove.GivesCheck());
}

TEST(MakeUnmake, HistoryBeyondItsEndKeepsCountingAndStopsStoring) {
    // Knights out and back: 1600 plies, the last 100 beyond the stored 1500.
    ChessBoard b;
    const Move cycle[4] = {MakeMove(OFFSET_G1, OffsetOf(5, 2)), MakeMove(OFFSET_G8, OffsetOf(5, 5)),
                           MakeMove(OffsetOf(5, 2), OFFSET_G1),
                           MakeMove(OffsetOf(5, 5), OFFSET_G8)};
    UnmoveInfo info;
    for (int ply = 0; ply < 1600; ++ply) {
        Move m = cycle[ply % 4];
        b.MakeMoveForSide(m, info, true, true);
    }
    EXPECT_EQ(b.plyCount, 1600);
    // 1499 is the last stored index, and 1499 % 4 = 3 picks the fourth move of the cycle.
    EXPECT_TRUE(b.GetPastMove(1499).SameMove(cycle[3]));
    EXPECT_TRUE(b.GetPastMove(1500).IsNull());
    EXPECT_TRUE(b.GetPastMove(1599).IsNull());
    EXPECT_TRUE(b.IsConsistent());
    // The start position occurred 401 times; the exact count replays only
    // the stored 1500 records and finds it at their start and every 4th.
    EXPECT_EQ(b.RepetitionCounter(), 401);
    // 1500 records are 375 full cycles, and with the start itself that makes 376. All 1600 plies
    // give 400 + 1 = 401.
    EXPECT_EQ(b.CountRepetitions(boardtest::Scratch()), 376);
    const ChessBoard before = b;
    Move m = cycle[0];
    // With no record to write or remove, plyCount must still go to 1601 and back.
    b.MakeMoveForSide(m, info, true, true);
    b.UnmakeMoveForSide(m, info);
    ExpectSameState(b, before, "make and unmake past the stored history");
    b.RecordMove(MakeMove(0, EDIT_RECORD));
    EXPECT_EQ(b.plyCount, 1601);
}
