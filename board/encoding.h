// The board encodings the whole program shares: squares, square contents,
// moves, move lists, the record that undoes a move, and the castling and
// check flags.
//
// The board is a 12 x 12 mailbox: a two-square border of OFF_BOARD around the
// 64 playing squares lets every knight jump, one-step probe and sliding scan
// run without bounds checks.
#pragma once

#include <cstdint>

using BoardOffset = int;
using PieceWord = uint32_t;
using Score = int16_t;

// ---------------------------------------------------------------------------
// Square contents

constexpr PieceWord EMPTY_SQUARE = 0;
constexpr PieceWord OFF_BOARD = 0x8000;

constexpr PieceWord W_PAWN = 0x00080001;
constexpr PieceWord W_KNIGHT = 0x00090002;
constexpr PieceWord W_BISHOP = 0x000A0004;
constexpr PieceWord W_ROOK = 0x000B0008;
constexpr PieceWord W_QUEEN = 0x000C0010;
constexpr PieceWord W_KING = 0x000D0020;
constexpr PieceWord B_PAWN = 0x00100100;
constexpr PieceWord B_KNIGHT = 0x00110200;
constexpr PieceWord B_BISHOP = 0x00120400;
constexpr PieceWord B_ROOK = 0x00130800;
constexpr PieceWord B_QUEEN = 0x00141000;
constexpr PieceWord B_KING = 0x00152000;

// Masks on the low 16 bits of a PieceWord.
constexpr PieceWord WHITE_MASK = 0x003F;
constexpr PieceWord BLACK_MASK = 0x3F00;
constexpr PieceWord PIECE_MASK = 0x3F3F;
constexpr PieceWord PAWN_MASK = 0x0101;
constexpr PieceWord KING_MASK = 0x2020;
constexpr PieceWord WHITE_OPEN_MASK = 0x803F;  // target open to White when contents & mask == 0
constexpr PieceWord BLACK_OPEN_MASK = 0xBF00;  // target open to Black when contents & mask == 0

// PieceIndex: 8..13 White pawn..king, 16..21 Black pawn..king, 0 otherwise.
inline int PieceIndex(PieceWord w) { return int((w >> 16) & 0x1F); }
// Piece kind: 0 pawn, 1 knight, 2 bishop, 3 rook, 4 queen, 5 king.
inline int PieceKind(PieceWord w) { return PieceIndex(w) & 7; }
constexpr int KIND_PAWN = 0, KIND_KNIGHT = 1, KIND_BISHOP = 2, KIND_ROOK = 3, KIND_QUEEN = 4,
              KIND_KING = 5;

constexpr int WP_INDEX = 8, WN_INDEX = 9, WB_INDEX = 10, WR_INDEX = 11, WQ_INDEX = 12,
              WK_INDEX = 13;
constexpr int BP_INDEX = 16, BN_INDEX = 17, BB_INDEX = 18, BR_INDEX = 19, BQ_INDEX = 20,
              BK_INDEX = 21;
constexpr int PIECE_INDEX_COUNT = 22;

extern const PieceWord PieceFromIndex[PIECE_INDEX_COUNT];
extern const int16_t PieceMaterial[8];  // by kind: 10 31 33 50 90 35 0 0
extern const int Square64[144];

// PieceCode: 0 empty, 1..6 White P N B R Q K, 7..12 Black P N B R Q K.
PieceWord PieceWordFromCode(int code);
int PieceCodeFromWord(PieceWord w);
char PieceSymbol(PieceWord w);
// The inverse of PieceSymbol for a square's contents: '.' is EMPTY_SQUARE,
// P N B R Q K and p n b r q k the pieces; any other character OFF_BOARD.
PieceWord PieceWordFromSymbol(char c);

// ---------------------------------------------------------------------------
// Squares

constexpr BoardOffset OFFSET_A1 = 26, OFFSET_B1 = 27, OFFSET_C1 = 28, OFFSET_D1 = 29,
                      OFFSET_E1 = 30, OFFSET_F1 = 31, OFFSET_G1 = 32, OFFSET_H1 = 33;
constexpr BoardOffset OFFSET_A8 = 110, OFFSET_B8 = 111, OFFSET_C8 = 112, OFFSET_D8 = 113,
                      OFFSET_E8 = 114, OFFSET_F8 = 115, OFFSET_G8 = 116, OFFSET_H8 = 117;

// file 0..7 (a..h), rank 0..7 (1..8)
constexpr BoardOffset OffsetOf(int file, int rank) { return 26 + file + 12 * rank; }
constexpr int FileOf(BoardOffset o) { return o % 12 - 2; }
constexpr int RankOf(BoardOffset o) { return o / 12 - 2; }
constexpr bool IsPlayingSquare(int o) { return o >= 26 && o <= 117 && o % 12 >= 2 && o % 12 <= 9; }

// ---------------------------------------------------------------------------
// Moves

constexpr uint8_t MOVE_CHECK_BIT = 0x80;

constexpr uint8_t PROMOTE_AHEAD = 0x80;
constexpr uint8_t PROMOTE_CAPTURE_EAST = 0x90;
constexpr uint8_t PROMOTE_CAPTURE_WEST = 0xA0;
constexpr uint8_t CASTLE_KINGSIDE = 0xB0;
constexpr uint8_t CASTLE_QUEENSIDE = 0xC0;
constexpr uint8_t EN_PASSANT_EAST = 0xD0;
constexpr uint8_t EN_PASSANT_WEST = 0xE0;
constexpr uint8_t EDIT_RECORD = 0xF0;

constexpr int PROMOTE_KNIGHT = 1, PROMOTE_BISHOP = 2, PROMOTE_ROOK = 3, PROMOTE_QUEEN = 4;

// Four bytes: source (bit 7 = the move gives check), dest or special code,
// and a 16-bit score. The all-zero Move means "no move".
struct Move {
    uint8_t source = 0;
    uint8_t dest = 0;
    Score score = 0;

    int From() const { return source & 0x7F; }
    bool GivesCheck() const { return (source & MOVE_CHECK_BIT) != 0; }
    // A destination byte above the last square is a special code.
    bool IsSpecial() const { return dest > OFFSET_H8; }
    // The special code's kind (PROMOTE_AHEAD ... EDIT_RECORD), 0 for a move
    // to a square.
    int SpecialKind() const { return IsSpecial() ? dest & 0xF0 : 0; }
    bool IsPromotion() const {
        const int kind = SpecialKind();
        return kind == PROMOTE_AHEAD || kind == PROMOTE_CAPTURE_EAST ||
               kind == PROMOTE_CAPTURE_WEST;
    }
    // PROMOTE_KNIGHT .. PROMOTE_QUEEN for a promotion (whatever its low bits
    // say), 0 for any other move.
    int PromotionPiece() const { return IsPromotion() ? dest & 0x0F : 0; }
    bool IsCastle() const {
        return SpecialKind() == CASTLE_KINGSIDE || SpecialKind() == CASTLE_QUEENSIDE;
    }
    bool IsEnPassant() const {
        return SpecialKind() == EN_PASSANT_EAST || SpecialKind() == EN_PASSANT_WEST;
    }
    bool IsEditRecord() const { return SpecialKind() == EDIT_RECORD; }
    // The square the moving piece lands on when the side given plays it (the
    // king's square for castling); -1 for an edit record or an unknown code.
    int Landing(bool white) const {
        if (!IsSpecial()) return dest;
        const int s = From();
        switch (SpecialKind()) {
            case PROMOTE_AHEAD:
                return white ? s + 12 : s - 12;
            case PROMOTE_CAPTURE_EAST:
            case EN_PASSANT_EAST:
                return white ? s + 13 : s - 11;
            case PROMOTE_CAPTURE_WEST:
            case EN_PASSANT_WEST:
                return white ? s + 11 : s - 13;
            case CASTLE_KINGSIDE:
                return white ? OFFSET_G1 : OFFSET_G8;
            case CASTLE_QUEENSIDE:
                return white ? OFFSET_C1 : OFFSET_C8;
            default:
                return -1;
        }
    }
    bool IsNull() const { return source == 0 && dest == 0; }
    // Same move: source bits 0-6 and dest agree; check bit and score ignored.
    bool SameMove(const Move& other) const {
        return ((source ^ other.source) & 0x7F) == 0 && dest == other.dest;
    }
};
static_assert(sizeof(Move) == 4);

inline Move MakeMove(int source, int dest, int score = 0) {
    Move m;
    m.source = uint8_t(source);
    m.dest = uint8_t(dest);
    m.score = Score(score);
    return m;
}

int WhiteSquarePairIndex(Move m);
int BlackSquarePairIndex(Move m);

// The most moves any side can have in a legal chess position is 218; MAX_MOVES
// is the figure the rest of the program sizes its per-move records by. The
// list itself has room for every pseudo-legal move of any position the editor
// can build (63 own pieces, none with more than 27 targets), so the generator
// can never write past its end.
constexpr int MAX_MOVES = 200;
constexpr int MOVE_LIST_CAPACITY = 1712;

struct MoveList {
    uint16_t count = 0;
    // The slots are not cleared when a list is made: the search makes one at
    // every node, and only slots below count are ever read.
    union {
        Move m[MOVE_LIST_CAPACITY];
    };
    MoveList() {}

    void AddMove(int source, int dest) {
        m[count].source = uint8_t(source);
        m[count].dest = uint8_t(dest);
        ++count;
    }
    void AddMove(Move move) { m[count++] = move; }
    // The list's copy of the move (the first with the same source and
    // destination, so with the check mark and score the list gave it), or
    // null when the list does not hold it.
    const Move* Find(Move move) const;
    bool ContainsMove(Move move) const { return Find(move) != nullptr; }
    void MoveToFront(Move move);
};

// The bit of a playing square in a 64-square set, read from a table as it
// is asked for at every candidate move, and the square of a bit.
struct SquareBitTable {
    uint64_t bitOf[144];
    constexpr SquareBitTable() : bitOf() {
        // A border square has the bit of a1, as its Square64 is 0.
        for (int o = 0; o < 144; ++o)
            bitOf[o] = uint64_t(1) << (IsPlayingSquare(o) ? 8 * RankOf(o) + FileOf(o) : 0);
    }
};
inline constexpr SquareBitTable SQUARE_BITS;
inline uint64_t SquareBit(int offset) { return SQUARE_BITS.bitOf[offset]; }
inline int OffsetOfBit(int bit) { return 26 + (bit & 7) + 12 * (bit >> 3); }

// Calls visit(offset) for every square of the set in the board walk of one
// side: White from rank 1 up to rank 8, Black from rank 8 down to rank 1,
// each rank from the a-file to the h-file.
template <bool White, typename Visit>
inline void WalkSquares(uint64_t set, Visit visit) {
    if constexpr (White) {
        while (set) {
            visit(OffsetOfBit(__builtin_ctzll(set)));
            set &= set - 1;
        }
    } else {
        // With the ranks' bytes swapped the lowest bit is the a-file end of
        // the highest rank.
        for (uint64_t swapped = __builtin_bswap64(set); swapped; swapped &= swapped - 1) {
            const int bit = __builtin_ctzll(swapped);
            visit(OffsetOfBit(bit ^ 56));
        }
    }
}

struct UnmoveInfo {
    uint64_t occupied[2];
    PieceWord capturedPiece;
    uint16_t flags;
    int16_t whiteMaterial;
    int16_t blackMaterial;
    Move lastMove;
    int32_t lastIrreversiblePly;
    uint32_t hashCode;
};

// ---------------------------------------------------------------------------
// Castling and check state

constexpr uint16_t FLAG_WHITE_KING_MOVED = 0x0001;
constexpr uint16_t FLAG_WHITE_H_ROOK_MOVED = 0x0002;
constexpr uint16_t FLAG_WHITE_A_ROOK_MOVED = 0x0004;
constexpr uint16_t FLAG_WHITE_IN_CHECK = 0x0008;
constexpr uint16_t FLAG_BLACK_KING_MOVED = 0x0010;
constexpr uint16_t FLAG_BLACK_H_ROOK_MOVED = 0x0020;
constexpr uint16_t FLAG_BLACK_A_ROOK_MOVED = 0x0040;
constexpr uint16_t FLAG_BLACK_IN_CHECK = 0x0080;

constexpr int MAX_GAME_PLIES = 1500;
constexpr int REPETITION_TABLE_SIZE = 7001;

extern const uint32_t SquareHashFactor[144];
extern const uint32_t PieceHashFactor[PIECE_INDEX_COUNT];
