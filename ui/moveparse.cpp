/*
 * Turns typed text into a source and a destination square, and two squares into a Move. Apart from
 * the castling words, a text is judged by generating the legal moves of the side to move and
 * seeing which of them it fits. ParseMove takes the program's own forms, ParseStandardMove and
 * WhyNoStandardMove hand the text to FindSanMove, and MoveFromSquares then codes the squares
 * without testing legality itself. Decoding and coding both depend on whose turn it is, so the
 * board passed in must still stand before the move.
 */
#include "ui/moveparse.h"

#include <strings.h>

#include <cctype>
#include <cstring>

#include "board/san.h"
#include "play/chessui.h"

namespace {

// ParseMove cuts a longer text to this many characters; NameTheQueen counts the terminator within
// it and refuses what does not fit.
constexpr int MAX_TYPED_MOVE = 128;

// A square as typed: exactly a lower-case file letter and a rank digit.
int TypedSquare(const char* text) {
    // The answer 0 means "no square", and callers test for it. "e4" gives file 4 and rank 3, both
    // counted from 0.
    if (strlen(text) != 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8')
        return 0;
    return OffsetOf(text[0] - 'a', text[1] - '1');
}

// Piece kind 0..5 of a one-letter piece name in either case, or -1.
int TypedPiece(const char* text) {
    if (strlen(text) != 1) return -1;
    // The position in this string is the kind, so "n" gives 1 and "k" gives 5. The cast keeps
    // toupper defined for characters with a negative value.
    const char* kinds = "PNBRQK";
    const char* found = strchr(kinds, toupper((unsigned char)text[0]));
    return found && *found ? int(found - kinds) : -1;
}

PieceWord PieceOf(bool white, int kind) {
    // Works because PieceFromIndex holds the six kinds of a side in a row from its pawn, in the
    // same order as TypedPiece's letters.
    return PieceFromIndex[(white ? WP_INDEX : BP_INDEX) + kind];
}

// One side of a typed move: a piece anywhere, or a pawn on a given square.
struct TypedPart {
    bool valid = false;
    PieceWord piece = 0;
    int square = 0;  // 0: any square
};

// A lone letter is a piece and two characters are a square, so "b" is a bishop and never a file. A
// square stands for a pawn on it: "e2" as the mover fits a white pawn on e2 and no other piece
// there. Kings are barred as targets because no legal move captures one.
TypedPart ReadPart(const char* text, bool white, bool allowKing) {
    TypedPart part;
    int kind = TypedPiece(text);
    if (kind >= 0) {
        if (kind == 5 && !allowKing) return part;
        part.piece = PieceOf(white, kind);
        part.valid = true;
        return part;
    }
    part.square = TypedSquare(text);
    if (part.square) {
        part.piece = PieceOf(white, 0);
        part.valid = true;
    }
    return part;
}

bool IsLastRank(int square) { return RankOf(square) == 0 || RankOf(square) == 7; }

// A pawn reaching the last rank fits only as a queen promotion, so the four
// promotions count as one move; the piece is asked for later.
bool PromotionFilterPasses(Move m, PieceWord mover, int dest) {
    // Without this, a pawn move to e8 would appear four times in the list and ParseMove, which
    // wants a single fit, would refuse it. The low three bits of a promotion code carry the piece.
    if ((mover & PAWN_MASK) == 0 || !IsLastRank(dest)) return true;
    return m.IsSpecial() && (m.dest & 7) == PROMOTE_QUEEN;
}

void Match(ChessBoard& board, const char* left, const char* right, bool capture, MoveList& fits) {
    // Cleared before the early returns, so a part that cannot be read leaves an empty list and not
    // the caller's old moves.
    fits.count = 0;
    MoveList legal;
    board.GenMoves(legal, nullptr);
    bool white = board.WhiteToMove();
    TypedPart mover = ReadPart(left, white, true);
    if (!mover.valid) return;
    TypedPart target;
    if (capture) {
        target = ReadPart(right, !white, false);
        if (!target.valid) return;
    } else {
        target.square = TypedSquare(right);
        if (!target.square) return;
    }
    for (int i = 0; i < legal.count; ++i) {
        int s, d;
        MoveToSquares(legal.m[i], board, s, d);
        // MoveToSquares answers 0 for a code that is no move, and that must be dropped before the
        // square is used to look up a piece.
        if (s == 0 || board.board[s] != mover.piece) continue;
        if (mover.square && s != mover.square) continue;
        if (target.square && d != target.square) continue;
        // The board still stands before the move, so the target is looked for on the landing
        // square. An en-passant capture lands on an empty square and so does not fit here; it has
        // its own words in ParseMove.
        if (capture && board.board[d] != target.piece) continue;
        if (!PromotionFilterPasses(legal.m[i], mover.piece, d)) continue;
        fits.AddMove(legal.m[i]);
    }
}

bool SameText(const char* text, const char* word) { return strcasecmp(text, word) == 0; }

// The text with "=Q" put in front of its trailing marks: "exd8+" -> "exd8=Q+".
bool NameTheQueen(const char* text, char* named, size_t size) {
    size_t length = strlen(text);
    size_t core = length;
    while (core > 0 && strchr("+#!?", text[core - 1])) --core;
    // Three more bytes are needed: two for "=Q" and one for the terminator. "exd8+" has length 5
    // and core 4, and becomes "exd8=Q+", which takes 8 bytes.
    if (length + 3 > size) return false;
    memcpy(named, text, core);
    memcpy(named + core, "=Q", 2);
    // The extra byte copied is the terminator, which also covers a text without marks.
    memcpy(named + core + 2, text + core, length - core + 1);
    return true;
}

}  // namespace

void MatchNonCapture(ChessBoard& board, const char* left, const char* right, MoveList& fits) {
    Match(board, left, right, false, fits);
}

void MatchCapture(ChessBoard& board, const char* left, const char* right, MoveList& fits) {
    Match(board, left, right, true, fits);
}

bool ParseMove(const char* text, ChessBoard& board, int& source, int& dest) {
    bool white = board.WhiteToMove();
    // Castling must be recognised before the split at '-', or "o-o" would be read as a move from
    // "o" to "o". The king's two squares are handed back without consulting the legal moves.
    if (SameText(text, "oo") || SameText(text, "o-o")) {
        source = white ? OFFSET_E1 : OFFSET_E8;
        dest = white ? OFFSET_G1 : OFFSET_G8;
        return true;
    }
    if (SameText(text, "ooo") || SameText(text, "o-o-o")) {
        source = white ? OFFSET_E1 : OFFSET_E8;
        dest = white ? OFFSET_C1 : OFFSET_C8;
        return true;
    }
    MoveList fits;
    if (SameText(text, "ep") || SameText(text, "e.p.")) {
        MoveList legal;
        board.GenMoves(legal, nullptr);
        for (int i = 0; i < legal.count; ++i) {
            if (legal.m[i].IsEnPassant()) {
                MoveToSquares(legal.m[i], board, source, dest);
                return true;
            }
        }
        return false;
    }
    char copy[MAX_TYPED_MOVE + 1];
    // A copy is needed because the separator is overwritten below to make two strings. strncpy
    // writes no terminator when the text fills the space, so the next line adds it.
    strncpy(copy, text, MAX_TYPED_MOVE);
    copy[MAX_TYPED_MOVE] = 0;
    if (char* dash = strchr(copy, '-')) {
        *dash = 0;
        MatchNonCapture(board, copy, dash + 1, fits);
    } else if (char* x = strchr(copy, 'x')) {
        *x = 0;
        MatchCapture(board, copy, x + 1, fits);
    } else {
        // A bare square is read as a pawn move, so "e4" is matched as "P-e4" would be.
        MatchNonCapture(board, "P", copy, fits);
    }
    // No fit and several fits are both refused: with knights on b1 and f3 both able to reach d2,
    // "N-d2" has two.
    if (fits.count != 1) return false;
    MoveToSquares(fits.m[0], board, source, dest);
    return true;
}

bool ParseStandardMove(const char* text, ChessBoard& board, int& source, int& dest,
                       int& promotion) {
    promotion = 0;
    MoveList legal;
    board.GenMoves(legal, nullptr);
    Move move;
    SanStatus status = FindSanMove(board, legal, text, move);
    if (status == SanStatus::AMBIGUOUS) {
        // Ambiguous only by the promotion piece: one move, asked for later.
        char named[MAX_TYPED_MOVE];
        // "e8" for a pawn on e7 fits four promotions. Asking again with "e8=Q" gives one move if
        // the piece was all that was undecided, and promotion stays 0 so that it is asked for
        // later. Any other answer leaves the text refused.
        if (!NameTheQueen(text, named, sizeof named)) return false;
        if (FindSanMove(board, legal, named, move) != SanStatus::OK) return false;
    } else if (status == SanStatus::OK) {
        promotion = move.PromotionPiece();
    } else {
        return false;
    }
    MoveToSquares(move, board, source, dest);
    return true;
}

namespace {

bool IsFileLetter(char c) { return c >= 'a' && c <= 'h'; }

// The moves of the list that the text names on its own.
void MovesNamed(const ChessBoard& board, const MoveList& list, const char* text, MoveList& named) {
    // Every move is offered to FindSanMove in a list of its own, so a text that fits several moves
    // is never answered with AMBIGUOUS here. The list need not be legal: WhyNoStandardMove also
    // passes candidates.
    named.count = 0;
    for (int i = 0; i < list.count; ++i) {
        MoveList one;
        one.count = 1;
        one.m[0] = list.m[i];
        Move found;
        if (FindSanMove(board, one, text, found) == SanStatus::OK) named.m[named.count++] = found;
    }
}

// Indexed by SanRequest::kind, so the order must stay that of the letters PNBRQK.
const char* const KIND_NAMES[] = {"pawn", "knight", "bishop", "rook", "queen", "king"};

// What a well-formed SAN text asks for, as far as the explanation needs it:
// the piece, the square it goes to and what it says of the square it
// leaves. Marks and a promotion piece are left off first.
struct SanRequest {
    bool castles = false;
    bool kingSide = false;
    int kind = KIND_PAWN;
    std::string target;
    std::string from;  // "", a file, a rank or a square, as typed
};

// Reads the text without a board, for wording only. "Ng1-f3" gives a knight, target "f3" and from
// "g1"; "Nbd2" gives target "d2" and from "b". The target stays empty when no square is found.
SanRequest ReadRequest(const char* text) {
    SanRequest r;
    std::string t = text;
    while (!t.empty() && strchr("+#!?", t.back())) t.pop_back();
    if (t.size() >= 4 && t.compare(t.size() - 4, 4, "e.p.") == 0) t.resize(t.size() - 4);
    if (t == "O-O" || t == "0-0" || t == "O-O-O" || t == "0-0-0") {
        r.castles = true;
        r.kingSide = t.size() == 3;
        return r;
    }
    size_t i = 0;
    if (!t.empty() && strchr("NBRQK", t[0])) {
        r.kind = int(strchr("PNBRQK", t[0]) - "PNBRQK");
        i = 1;
    } else if (!t.empty() && t[0] == 'P') {
        i = 1;
    }
    // The last square of the text is where the piece goes.
    size_t at = std::string::npos;
    // Written as k + 1 < size because size() - 1 would wrap round to a huge number for an empty
    // text.
    for (size_t k = i; k + 1 < t.size(); ++k)
        if (IsFileLetter(t[k]) && t[k + 1] >= '1' && t[k + 1] <= '8') at = k;
    if (at == std::string::npos) return r;
    r.target = t.substr(at, 2);
    for (size_t k = i; k < at; ++k)
        if (IsFileLetter(t[k]) || (t[k] >= '1' && t[k] <= '8')) r.from += t[k];
    return r;
}

// The leading space belongs to the answer, so an empty one joins the sentence without a gap:
// "knight on the b-file can go", "knight can go".
std::string FromText(const std::string& from) {
    if (from.empty()) return "";
    if (from.size() == 2) return " on " + from;
    if (IsFileLetter(from[0])) return " on the " + from + "-file";
    return " on rank " + from;
}

}  // namespace

bool WhyNoStandardMove(const char* text, ChessBoard& board, std::string& why) {
    MoveList legal;
    board.GenMoves(legal, nullptr);
    Move move;
    const SanStatus status = FindSanMove(board, legal, text, move);
    // Leaves why untouched, since there is no refusal to explain.
    if (status == SanStatus::OK || status == SanStatus::MALFORMED) return false;
    const bool white = board.WhiteToMove();
    const char* side = white ? "White" : "Black";
    if (status == SanStatus::AMBIGUOUS) {
        MoveList named;
        MovesNamed(board, legal, text, named);
        why = std::string(text) + " could be ";
        for (int i = 0; i < named.count; ++i) {
            char san[SAN_SIZE];
            WriteSanFromList(board, legal, named.m[i], san);
            // Joins two moves as "A or B" and three as "A, B or C".
            why += std::string(i == 0 ? "" : i + 1 == named.count ? " or " : ", ") + san;
        }
        if (named.count < 2) why = std::string(text) + " names more than one move";
        return true;
    }
    // Illegal: the moves the pieces could make with no regard to their own
    // king tell a pin or a check from a piece that cannot go there at all.
    MoveList candidates;
    // The side is a template argument, fixed when compiling, so it has to be chosen by a branch.
    if (white)
        board.GenCandidates<true, GenKind::ALL>(candidates);
    else
        board.GenCandidates<false, GenKind::ALL>(candidates);
    MoveList named;
    MovesNamed(board, candidates, text, named);
    const SanRequest request = ReadRequest(text);
    // Tested first: a candidate that fits while no legal move does can have failed only on king
    // safety. Castling comes next because its request has no target square.
    if (named.count > 0) {
        why = std::string(text) + " is not legal: the " + side + " king would be in check";
    } else if (request.castles) {
        why = std::string(text) + " is not legal: " + side + " cannot castle " +
              (request.kingSide ? "king" : "queen") +
              "-side now (in check, the king or the rook has moved, or a square between is "
              "taken or attacked)";
    } else if (!request.target.empty()) {
        why = std::string(text) + " is not legal: no " + side + " " + KIND_NAMES[request.kind] +
              FromText(request.from) + " can go to " + request.target;
    } else {
        why = std::string(text) + " is no legal move";
    }
    return true;
}

bool MoveFromSquares(Move& move, ChessBoard& board, int source, int dest, ChessUI& ui) {
    if (!IsPlayingSquare(source) || !IsPlayingSquare(dest)) return false;
    bool white = board.WhiteToMove();
    // One rank is 12 offsets and one file is 1. White's pawn captures are therefore +13 east and
    // +11 west, Black's -11 and -13; east is forward + 1 for both.
    int forward = white ? 12 : -12;
    Move built = MakeMove(source, dest, 0);
    PieceWord piece = board.board[source];
    // The piece is checked as well as the squares, so a rook going from e1 to g1 stays an ordinary
    // move. For special moves the code takes the place of the destination square.
    if (source == OFFSET_E1 && board.board[OFFSET_E1] == W_KING &&
        (dest == OFFSET_G1 || dest == OFFSET_C1)) {
        built.dest = dest == OFFSET_G1 ? CASTLE_KINGSIDE : CASTLE_QUEENSIDE;
    } else if (source == OFFSET_E8 && board.board[OFFSET_E8] == B_KING &&
               (dest == OFFSET_G8 || dest == OFFSET_C8)) {
        built.dest = dest == OFFSET_G8 ? CASTLE_KINGSIDE : CASTLE_QUEENSIDE;
    } else if (piece & PAWN_MASK) {
        int side = white ? SIDE_WHITE : SIDE_BLACK;
        int lastRank = white ? 7 : 0;
        PieceWord enemyMask = white ? BLACK_MASK : WHITE_MASK;
        int step = dest - source;
        PieceWord target = board.board[dest];
        if (step == forward + 1 || step == forward - 1) {
            bool east = step == forward + 1;
            // A diagonal pawn step to an empty square can be nothing but en passant; whether the
            // right exists is not looked at here.
            if (target == EMPTY_SQUARE) {
                built.dest = east ? EN_PASSANT_EAST : EN_PASSANT_WEST;
            } else if (RankOf(dest) == lastRank) {
                // The player is asked only when an enemy piece stands there to be taken. Otherwise
                // the move cannot be legal, and a queen is filled in without a question.
                int promoted = (target & enemyMask) ? ui.AskPawnPromote(dest, side) : PROMOTE_QUEEN;
                built.dest =
                    uint8_t((east ? PROMOTE_CAPTURE_EAST : PROMOTE_CAPTURE_WEST) + (promoted & 7));
            }
        } else if (RankOf(dest) == lastRank) {
            int promoted = target == EMPTY_SQUARE ? ui.AskPawnPromote(dest, side) : PROMOTE_QUEEN;
            built.dest = uint8_t(PROMOTE_AHEAD + (promoted & 7));
        }
    }
    move = built;
    return true;
}

void MoveToSquares(Move move, const ChessBoard& board, int& source, int& dest) {
    source = move.From();
    dest = move.Landing(board.WhiteToMove());
    // A negative landing square marks a code that is no move. Both squares become 0, which Match
    // relies on.
    if (dest < 0) source = dest = 0;
}
