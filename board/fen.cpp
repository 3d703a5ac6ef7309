// Setting up a position from Forsyth-Edwards Notation and writing one back.
//
// A FEN position did not come from the initial position, so it becomes the
// root of its own history: the root fields keep it, CountRepetitions replays
// from it, and OffBookPosition() tells the opening library and the learning
// tree to stay out.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "board/board.h"

namespace {

constexpr int MAX_FIELDS = 6;
constexpr int MAX_CLOCK = 9999;

struct Field {
    const char* text = nullptr;
    int length = 0;

    bool Is(const char* s) const {
        return int(std::strlen(s)) == length && std::strncmp(text, s, length) == 0;
    }
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool Refuse(FenResult& result, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::snprintf(result.message, sizeof result.message, "Invalid FEN: ");
    size_t used = std::strlen(result.message);
    std::vsnprintf(result.message + used, sizeof result.message - used, format, args);
    va_end(args);
    result.ok = false;
    return false;
}

// Shown length of a field in messages, so that garbage cannot flood them.
int Shown(const Field& f) { return f.length < 24 ? f.length : 24; }

char LetterFromPiece(PieceWord w) {
    char s = PieceSymbol(w);
    return (s == '.' || s == '*' || s == '?') ? 0 : s;
}

// Reads a whole field as a number 0..MAX_CLOCK; false when it is not one.
bool ReadNumber(const Field& f, int& value) {
    if (f.length == 0 || f.length > 4) return false;
    value = 0;
    for (int i = 0; i < f.length; ++i) {
        if (f.text[i] < '0' || f.text[i] > '9') return false;
        value = value * 10 + (f.text[i] - '0');
    }
    return value <= MAX_CLOCK;
}

bool ParsePlacement(const Field& f, ChessBoard& t, FenResult& result) {
    int rank = 7, file = 0;
    for (int i = 0; i < f.length; ++i) {
        char c = f.text[i];
        if (c == '/') {
            if (file != 8) return Refuse(result, "rank %d has %d squares, not 8", rank + 1, file);
            if (rank == 0) return Refuse(result, "the board has more than 8 ranks");
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8) return Refuse(result, "rank %d has more than 8 squares", rank + 1);
        } else {
            PieceWord piece = c == '.' ? OFF_BOARD : PieceWordFromSymbol(c);
            if (piece == OFF_BOARD) {
                if (c > ' ' && c < 127)
                    return Refuse(result, "'%c' is not a piece letter (PNBRQK, pnbrqk) or 1-8", c);
                return Refuse(result, "byte 0x%02X in the board is not a piece letter",
                              unsigned(static_cast<unsigned char>(c)));
            }
            if (file >= 8) return Refuse(result, "rank %d has more than 8 squares", rank + 1);
            t.board[OffsetOf(file, rank)] = piece;
            ++file;
        }
    }
    if (rank != 0) return Refuse(result, "the board has %d ranks, not 8", 8 - rank);
    if (file != 8) return Refuse(result, "rank 1 has %d squares, not 8", file);
    return true;
}

// Counts, material and king squares from the squares; refuses a wrong
// number of kings and pawns on the first or last rank.
bool CountPieces(ChessBoard& t, FenResult& result) {
    int whiteKings = 0, blackKings = 0;
    for (int rank = 0; rank < 8; ++rank) {
        for (int file = 0; file < 8; ++file) {
            BoardOffset o = OffsetOf(file, rank);
            PieceWord w = t.board[o];
            if ((w & PIECE_MASK) == 0) continue;
            if ((w & PAWN_MASK) != 0 && (rank == 0 || rank == 7))
                return Refuse(result, "a %s pawn stands on %c%d; pawns never stand on rank %d",
                              (w & WHITE_MASK) ? "white" : "black", 'a' + file, rank + 1, rank + 1);
            ++t.pieceCount[PieceIndex(w)];
            if (w & WHITE_MASK)
                t.whiteMaterial += PieceMaterial[PieceKind(w)];
            else
                t.blackMaterial += PieceMaterial[PieceKind(w)];
            if (w == W_KING) {
                ++whiteKings;
                t.whiteKingOffset = uint16_t(o);
            } else if (w == B_KING) {
                ++blackKings;
                t.blackKingOffset = uint16_t(o);
            }
        }
    }
    if (whiteKings != 1) return Refuse(result, "%d white kings; there must be one", whiteKings);
    if (blackKings != 1) return Refuse(result, "%d black kings; there must be one", blackKings);
    return true;
}

// Castling rights become the moved bits: a missing right marks that rook as
// moved, and a side with no right at all has its king marked as moved too.
bool ParseCastling(const Field& f, ChessBoard& t, FenResult& result) {
    bool right[4] = {false, false, false, false};  // K Q k q
    if (!f.Is("-")) {
        for (int i = 0; i < f.length; ++i) {
            const char* letters = "KQkq";
            const char* at = std::strchr(letters, f.text[i]);
            if (f.text[i] == 0 || at == nullptr)
                return Refuse(result, "castling field '%.*s' may hold only K, Q, k, q or -",
                              Shown(f), f.text);
            int k = int(at - letters);
            if (right[k]) return Refuse(result, "castling right %c is given twice", *at);
            right[k] = true;
        }
    }
    struct Need {
        BoardOffset king, rook;
        PieceWord kingWord, rookWord;
        const char* text;
    };
    const Need need[4] = {
        {OFFSET_E1, OFFSET_H1, W_KING, W_ROOK, "K needs the white king on e1 and a rook on h1"},
        {OFFSET_E1, OFFSET_A1, W_KING, W_ROOK, "Q needs the white king on e1 and a rook on a1"},
        {OFFSET_E8, OFFSET_H8, B_KING, B_ROOK, "k needs the black king on e8 and a rook on h8"},
        {OFFSET_E8, OFFSET_A8, B_KING, B_ROOK, "q needs the black king on e8 and a rook on a8"},
    };
    for (int k = 0; k < 4; ++k) {
        if (right[k] && (t.board[need[k].king] != need[k].kingWord ||
                         t.board[need[k].rook] != need[k].rookWord))
            return Refuse(result, "castling right %s", need[k].text);
    }
    uint16_t flags = 0;
    if (!right[0]) flags |= FLAG_WHITE_H_ROOK_MOVED;
    if (!right[1]) flags |= FLAG_WHITE_A_ROOK_MOVED;
    if (!right[0] && !right[1]) flags |= FLAG_WHITE_KING_MOVED;
    if (!right[2]) flags |= FLAG_BLACK_H_ROOK_MOVED;
    if (!right[3]) flags |= FLAG_BLACK_A_ROOK_MOVED;
    if (!right[2] && !right[3]) flags |= FLAG_BLACK_KING_MOVED;
    t.flags = flags;
    return true;
}

// An en-passant target is the square a pawn of the side that just moved
// skipped with its double step; it becomes lastMove, from which the
// generator reads the right to capture.
bool ParseEnPassant(const Field& f, ChessBoard& t, FenResult& result) {
    t.lastMove = Move();
    if (f.Is("-")) return true;
    if (f.length != 2 || f.text[0] < 'a' || f.text[0] > 'h' || f.text[1] < '1' || f.text[1] > '8')
        return Refuse(result, "en passant field '%.*s' is not a square or -", Shown(f), f.text);
    int file = f.text[0] - 'a', rank = f.text[1] - '1';
    int wantRank = t.whiteToMove ? 5 : 2;
    if (rank != wantRank)
        return Refuse(result,
                      "en passant square %.2s is impossible: with %s to move it must be "
                      "on rank %d",
                      f.text, t.whiteToMove ? "White" : "Black", wantRank + 1);
    BoardOffset target = OffsetOf(file, rank);
    int forward = t.whiteToMove ? -12 : 12;  // from the target toward the pawn that moved
    PieceWord pawn = t.whiteToMove ? B_PAWN : W_PAWN;
    if (t.board[target + forward] != pawn)
        return Refuse(result,
                      "en passant square %.2s is impossible: no %s pawn on %c%d that "
                      "just made a double step",
                      f.text, t.whiteToMove ? "black" : "white", f.text[0],
                      rank + 1 + forward / 12);
    if (t.board[target] != EMPTY_SQUARE || t.board[target - forward] != EMPTY_SQUARE)
        return Refuse(result,
                      "en passant square %.2s is impossible: the squares the pawn "
                      "passed must be empty",
                      f.text);
    t.lastMove = MakeMove(target - forward, target + forward);
    return true;
}

}  // namespace

FenResult ChessBoard::SetupFromFen(const char* fen) {
    FenResult result;
    if (fen == nullptr) {
        Refuse(result, "no text given");
        return result;
    }

    Field fields[MAX_FIELDS];
    int count = 0;
    for (const char* p = fen; *p != 0;) {
        while (IsBlank(*p)) ++p;
        if (*p == 0) break;
        const char* start = p;
        while (*p != 0 && !IsBlank(*p)) ++p;
        if (count < MAX_FIELDS) fields[count] = Field{start, int(p - start)};
        ++count;
    }
    if (count < 4 || count > MAX_FIELDS) {
        Refuse(result,
               "%d fields; expected board, side, castling, en passant and optionally "
               "the two move counters",
               count);
        return result;
    }

    // Everything is parsed into a scratch board first, so that a refused
    // FEN leaves this board exactly as it was.
    ChessBoard t;
    for (int i = 0; i < 144; ++i) t.board[i] = IsPlayingSquare(i) ? EMPTY_SQUARE : OFF_BOARD;
    for (int i = 0; i < PIECE_INDEX_COUNT; ++i) t.pieceCount[i] = 0;
    t.whiteMaterial = t.blackMaterial = 0;

    if (!ParsePlacement(fields[0], t, result) || !CountPieces(t, result)) return result;

    if (fields[1].Is("w")) {
        t.whiteToMove = true;
    } else if (fields[1].Is("b")) {
        t.whiteToMove = false;
    } else {
        Refuse(result, "side to move '%.*s' is not w or b", Shown(fields[1]), fields[1].text);
        return result;
    }

    if (!ParseCastling(fields[2], t, result) || !ParseEnPassant(fields[3], t, result))
        return result;

    int halfmove = 0, fullmove = 1;
    if (count >= 5 && !ReadNumber(fields[4], halfmove)) {
        Refuse(result, "halfmove clock '%.*s' is not a number from 0 to %d", Shown(fields[4]),
               fields[4].text, MAX_CLOCK);
        return result;
    }
    if (count >= 6 && !ReadNumber(fields[5], fullmove)) {
        Refuse(result, "fullmove number '%.*s' is not a number from 1 to %d", Shown(fields[5]),
               fields[5].text, MAX_CLOCK);
        return result;
    }
    if (fullmove == 0) fullmove = 1;  // some writers start counting at 0

    t.RecountOccupancy();  // the attack tests read it
    bool whiteChecked = t.AttackedByBlack(t.whiteKingOffset);
    bool blackChecked = t.AttackedByWhite(t.blackKingOffset);
    if (t.whiteToMove ? blackChecked : whiteChecked) {
        Refuse(result, "%s is in check but it is %s's move", t.whiteToMove ? "Black" : "White",
               t.whiteToMove ? "White" : "Black");
        return result;
    }
    if (whiteChecked) t.flags |= FLAG_WHITE_IN_CHECK;
    if (blackChecked) t.flags |= FLAG_BLACK_IN_CHECK;
    // The double step that made an en-passant target gave any check the
    // side to move is in, and a generated move would carry that mark.
    if (!t.lastMove.IsNull() && (whiteChecked || blackChecked)) t.lastMove.source |= MOVE_CHECK_BIT;

    t.plyCount = 0;
    // The last capture or pawn move lies that many plies before the root.
    t.lastIrreversiblePly = -halfmove - 1;
    t.editedFlag = false;
    t.hashCode = t.ComputeHash();
    std::memset(t.repetitionTable, 0, sizeof t.repetitionTable);
    t.repetitionTable[t.hashCode % REPETITION_TABLE_SIZE][t.whiteToMove ? 0 : 1] = 1;

    t.fenRoot = true;
    std::memcpy(t.rootBoard, t.board, sizeof t.board);
    t.rootFlags = t.flags;
    t.rootWhiteToMove = t.whiteToMove;
    t.rootLastMove = t.lastMove;
    t.rootLastIrreversiblePly = t.lastIrreversiblePly;
    t.rootFullMove = fullmove;

    *this = t;
    CheckConsistent("a FEN set-up");
    result.ok = true;
    return result;
}

int ChessBoard::FullMoveNumber() const {
    // A set-up with Black to move has had half of its first move played.
    if (fenRoot) return rootFullMove + (plyCount + (rootWhiteToMove ? 0 : 1)) / 2;
    return 1 + plyCount / 2;
}

void ChessBoard::WriteFen(char* out, int size) const {
    if (out == nullptr || size <= 0) return;
    char text[128];
    int n = 0;

    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            char letter = LetterFromPiece(board[OffsetOf(file, rank)]);
            if (letter == 0) {
                ++empty;
                continue;
            }
            if (empty > 0) text[n++] = char('0' + empty);
            empty = 0;
            text[n++] = letter;
        }
        if (empty > 0) text[n++] = char('0' + empty);
        if (rank > 0) text[n++] = '/';
    }
    text[n++] = ' ';
    text[n++] = whiteToMove ? 'w' : 'b';
    text[n++] = ' ';

    // A right is written only while it still exists: the bits are clear and
    // king and rook stand on their squares.
    int before = n;
    bool whiteKingHome = (flags & FLAG_WHITE_KING_MOVED) == 0 && board[OFFSET_E1] == W_KING;
    bool blackKingHome = (flags & FLAG_BLACK_KING_MOVED) == 0 && board[OFFSET_E8] == B_KING;
    if (whiteKingHome && (flags & FLAG_WHITE_H_ROOK_MOVED) == 0 && board[OFFSET_H1] == W_ROOK)
        text[n++] = 'K';
    if (whiteKingHome && (flags & FLAG_WHITE_A_ROOK_MOVED) == 0 && board[OFFSET_A1] == W_ROOK)
        text[n++] = 'Q';
    if (blackKingHome && (flags & FLAG_BLACK_H_ROOK_MOVED) == 0 && board[OFFSET_H8] == B_ROOK)
        text[n++] = 'k';
    if (blackKingHome && (flags & FLAG_BLACK_A_ROOK_MOVED) == 0 && board[OFFSET_A8] == B_ROOK)
        text[n++] = 'q';
    if (n == before) text[n++] = '-';
    text[n++] = ' ';

    // The en-passant target: the last move was a double step of a pawn of
    // the side that is not to move, and that pawn is still there.
    int from = lastMove.From(), to = lastMove.dest;
    PieceWord mover = whiteToMove ? B_PAWN : W_PAWN;
    int startRank = whiteToMove ? 6 : 1;
    bool doubleStep = !lastMove.IsNull() && IsPlayingSquare(from) && IsPlayingSquare(to) &&
                      RankOf(from) == startRank && (to - from == 24 || from - to == 24) &&
                      board[to] == mover;
    if (doubleStep) {
        int target = (from + to) / 2;
        text[n++] = char('a' + FileOf(target));
        text[n++] = char('1' + RankOf(target));
    } else {
        text[n++] = '-';
    }

    std::snprintf(text + n, sizeof text - n, " %d %d", HalfmoveClock(), FullMoveNumber());

    std::snprintf(out, size_t(size), "%s", text);
}
