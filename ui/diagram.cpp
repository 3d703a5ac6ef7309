// The two board diagrams of the console: letters, and pictures in colour.
#include "ui/uistdio.h"

namespace {

constexpr int PICTURE_LINES = 4;
constexpr int PICTURE_WIDTH = 7;

// Line n of the picture of each piece kind (empty square last); the two
// colours share the drawings and differ in the foreground colour only.
const char* const PICTURES[7][PICTURE_LINES] = {
    {"       ", "   O   ", "   T   ", "  /_\\  "},  // pawn
    {"  _^^  ", " <_  | ", "   / | ", "  <__| "},   // knight
    {"   ^   ", "  (/)  ", "   U   ", "  /_\\  "},  // bishop
    {" _ _ _ ", " [___] ", "  | |  ", " [___] "},   // rook
    {" vvOvv ", "  \\^/  ", "  | |  ", " {===} "},  // queen
    {"  _+_  ", " {ooo} ", "  >-<  ", " (___) "},   // king
    {"       ", "       ", "       ", "       "},   // empty
};

// Colour codes: 0 White piece on a dark square, 1 on a light one, 2 Black
// piece or empty on a dark square, 3 on a light one. Dark squares have the
// magenta background, light ones cyan; White's pieces use foreground 38.
const char* const COLOUR_ESCAPES[4] = {
    "\033[38m\033[45m",
    "\033[38m\033[46m",
    "\033[30m\033[45m",
    "\033[30m\033[46m",
};

}  // namespace

void ChessUI_stdio::DrawBoard(const ChessBoard& board) {
    bool whiteAtBottom =
        board.WhiteToMove() ? whitePlayerType == PLAYER_HUMAN : blackPlayerType != PLAYER_HUMAN;
    if (rotateBoard) whiteAtBottom = !whiteAtBottom;
    if (boardStyle == BOARD_STYLE_PICTURES)
        DrawPictures(board, whiteAtBottom);
    else
        DrawLetters(board, whiteAtBottom);
}

void ChessUI_stdio::DrawLetters(const ChessBoard& board, bool whiteAtBottom) {
    fprintf(out, "\n    +--------+\n");
    for (int row = 0; row < 8; ++row) {
        int rank = whiteAtBottom ? 7 - row : row;
        fprintf(out, "    |");
        for (int column = 0; column < 8; ++column) {
            int file = whiteAtBottom ? column : 7 - column;
            fputc(PieceSymbol(board.GetSquareAt(file, rank)), out);
        }
        fprintf(out, "|%d\n", rank + 1);
    }
    fprintf(out, "    +--------+\n");
    fprintf(out, whiteAtBottom ? "     abcdefgh\n\n\n" : "     hgfedcba\n\n\n");
}

void ChessUI_stdio::DrawPictures(const ChessBoard& board, bool whiteAtBottom) {
    for (int row = 0; row < 8; ++row) {
        int rank = whiteAtBottom ? 7 - row : row;
        for (int line = 0; line < PICTURE_LINES; ++line) {
            fprintf(out, " %c ", line == 2 ? '1' + rank : ' ');
            int previousCode = -1;
            for (int column = 0; column < 8; ++column) {
                int file = whiteAtBottom ? column : 7 - column;
                PieceWord piece = board.GetSquareAt(file, rank);
                bool whitePiece = (piece & WHITE_MASK) != 0;
                bool anyPiece = (piece & PIECE_MASK) != 0;
                int code = (whitePiece ? 0 : 2) + ((file + rank) % 2 == 1 ? 1 : 0);
                const char* picture = PICTURES[anyPiece ? PieceKind(piece) : 6][line];
                for (int i = 0; i < PICTURE_WIDTH; ++i) {
                    if (code != previousCode) {
                        fprintf(out, "\033[m%s", COLOUR_ESCAPES[code]);
                        previousCode = code;
                    }
                    fputc(picture[i], out);
                }
            }
            fprintf(out, "\033[m\n");
        }
    }
    fprintf(out, "\n   ");
    for (int column = 0; column < 8; ++column) {
        int file = whiteAtBottom ? column : 7 - column;
        fprintf(out, "   %c   ", 'a' + file);
    }
    fprintf(out, "\n");
    fflush(out);
}
