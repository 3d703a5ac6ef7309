// ChessBoard construction, reset, the position hash, plain queries and the
// small value types (piece codes, move lists, square-pair indexes).
#include "board/board.h"

#include <cstdio>
#include <cstring>

#include "board/fatal.h"

// clang-format off
const PieceWord PieceFromIndex[PIECE_INDEX_COUNT] = {
    0,      0,        0,        0,        0,       0,       0, 0,
    W_PAWN, W_KNIGHT, W_BISHOP, W_ROOK,   W_QUEEN, W_KING,  0, 0,
    B_PAWN, B_KNIGHT, B_BISHOP, B_ROOK,   B_QUEEN, B_KING,
};

// Indexed by PieceKind. The king has a value too, so both material sums include it for as long as
// the king stands on the board.
const int16_t PieceMaterial[8] = {10, 31, 33, 50, 90, 35, 0, 0};

namespace {
// The position in this table is the piece code: 0 empty, 1 to 6 White's pawn to king, 7 to 12
// Black's. The symbols string in PieceWordFromSymbol must keep the same order.
const PieceWord codeToWord[13] = {EMPTY_SQUARE, W_PAWN,   W_KNIGHT, W_BISHOP, W_ROOK,
                                  W_QUEEN,      W_KING,   B_PAWN,   B_KNIGHT, B_BISHOP,
                                  B_ROOK,       B_QUEEN,  B_KING};
}  // namespace

// Maps a 12 by 12 board offset to 0..63, rank by rank from a1. Offset 54 is 26 + 4 + 12 * 2, so
// e3, and gives 8 * 2 + 4 = 20. Border offsets give 0 just as a1 does, so a caller must rule out
// the border before it relies on the result.
const int Square64[144] = {
#define R0 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
#define RK(r) 0, 0, 8 * r, 8 * r + 1, 8 * r + 2, 8 * r + 3, 8 * r + 4, 8 * r + 5, 8 * r + 6, \
              8 * r + 7, 0, 0
    R0, R0, RK(0), RK(1), RK(2), RK(3), RK(4), RK(5), RK(6), RK(7), R0, R0,
#undef R0
#undef RK
};
// clang-format on

PieceWord PieceWordFromCode(int code) {
    return (code >= 0 && code <= 12) ? codeToWord[code] : OFF_BOARD;
}

// Returns 0 for an empty square and also for any word that is no piece; IsConsistent relies on the
// second case after it has skipped the empty squares.
int PieceCodeFromWord(PieceWord w) {
    for (int code = 1; code <= 12; ++code)
        if (codeToWord[code] == w) return code;
    return 0;
}

char PieceSymbol(PieceWord w) {
    // clang-format off
    switch (w) {
        case EMPTY_SQUARE: return '.';
        case OFF_BOARD: return '*';
        case W_PAWN: return 'P';
        case W_KNIGHT: return 'N';
        case W_BISHOP: return 'B';
        case W_ROOK: return 'R';
        case W_QUEEN: return 'Q';
        case W_KING: return 'K';
        case B_PAWN: return 'p';
        case B_KNIGHT: return 'n';
        case B_BISHOP: return 'b';
        case B_ROOK: return 'r';
        case B_QUEEN: return 'q';
        case B_KING: return 'k';
        default: return '?';
    }
    // clang-format on
}

// Undoes PieceSymbol for pieces and the empty square; any other character, '*' included, gives
// OFF_BOARD.
PieceWord PieceWordFromSymbol(char c) {
    if (c == '.') return EMPTY_SQUARE;
    static const char symbols[] = "PNBRQKpnbrqk";
    for (int code = 1; code <= 12; ++code)
        if (c == symbols[code - 1]) return codeToWord[code];
    return OFF_BOARD;
}

// ---------------------------------------------------------------------------
// Square-pair indexes for the history tables: 64 * from + to, where a special
// code stands for the square the piece lands on. Queen-side castling and codes
// that never occur give 0.

namespace {
template <bool White>
int SquarePairIndex(Move m) {
    const int s = m.From();
    // Castling counts as the king's two steps from wherever it stands.
    if (m.SpecialKind() == CASTLE_QUEENSIDE) return 0;
    // A kingside castling g1 from e1 has Square64 values 4 and 6, so the index is 64 * 4 + 6 =
    // 262.
    const int to = m.SpecialKind() == CASTLE_KINGSIDE ? s + 2 : m.Landing(White);
    // Keeps the landing offset inside the 144 entries of Square64 before it is used as an index.
    if (to < 0 || to > 143) return 0;
    return 64 * Square64[s] + Square64[to];
}
}  // namespace

int WhiteSquarePairIndex(Move m) { return SquarePairIndex<true>(m); }
int BlackSquarePairIndex(Move m) { return SquarePairIndex<false>(m); }

// ---------------------------------------------------------------------------
// MoveList

const Move* MoveList::Find(Move move) const {
    // The pointer returned points into this list, so it is good only while the list lives and its
    // entries stay in place.
    for (int i = 0; i < count; ++i)
        if (m[i].SameMove(move)) return &m[i];
    return nullptr;
}

void MoveList::MoveToFront(Move move) {
    // Starts at 1 because a match already in front needs no work. The entries before the match
    // shift back by one and keep their relative order; a move not in the list changes nothing.
    for (int i = 1; i < count; ++i) {
        if (m[i].SameMove(move)) {
            for (int j = i; j > 0; --j) m[j] = m[j - 1];
            // The caller's copy goes in front, not the list's own entry, so its score and marks
            // are the ones that remain.
            m[0] = move;
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// ChessBoard

ChessBoard::ChessBoard() {
    // Reset leaves the history entries alone and only sets plyCount to 0, so they get their first
    // values here.
    for (Move& h : gameHistory) h = Move();
    Reset();
}

void ChessBoard::Reset() {
    static const PieceWord backRankWhite[8] = {W_ROOK, W_KNIGHT, W_BISHOP, W_QUEEN,
                                               W_KING, W_BISHOP, W_KNIGHT, W_ROOK};
    static const PieceWord backRankBlack[8] = {B_ROOK, B_KNIGHT, B_BISHOP, B_QUEEN,
                                               B_KING, B_BISHOP, B_KNIGHT, B_ROOK};
    for (int o = 0; o < 144; ++o) board[o] = OFF_BOARD;
    for (int f = 0; f < 8; ++f) {
        board[OffsetOf(f, 0)] = backRankWhite[f];
        board[OffsetOf(f, 1)] = W_PAWN;
        for (int r = 2; r < 6; ++r) board[OffsetOf(f, r)] = EMPTY_SQUARE;
        board[OffsetOf(f, 6)] = B_PAWN;
        board[OffsetOf(f, 7)] = backRankBlack[f];
    }
    whiteKingOffset = OFFSET_E1;
    blackKingOffset = OFFSET_E8;
    flags = 0;
    whiteToMove = true;
    lastMove = Move();
    for (int16_t& c : pieceCount) c = 0;
    static const int16_t startCounts[6] = {8, 2, 2, 2, 1, 1};
    for (int k = 0; k < 6; ++k) {
        pieceCount[WP_INDEX + k] = startCounts[k];
        pieceCount[BP_INDEX + k] = startCounts[k];
    }
    // Eight pawns, two knights, two bishops, two rooks, queen and king: 80 + 62 + 66 + 100 + 90 +
    // 35 = 433, which must follow any change to PieceMaterial.
    whiteMaterial = blackMaterial = 433;
    plyCount = 0;
    editedFlag = false;
    // With plyCount 0 this makes HalfmoveClock 0 - (-1) - 1 = 0.
    lastIrreversiblePly = -1;
    fenRoot = false;
    memset(repetitionTable, 0, sizeof repetitionTable);
    hashCode = ComputeHash();
    RecountOccupancy();
    // The starting position counts as met once, in the column for White to move. The hash must be
    // computed first, as it picks the row.
    repetitionTable[hashCode % REPETITION_TABLE_SIZE][0] = 1;
}

void ChessBoard::RecountOccupancy() {
    occupied[0] = occupied[1] = 0;
    for (uint64_t& set : kinds) set = 0;
    for (int o = OFFSET_A1; o <= OFFSET_H8; ++o) {
        // The offsets from a1 to h8 run across the border columns between ranks, which must be
        // skipped because Square64 would turn them into a1.
        if (board[o] == OFF_BOARD || board[o] == EMPTY_SQUARE) continue;
        if (board[o] & WHITE_MASK) occupied[0] |= SquareBit(o);
        if (board[o] & BLACK_MASK) occupied[1] |= SquareBit(o);
        kinds[PieceKind(board[o])] |= SquareBit(o);
    }
}

// Adds one product per piece, wrapping at 32 bits, so the order of the squares does not matter.
// Side to move, castling and the last move are not part of it; the repetition table keeps the two
// sides apart by column instead.
uint32_t ChessBoard::ComputeHash() const {
    uint32_t sum = 0;
    for (int r = 0; r < 8; ++r) {
        for (int f = 0; f < 8; ++f) {
            int o = OffsetOf(f, r);
            PieceWord x = board[o];
            if (x != EMPTY_SQUARE) sum += PieceHashFactor[PieceIndex(x)] * SquareHashFactor[o];
        }
    }
    // A sum of 0 is replaced, so the hash is never 0.
    return sum == 0 ? 0xFFFFFFFFu : sum;
}

Move ChessBoard::GetPastMove(int index) const {
    // plyCount can run past the array, since RecordMove goes on counting when it is full, so both
    // upper limits are needed.
    if (index < 0 || index >= plyCount || index >= MAX_GAME_PLIES) return Move();
    return gameHistory[index];
}

bool ChessBoard::FindLegalMove(Move stored, Move& legal) {
    MoveList list;
    GenMoves(list, nullptr);
    const Move* found = list.Find(stored);
    if (found == nullptr) return false;
    // Copied out because found points into the local list.
    legal = *found;
    return true;
}

void ChessBoard::RecordMove(Move move) {
    if (plyCount < MAX_GAME_PLIES) gameHistory[plyCount] = move;
    ++plyCount;
}

bool ChessBoard::IsConsistent() const {
    int16_t counts[PIECE_INDEX_COUNT] = {};
    int white = 0, black = 0;
    int whiteKings = 0, blackKings = 0;
    uint64_t whiteSquares = 0, blackSquares = 0;
    uint64_t kindSquares[6] = {};
    for (int o = 0; o < 144; ++o) {
        PieceWord x = board[o];
        if (!IsPlayingSquare(o)) {
            if (x != OFF_BOARD) return false;
            continue;
        }
        if (x == EMPTY_SQUARE) continue;
        // An unknown word must be refused before PieceIndex turns it into an index into counts.
        if (PieceCodeFromWord(x) == 0) return false;
        ++counts[PieceIndex(x)];
        kindSquares[PieceKind(x)] |= SquareBit(o);
        if (x & WHITE_MASK) {
            white += PieceMaterial[PieceKind(x)];
            whiteSquares |= SquareBit(o);
        } else {
            black += PieceMaterial[PieceKind(x)];
            blackSquares |= SquareBit(o);
        }
        if (x == W_KING) {
            ++whiteKings;
            // Tested only where a king stands, so a board that has lost a king says nothing about
            // its recorded offset.
            if (o != whiteKingOffset) return false;
        }
        if (x == B_KING) {
            ++blackKings;
            if (o != blackKingOffset) return false;
        }
    }
    // A king is never removed, but the move tests let the side not to move
    // play on, and that can take a king: at most one a side, then.
    if (whiteKings > 1 || blackKings > 1) return false;
    if (white != whiteMaterial || black != blackMaterial) return false;
    for (int i = 0; i < PIECE_INDEX_COUNT; ++i)
        if (counts[i] != pieceCount[i]) return false;
    if (whiteSquares != occupied[0] || blackSquares != occupied[1]) return false;
    for (int k = 0; k < 6; ++k)
        if (kindSquares[k] != kinds[k]) return false;
    return hashCode == ComputeHash();
}

void ChessBoard::FailConsistency(const char* after) const {
    char fen[128];
    WriteFen(fen, int(sizeof fen));
    // snprintf cuts a message that is too long for the buffer instead of writing past it.
    char text[200];
    std::snprintf(text, sizeof text, "board inconsistent after %s: %s", after, fen);
    FatalChessError(text);
}

void ChessBoard::RecountFromSquares() {
    for (int16_t& c : pieceCount) c = 0;
    whiteMaterial = blackMaterial = 0;
    for (int o = OFFSET_A1; o <= OFFSET_H8; ++o) {
        const PieceWord x = board[o];
        if (!(x & PIECE_MASK)) continue;
        ++pieceCount[PieceIndex(x)];
        if (x & WHITE_MASK)
            whiteMaterial = int16_t(whiteMaterial + PieceMaterial[PieceKind(x)]);
        else
            blackMaterial = int16_t(blackMaterial + PieceMaterial[PieceKind(x)]);
        // Without a king of that colour the old offset stays.
        if (x == W_KING) whiteKingOffset = uint16_t(o);
        if (x == B_KING) blackKingOffset = uint16_t(o);
    }
    RecountOccupancy();  // before the attack tests, which read it
    // Only the two check bits are rebuilt; the other flags keep what the caller set. The attack
    // tests also read the piece counts and king offsets, so the loop above must have finished.
    flags &= uint16_t(~(FLAG_WHITE_IN_CHECK | FLAG_BLACK_IN_CHECK));
    if (AttackedByBlack(whiteKingOffset)) flags |= FLAG_WHITE_IN_CHECK;
    if (AttackedByWhite(blackKingOffset)) flags |= FLAG_BLACK_IN_CHECK;
    hashCode = ComputeHash();
}

// Reads only the root fields, so root may have been played on since its set-up. They are copied
// into this board's own root fields too, so it can serve as a root in turn.
void ChessBoard::LoadRootOf(const ChessBoard& root) {
    for (int o = 0; o < 144; ++o) board[o] = root.rootBoard[o];
    for (int o = 0; o < 144; ++o) rootBoard[o] = root.rootBoard[o];
    flags = root.rootFlags;
    rootFlags = root.rootFlags;
    whiteToMove = rootWhiteToMove = root.rootWhiteToMove;
    lastMove = rootLastMove = root.rootLastMove;
    // A FEN clock of 4 is stored as -5, and with plyCount 0 HalfmoveClock gives 0 + 5 - 1 = 4
    // again.
    lastIrreversiblePly = rootLastIrreversiblePly = root.rootLastIrreversiblePly;
    rootFullMove = root.rootFullMove;
    plyCount = 0;
    editedFlag = false;
    fenRoot = true;
    // Must follow the copies of squares and flags, and come before the repetition entry, which
    // needs the new hash.
    RecountFromSquares();
    memset(repetitionTable, 0, sizeof repetitionTable);
    repetitionTable[hashCode % REPETITION_TABLE_SIZE][whiteToMove ? 0 : 1] = 1;
}
