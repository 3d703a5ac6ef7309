// Writing and reading Standard Algebraic Notation.
#include "board/san.h"

#include <cstring>

#include "board/ucimove.h"

namespace {

constexpr const char* PIECE_LETTERS = "PNBRQK";    // by piece kind
constexpr const char* PROMOTION_LETTERS = "NBRQ";  // by promotion number - 1
constexpr const char* LOWER_PROMOTION_LETTERS = "nbrq";

bool IsCapture(const ChessBoard& board, Move m) {
    if (!m.IsSpecial()) return board.board[m.dest] != EMPTY_SQUARE;
    return (m.IsPromotion() && m.SpecialKind() != PROMOTE_AHEAD) || m.IsEnPassant();
}

// '+' when the move checks, '#' when it mates, 0 otherwise; found by playing
// it, so the answer never depends on a check bit carried in from outside.
char CheckMark(ChessBoard& board, Move move) {
    Move trial = move;
    UnmoveInfo info;
    board.MakeMoveForSide(trial, info, true, true);
    char mark = 0;
    if (board.SideToMoveInCheck()) {
        bool canMove = board.WhiteToMove() ? board.WhiteCanMove() : board.BlackCanMove();
        mark = canMove ? '+' : '#';
    }
    board.UnmakeMoveForSide(trial, info);
    return mark;
}

}  // namespace

bool WriteSanFromList(ChessBoard& board, const MoveList& legal, Move move, char out[SAN_SIZE]) {
    const Move* found = legal.Find(move);
    if (found == nullptr) {
        std::memcpy(out, "??", 3);
        return false;
    }
    const Move m = *found;
    const bool white = board.WhiteToMove();
    char text[SAN_SIZE + 4];
    int n = 0;

    if (m.IsCastle()) {
        const char* castle = m.dest == CASTLE_KINGSIDE ? "O-O" : "O-O-O";
        std::memcpy(text, castle, std::strlen(castle));
        n = int(std::strlen(castle));
    } else {
        const int s = m.From();
        const int d = m.Landing(white);
        const PieceWord piece = board.board[s];
        const int kind = PieceKind(piece);
        const bool capture = IsCapture(board, m);
        if (kind != KIND_PAWN) {
            text[n++] = PIECE_LETTERS[kind];
            // Other pieces of the same kind that can reach the same square:
            // name the file if that tells them apart, else the rank, else both.
            bool ambiguous = false, sameFile = false, sameRank = false;
            for (int i = 0; i < legal.count; ++i) {
                Move other = legal.m[i];
                int from = other.From();
                if (from == s || other.IsCastle() || board.board[from] != piece) continue;
                if (other.Landing(white) != d) continue;
                ambiguous = true;
                sameFile |= FileOf(from) == FileOf(s);
                sameRank |= RankOf(from) == RankOf(s);
            }
            if (ambiguous) {
                if (!sameFile) {
                    text[n++] = char('a' + FileOf(s));
                } else if (!sameRank) {
                    text[n++] = char('1' + RankOf(s));
                } else {
                    text[n++] = char('a' + FileOf(s));
                    text[n++] = char('1' + RankOf(s));
                }
            }
        } else if (capture) {
            // A pawn capture always names the file the pawn came from.
            text[n++] = char('a' + FileOf(s));
        }
        if (capture) text[n++] = 'x';
        text[n++] = char('a' + FileOf(d));
        text[n++] = char('1' + RankOf(d));
        int p = m.PromotionPiece();
        if (p >= PROMOTE_KNIGHT && p <= PROMOTE_QUEEN) {
            text[n++] = '=';
            text[n++] = PROMOTION_LETTERS[p - 1];
        }
    }
    char mark = CheckMark(board, m);
    if (mark) text[n++] = mark;
    text[n] = 0;
    std::memcpy(out, text, size_t(n) + 1);
    return true;
}

bool WriteSan(ChessBoard& board, Move move, char out[SAN_SIZE]) {
    MoveList legal;
    board.GenMoves(legal, nullptr);
    return WriteSanFromList(board, legal, move, out);
}

SanStatus FindSanMove(const ChessBoard& board, const MoveList& legal, const char* text,
                      Move& move) {
    move = Move();
    if (text == nullptr) return SanStatus::MALFORMED;
    const size_t length = std::strlen(text);
    if (length == 0 || length > 16) return SanStatus::MALFORMED;
    char buf[20];
    std::memcpy(buf, text, length + 1);
    int n = int(length);

    // Marks that say something about the move but not which move it is.
    while (n > 0 && std::strchr("+#!?", buf[n - 1]) != nullptr) --n;
    if (n >= 4 && std::strncmp(buf + n - 4, "e.p.", 4) == 0) n -= 4;
    buf[n] = 0;
    if (n == 0) return SanStatus::MALFORMED;
    const bool white = board.WhiteToMove();

    const bool shortCastle = std::strcmp(buf, "O-O") == 0 || std::strcmp(buf, "0-0") == 0;
    const bool longCastle = std::strcmp(buf, "O-O-O") == 0 || std::strcmp(buf, "0-0-0") == 0;
    if (shortCastle || longCastle) {
        const Move* found = legal.Find(MakeMove(white ? OFFSET_E1 : OFFSET_E8,
                                                shortCastle ? CASTLE_KINGSIDE : CASTLE_QUEENSIDE));
        if (found == nullptr) return SanStatus::ILLEGAL;
        move = *found;
        return SanStatus::OK;
    }

    int i = 0;
    int kind = KIND_PAWN;
    if (std::strchr("NBRQK", buf[0]) != nullptr) {
        kind = int(std::strchr(PIECE_LETTERS, buf[0]) - PIECE_LETTERS);
        i = 1;
    } else if (buf[0] == 'P') {
        i = 1;
    }

    int promotion = 0;
    if (n - i >= 3) {
        const char last = buf[n - 1];
        const bool afterEquals = buf[n - 2] == '=';
        const char* upper = std::strchr(PROMOTION_LETTERS, last);
        // Lower-case promotion letters only after '=', where they cannot be
        // mistaken for a file.
        const char* lower = afterEquals ? std::strchr(LOWER_PROMOTION_LETTERS, last) : nullptr;
        if (upper != nullptr || lower != nullptr) {
            promotion = upper ? int(upper - PROMOTION_LETTERS) + PROMOTE_KNIGHT
                              : int(lower - LOWER_PROMOTION_LETTERS) + PROMOTE_KNIGHT;
            n -= afterEquals ? 2 : 1;
            if (kind != KIND_PAWN) return SanStatus::MALFORMED;
        }
    }

    if (n - i < 2) return SanStatus::MALFORMED;
    const char tf = buf[n - 2], tr = buf[n - 1];
    if (tf < 'a' || tf > 'h' || tr < '1' || tr > '8') return SanStatus::MALFORMED;
    const int target = OffsetOf(tf - 'a', tr - '1');
    n -= 2;

    // What is left between the piece and the target: an optional source
    // file and/or rank, then an optional capture mark or dash.
    bool captureMark = false;
    if (n > i && (buf[n - 1] == 'x' || buf[n - 1] == ':' || buf[n - 1] == '-')) {
        captureMark = buf[n - 1] != '-';
        --n;
    }
    int fromFile = -1, fromRank = -1;
    for (int k = i; k < n; ++k) {
        char c = buf[k];
        if (c >= 'a' && c <= 'h' && fromFile < 0 && fromRank < 0 && k == i) {
            fromFile = c - 'a';
        } else if (c >= '1' && c <= '8' && fromRank < 0) {
            fromRank = c - '1';
        } else {
            return SanStatus::MALFORMED;
        }
    }
    // A pawn that names no file moves straight ahead, unless the text says it
    // captures ("Pxd5"): then it comes from a neighbouring file, either one.
    const bool pawnCapturesFromAnyFile = kind == KIND_PAWN && fromFile < 0 && captureMark;
    if (kind == KIND_PAWN && fromFile < 0 && !captureMark) fromFile = tf - 'a';

    int matches = 0, unnamedPromotions = 0;
    for (int k = 0; k < legal.count; ++k) {
        Move m = legal.m[k];
        if (m.IsCastle()) continue;
        int from = m.From();
        if (PieceKind(board.board[from]) != kind) continue;
        if (m.Landing(white) != target) continue;
        if (fromFile >= 0 && FileOf(from) != fromFile) continue;
        if (pawnCapturesFromAnyFile && FileOf(from) == FileOf(target)) continue;
        if (fromRank >= 0 && RankOf(from) != fromRank) continue;
        if (m.PromotionPiece() != promotion) {
            // A pawn reaching the last rank without a piece named could
            // become any of four.
            if (promotion == 0) ++unnamedPromotions;
            continue;
        }
        if (matches == 0) move = m;
        ++matches;
    }
    if (matches == 1) return SanStatus::OK;
    move = Move();
    if (matches == 0 && unnamedPromotions > 0) return SanStatus::AMBIGUOUS;
    return matches == 0 ? SanStatus::ILLEGAL : SanStatus::AMBIGUOUS;
}

SanStatus ParseSan(ChessBoard& board, const char* text, Move& move) {
    MoveList legal;
    board.GenMoves(legal, nullptr);
    return FindSanMove(board, legal, text, move);
}
