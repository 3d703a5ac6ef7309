#include "board/notation.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/lines.h"

namespace {

char PieceLetter(PieceWord piece) { return char(toupper(PieceSymbol(piece))); }

bool IsPawn(PieceWord piece) { return (piece & PAWN_MASK) != 0 && piece != OFF_BOARD; }

// More than one piece of this kind and colour on the board: its square is
// needed to tell which one is meant.
bool HasTwin(const ChessBoard& board, PieceWord piece) {
    return board.pieceCount[PieceIndex(piece)] > 1;
}

// Appends a piece letter, then its square when the piece has a twin.
void PieceWithSquare(const ChessBoard& board, PieceWord piece, int square, char* out) {
    out[0] = PieceLetter(piece);
    out[1] = 0;
    if (HasTwin(board, piece)) SquareName(square, out + 1);
}

// Counts the pieces equal to `piece` that reach `target` along the given
// steps: the first occupied square of each ray, or the square one step away.
int CountAlong(const ChessBoard& board, PieceWord piece, int target, const int* steps, int n,
               bool slides) {
    int found = 0;
    for (int i = 0; i < n; ++i) {
        int o = target + steps[i];
        if (slides)
            while (board.board[o] == EMPTY_SQUARE) o += steps[i];
        if (board.board[o] == piece) ++found;
    }
    return found;
}

// How many pieces of this kind and colour reach the target, pins and the side
// to move aside. Kings and pawns are never counted.
int CountReaching(const ChessBoard& board, PieceWord piece, int target) {
    switch (PieceKind(piece)) {
        case KIND_KNIGHT:
            return CountAlong(board, piece, target, lines::KNIGHT_JUMPS, 8, false);
        case KIND_BISHOP:
            return CountAlong(board, piece, target, lines::DIAGONAL_STEPS, 4, true);
        case KIND_ROOK:
            return CountAlong(board, piece, target, lines::STRAIGHT_STEPS, 4, true);
        case KIND_QUEEN:
            return CountAlong(board, piece, target, lines::DIAGONAL_STEPS, 4, true) +
                   CountAlong(board, piece, target, lines::STRAIGHT_STEPS, 4, true);
        default:
            return 0;
    }
}

char PromotionLetter(int code) {
    switch (code & 7) {
        case PROMOTE_KNIGHT:
            return 'N';
        case PROMOTE_BISHOP:
            return 'B';
        case PROMOTE_ROOK:
            return 'R';
        case PROMOTE_QUEEN:
            return 'Q';
        default:
            return '?';
    }
}

bool OnBoard(int offset) { return IsPlayingSquare(offset); }

// Tries the move and appends what it does to the opponent: check, mate or
// stalemate. Only legal moves are tried, so a malformed Move can never leave
// the board inconsistent.
void AppendMarks(ChessBoard& board, Move move, char* text) {
    MoveList legal;
    board.GenMoves(legal, nullptr);
    if (!legal.ContainsMove(move)) return;
    UnmoveInfo info;
    Move tried = move;
    tried.source = uint8_t(move.From());
    board.MakeMoveForSide(tried, info, true, true);
    MoveList replies;
    int replyCount = board.GenMoves(replies, nullptr);
    bool inCheck = board.SideToMoveInCheck();
    board.UnmakeMoveForSide(tried, info);
    if (inCheck)
        strcat(text, replyCount == 0 ? " mate" : "+");
    else if (replyCount == 0)
        strcat(text, " stale");
}

}  // namespace

void SquareName(int offset, char name[3]) {
    if (!OnBoard(offset)) {
        name[0] = name[1] = '?';
    } else {
        name[0] = char('a' + FileOf(offset));
        name[1] = char('1' + RankOf(offset));
    }
    name[2] = 0;
}

void FormatMove(ChessBoard& board, Move move, char text[MOVE_TEXT_SIZE]) {
    int s = move.From();
    int d = move.dest;
    PieceWord mover = board.board[s];
    char from[4];
    if (IsPawn(mover))
        SquareName(s, from);
    else
        PieceWithSquare(board, mover, s, from);

    char target[4];
    char squareName[3];
    if (!move.IsSpecial()) {
        PieceWord captured = board.board[d];
        bool capture = captured != EMPTY_SQUARE && OnBoard(d);
        if (!capture)
            SquareName(d, target);
        else if (IsPawn(captured))
            SquareName(d, target);
        else
            PieceWithSquare(board, captured, d, target);
        if (isupper(from[0]) && OnBoard(d) && CountReaching(board, mover, d) == 1) from[1] = 0;
        snprintf(text, MOVE_TEXT_SIZE, "%s%c%s", from, capture ? 'x' : '-', target);
    } else {
        const int t = move.Landing(board.WhiteToMove());
        switch (move.SpecialKind()) {
            case PROMOTE_AHEAD:
                SquareName(t, squareName);
                snprintf(text, MOVE_TEXT_SIZE, "%s-%s/%c", from, squareName, PromotionLetter(d));
                break;
            case PROMOTE_CAPTURE_EAST:
            case PROMOTE_CAPTURE_WEST: {
                SquareName(t, squareName);
                snprintf(text, MOVE_TEXT_SIZE, "%sx%c%s/%c", from, PieceLetter(board.GetSquare(t)),
                         squareName, PromotionLetter(d));
                break;
            }
            case CASTLE_KINGSIDE:
                strcpy(text, "O-O");
                break;
            case CASTLE_QUEENSIDE:
                strcpy(text, "O-O-O");
                break;
            case EN_PASSANT_EAST:
            case EN_PASSANT_WEST: {
                SquareName(t, squareName);
                snprintf(text, MOVE_TEXT_SIZE, "%sx%s e.p.", from, squareName);
                break;
            }
            default:
                strcpy(text, "~??");
                return;
        }
    }
    if (strlen(text) + 5 < size_t(MOVE_TEXT_SIZE)) AppendMarks(board, move, text);
}
