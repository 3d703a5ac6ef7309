// The board's encodings and state: construction and reset, queries, piece
// codes, move lists, square-pair indexes, hashing and copies.
#include <gtest/gtest.h>

#include "board_testutil.h"

using namespace boardtest;

// Pins the board's fixed encodings to literal values and checks that its stored state agrees with
// them. Expected offsets, piece codes, material and hash factors are written out as numbers, so a
// changed constant fails here even where the board still agrees with itself. Tests that need a
// position start from a fresh ChessBoard or load a FEN, play UCI moves through the shared helpers,
// then compare single fields or the whole state. Move lookups are tested on both outcomes: what is
// returned on a match and what stays untouched without one.
TEST(Board, NewAndResetBoardsAreTheInitialPosition) {
    ChessBoard fresh;
    EXPECT_TRUE(fresh.IsConsistent());
    EXPECT_EQ(fresh.pieceCount[WP_INDEX], 8);
    // The king counts too: 8*10 + 2*31 + 2*33 + 2*50 + 90 + 35 = 433.
    EXPECT_EQ(fresh.whiteMaterial, 433);
    EXPECT_EQ(fresh.blackMaterial, 433);
    EXPECT_EQ(fresh.lastIrreversiblePly, -1);
    EXPECT_EQ(fresh.flags, 0);
    EXPECT_TRUE(fresh.lastMove.IsNull());
    EXPECT_EQ(fresh.whiteKingOffset, OFFSET_E1);
    EXPECT_EQ(fresh.blackKingOffset, OFFSET_E8);
    // The starting position is itself entered once in the repetition table, so exactly one cell is
    // set and the counter begins at 1, not 0.
    int nonZero = 0;
    for (const auto& entry : fresh.repetitionTable) nonZero += (entry[0] != 0) + (entry[1] != 0);
    EXPECT_EQ(nonZero, 1);
    EXPECT_EQ(fresh.RepetitionCounter(), 1);

    ChessBoard played;
    // Castling, a FEN and a direct edit each disturb different state, such as king squares,
    // rights, counts and the edit flag, and Reset has to clear all of it.
    Play(played, "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1");
    SetFen(played, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    played.SetSquare(W_QUEEN, OffsetOf(3, 3));
    played.Reset();
    ExpectSameState(played, fresh, "reset after play, FEN and edit");
}

TEST(Board, QueriesOutsideTheBoard) {
    ChessBoard b;
    EXPECT_EQ(b.GetSquareAt(7, 7), B_ROOK);
    EXPECT_EQ(b.GetSquareAt(4, 0), W_KING);
    EXPECT_EQ(b.GetSquareAt(8, 0), OFF_BOARD);
    EXPECT_EQ(b.GetSquareAt(0, -1), OFF_BOARD);
    EXPECT_EQ(b.GetSquareAt(-1, 3), OFF_BOARD);
    // 144 and -1 lie just outside the 144-entry array, while 0 is a real entry in the border; the
    // three must be indistinguishable to the caller.
    EXPECT_EQ(b.GetSquare(144), OFF_BOARD);
    EXPECT_EQ(b.GetSquare(-1), OFF_BOARD);
    EXPECT_EQ(b.GetSquare(0), OFF_BOARD);
    EXPECT_EQ(b.GetSquare(OFFSET_A8), B_ROOK);
    EXPECT_TRUE(b.GetPastMove(0).IsNull());
    Play(b, "e2e4");
    EXPECT_FALSE(b.GetPastMove(0).IsNull());
    // Plies count from 0, so the ply count itself is one past the last move played.
    EXPECT_TRUE(b.GetPastMove(b.GetPlyCount()).IsNull());
    EXPECT_TRUE(b.GetPastMove(-1).IsNull());
}

TEST(Board, SquareNumbering) {
    // Rows are 12 wide and a1 sits at 26, so an offset is 26 + 12 * rank + file: a7 is 26 + 72 =
    // 98 and h8 is 26 + 84 + 7 = 117.
    EXPECT_EQ(OffsetOf(0, 0), 26);
    EXPECT_EQ(OffsetOf(7, 0), 33);
    EXPECT_EQ(OffsetOf(0, 6), 98);
    EXPECT_EQ(OffsetOf(7, 7), 117);
    int playing = 0;
    for (int o = 0; o < 144; ++o) {
        if (!IsPlayingSquare(o)) {
            // Border entries hold 0, which is also a1's number, so Square64 alone cannot tell the
            // two apart; test IsPlayingSquare first.
            EXPECT_EQ(Square64[o], 0) << o;
            continue;
        }
        ++playing;
        EXPECT_EQ(Square64[o], 8 * RankOf(o) + FileOf(o)) << o;
    }
    EXPECT_EQ(playing, 64);
}

TEST(Board, PieceCodesAndSymbols) {
    // The position in this array is the code: 0 is empty, 1 to 6 are White's pawn to king, 7 to 12
    // Black's in the same order.
    const PieceWord words[13] = {EMPTY_SQUARE, W_PAWN,  W_KNIGHT, W_BISHOP, W_ROOK,
                                 W_QUEEN,      W_KING,  B_PAWN,   B_KNIGHT, B_BISHOP,
                                 B_ROOK,       B_QUEEN, B_KING};
    for (int code = 0; code <= 12; ++code) {
        EXPECT_EQ(PieceWordFromCode(code), words[code]) << code;
        EXPECT_EQ(PieceCodeFromWord(words[code]), code) << code;
        if (code > 0) {
            EXPECT_EQ(PieceFromIndex[PieceIndex(words[code])], words[code]) << code;
        }
    }
    for (int code : {13, 14, 15, -1, 100}) EXPECT_EQ(PieceWordFromCode(code), OFF_BOARD) << code;
    // Not the reverse of the line above: the border word turns into code 0, the same as an empty
    // square.
    EXPECT_EQ(PieceCodeFromWord(OFF_BOARD), 0);
    // Starting from a std::string makes each + append a character instead of adding char values.
    // The last two words, one of them two pieces merged, are no valid piece and give '?'.
    EXPECT_EQ(std::string(1, PieceSymbol(EMPTY_SQUARE)) + PieceSymbol(OFF_BOARD) +
                  PieceSymbol(W_KNIGHT) + PieceSymbol(B_QUEEN) + PieceSymbol(0x1234) +
                  PieceSymbol(W_PAWN | B_PAWN),
              ".*Nq??");
    const int16_t material[8] = {10, 31, 33, 50, 90, 35, 0, 0};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(PieceMaterial[k], material[k]) << k;
}

TEST(Board, HashFactorsAndComputeHash) {
    // The sum further down reads the same tables as the board, so it would still match if a factor
    // changed; only these literals would notice.
    const uint32_t firstRank[8] = {0xD1BB5EEC, 0xBE772461, 0x29E13885, 0xCFBCB1BE,
                                   0xFEADC57B, 0x41F6459D, 0x8AB32782, 0xA97748E9};
    for (int f = 0; f < 8; ++f) EXPECT_EQ(SquareHashFactor[OffsetOf(f, 0)], firstRank[f]) << f;
    const uint32_t white[6] = {0x6C4B79D1, 0x6EE4418D, 0x4325BEED,
                               0xEF4A5E34, 0xE62B155F, 0x77B3EE4C};
    const uint32_t black[6] = {0xA3D5ACA8, 0xB42762A7, 0xD3DA999F,
                               0xDCA0C943, 0x122842D8, 0xD8DB0DD2};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(PieceHashFactor[WP_INDEX + k], white[k]) << k;
        EXPECT_EQ(PieceHashFactor[BP_INDEX + k], black[k]) << k;
    }
    // The hash is the wrapping sum of factor products over occupied squares.
    ChessBoard b;
    uint32_t sum = 0;
    for (int o = 0; o < 144; ++o)
        if (IsPlayingSquare(o) && b.board[o] != EMPTY_SQUARE)
            sum += PieceHashFactor[PieceIndex(b.board[o])] * SquareHashFactor[o];
    EXPECT_EQ(b.ComputeHash(), sum);
    // The stored hash must equal the one computed from scratch.
    EXPECT_EQ(b.hashCode, sum);
}

TEST(Board, MoveListOperations) {
    MoveList list;
    list.AddMove(OffsetOf(4, 1), OffsetOf(4, 3));
    list.AddMove(OffsetOf(6, 0), OffsetOf(5, 2));
    list.AddMove(OffsetOf(3, 1), OffsetOf(3, 3));
    list.m[1].source |= MOVE_CHECK_BIT;
    list.m[1].score = 77;
    // Found with the bare squares although the stored copy has a mark and a score.
    EXPECT_TRUE(list.ContainsMove(MakeMove(OffsetOf(6, 0), OffsetOf(5, 2))));
    EXPECT_FALSE(list.ContainsMove(MakeMove(OffsetOf(6, 0), OffsetOf(7, 2))));
    EXPECT_EQ(list.Find(MakeMove(OffsetOf(6, 0), OffsetOf(5, 2))), &list.m[1]);
    // The source belongs to the second entry and the destination to the third; both must match
    // within one entry.
    EXPECT_EQ(list.Find(MakeMove(OffsetOf(6, 0) | MOVE_CHECK_BIT, OffsetOf(3, 3))), nullptr);

    MoveList same = list;
    // The score of 5 is not copied in: when the move already leads, the list stays byte for byte
    // the same.
    same.MoveToFront(MakeMove(OffsetOf(4, 1), OffsetOf(4, 3), 5));  // already in front
    EXPECT_EQ(std::memcmp(same.m, list.m, 3 * sizeof(Move)), 0);
    same.MoveToFront(MakeMove(0, 0));  // absent
    EXPECT_EQ(std::memcmp(same.m, list.m, 3 * sizeof(Move)), 0);

    // Moving the third entry up shifts the first two down by one with their marks and scores
    // intact, and the old third copy is replaced by the argument, score -9 included.
    Move wanted = MakeMove(OffsetOf(3, 1), OffsetOf(3, 3), -9);
    list.MoveToFront(wanted);
    EXPECT_EQ(std::memcmp(&list.m[0], &wanted, sizeof(Move)), 0);  // the argument as passed
    EXPECT_EQ(list.m[1].From(), OffsetOf(4, 1));
    EXPECT_EQ(list.m[2].score, 77);
    EXPECT_TRUE(list.m[2].GivesCheck());
    EXPECT_EQ(list.count, 3);
}

TEST(Board, FindLegalMoveGivesTheGeneratorsCopy) {
    ChessBoard b;
    SetFen(b, "4k3/1P6/8/8/8/8/8/R3K3 w Q - 0 1");
    const int a1 = OffsetOf(0, 0), a8 = OffsetOf(0, 7), b7 = OffsetOf(1, 6);
    struct Case {
        Move stored;
        // The check value is compared only when found is true.
        bool found, check;
        const char* what;
    };
    const Case cases[] = {
        {MakeMove(a1, a8), true, true, "a bare record of a checking move"},
        {MakeMove(a1 | MOVE_CHECK_BIT, a8, 321), true, true, "a mark and a score carried in"},
        {MakeMove(OFFSET_E1, OffsetOf(4, 1)), true, false, "a quiet king move"},
        {MakeMove(b7, PROMOTE_AHEAD + PROMOTE_QUEEN), true, true, "promotion to a queen"},
        {MakeMove(b7, PROMOTE_AHEAD + PROMOTE_KNIGHT), true, false, "promotion to a knight"},
        {MakeMove(b7 | MOVE_CHECK_BIT, PROMOTE_AHEAD + PROMOTE_KNIGHT), true, false,
         "a wrong check mark carried in"},
        {MakeMove(b7, PROMOTE_AHEAD + 5), false, false, "no such promotion piece"},
        {MakeMove(OFFSET_E1, CASTLE_QUEENSIDE), true, false, "castling with the rook there"},
        {MakeMove(OFFSET_E1, CASTLE_KINGSIDE), false, false, "castling without the rook"},
        {MakeMove(OFFSET_E8, OffsetOf(3, 7)), false, false, "a move of the other side"},
        {MakeMove(a1, OffsetOf(1, 1)), false, false, "a move the rook cannot make"},
        {MakeMove(a8, EDIT_RECORD + 1), false, false, "an edit record"},
        {Move(), false, false, "no move"},
    };
    const std::string fen = Fen(b);
    for (const Case& c : cases) {
        // A recognisable move that is no case's answer, so a failed lookup that writes to its
        // output shows up.
        const Move untouched = MakeMove(OffsetOf(7, 7), OffsetOf(7, 6), 99);
        Move legal = untouched;
        ASSERT_EQ(b.FindLegalMove(c.stored, legal), c.found) << c.what;
        if (c.found) {
            // SameMove has to ignore the check mark, since a wrong mark carried in is replaced by
            // the generator's own. On b8 a queen attacks e8 along the rank, but a knight does not.
            EXPECT_TRUE(legal.SameMove(c.stored)) << c.what;
            EXPECT_EQ(legal.GivesCheck(), c.check) << c.what;
            EXPECT_EQ(legal.score, 0) << c.what;
        } else {
            EXPECT_EQ(std::memcmp(&legal, &untouched, sizeof(Move)), 0) << c.what;
        }
        EXPECT_EQ(Fen(b), fen) << c.what;  // the position is left as it was
    }
}

TEST(Board, SquarePairIndexes) {
    struct Case {
        Move move;
        // An index is from * 64 + to with squares 0 to 63. Special destinations are resolved by
        // colour: from e5 (36), en passant east lands on 45 for White and 29 for Black. Queenside
        // castling and edit records both map to 0.
        int white, black;
    };
    const Case cases[] = {
        {MakeMove(OffsetOf(4, 1), OffsetOf(4, 3)), 12 * 64 + 28, 12 * 64 + 28},
        {MakeMove(OFFSET_E1, CASTLE_KINGSIDE), 4 * 64 + 6, 4 * 64 + 6},
        {MakeMove(OFFSET_E1, CASTLE_QUEENSIDE), 0, 0},
        {MakeMove(OffsetOf(1, 6), PROMOTE_AHEAD + 4), 49 * 64 + 57, 49 * 64 + 41},
        {MakeMove(OffsetOf(1, 6), PROMOTE_CAPTURE_EAST + 1), 49 * 64 + 58, 49 * 64 + 42},
        {MakeMove(OffsetOf(1, 6), PROMOTE_CAPTURE_WEST + 2), 49 * 64 + 56, 49 * 64 + 40},
        {MakeMove(OffsetOf(4, 4), EN_PASSANT_EAST), 36 * 64 + 45, 36 * 64 + 29},
        {MakeMove(OffsetOf(4, 4), EN_PASSANT_WEST), 36 * 64 + 43, 36 * 64 + 27},
        {MakeMove(OffsetOf(4, 4), EDIT_RECORD + 3), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WhiteSquarePairIndex(c.move), c.white) << int(c.move.dest);
        EXPECT_EQ(BlackSquarePairIndex(c.move), c.black) << int(c.move.dest);
    }
    Move checked = MakeMove(OffsetOf(4, 1) | MOVE_CHECK_BIT, OffsetOf(4, 3));
    // 12 * 64 + 28 = 796, the same as without the check bit, which must not leak into the source
    // square.
    EXPECT_EQ(WhiteSquarePairIndex(checked), 796);
}

TEST(Board, CopiesAreIndependent) {
    ChessBoard game;
    Play(game, "e2e4 e7e5");
    const ChessBoard before = game;
    ChessBoard copy = game;
    ExpectSameState(copy, game, "copy");
    // Compares the whole history array, including entries past the ply count that ExpectSameState
    // leaves out.
    EXPECT_EQ(std::memcmp(copy.gameHistory, game.gameHistory, sizeof game.gameHistory), 0);
    Play(copy, "g1f3 b8c6");
    copy.Reset();
    Play(copy, "d2d4");
    ExpectSameState(game, before, "original after the copy played and reset");
    ChessBoard assigned;
    assigned = game;
    ExpectSameState(assigned, game, "assignment");
}

TEST(Board, RecordMoveAppendsWithoutPlaying) {
    ChessBoard b;
    const uint32_t hash = b.hashCode;
    Move record = MakeMove(OffsetOf(2, 2), EDIT_RECORD + 2);
    b.RecordMove(record);
    EXPECT_EQ(b.plyCount, 1);
    EXPECT_EQ(b.GetPastMove(0).dest, record.dest);
    EXPECT_EQ(b.hashCode, hash);
    EXPECT_TRUE(b.whiteToMove);
    // Starts at 1 because one record is already in. The ply count keeps rising past the history's
    // capacity, but plies from MAX_GAME_PLIES on read back as null, so the count must not be used
    // as an array bound.
    for (int i = 1; i < MAX_GAME_PLIES + 10; ++i) b.RecordMove(record);
    EXPECT_EQ(b.plyCount, MAX_GAME_PLIES + 10);
    EXPECT_FALSE(b.GetPastMove(MAX_GAME_PLIES - 1).IsNull());
    EXPECT_TRUE(b.GetPastMove(MAX_GAME_PLIES).IsNull());
}
