#include "ui/uistdio.h"

#include <cctype>
#include <cstring>

#include "board/fatal.h"
#include "board/notation.h"
#include "search/bestpath.h"
#include "ui/gamelog.h"
#include "ui/undopath.h"

namespace {
constexpr int LINE_SIZE = 80;          // a typed line of up to 79 characters
constexpr int NOTIFY_LINE_SIZE = 256;  // the line that acknowledges a notice
}  // namespace

ChessUI_stdio::ChessUI_stdio(FILE* input, FILE* output, FILE* errors)
    : in(input), out(output), err(errors) {
    DeleteGameLog();
}

ChessUI_stdio::~ChessUI_stdio() {}

bool ChessUI_stdio::ReadLine(char* buffer, int size, bool* tooLong) {
    if (tooLong) *tooLong = false;
    int n = 0;
    int c = getc(in);
    if (c == EOF) {
        buffer[0] = 0;
        return false;
    }
    // Read to the line end whatever its length, so that the rest of a long
    // line is never taken for the next one. A carriage return that does not
    // fit is part of the line end, not of the line.
    for (; c != EOF; c = getc(in)) {
        if (n < size - 1) {
            buffer[n++] = char(c);
        } else if (c != '\r' && c != '\n' && tooLong) {
            *tooLong = true;
        }
        if (c == '\n') break;
    }
    buffer[n] = 0;
    return true;
}

void ChessUI_stdio::ReportEndOfGame(int result) {
    switch (result) {
        case RESULT_NONE:
            fprintf(out, "Game over.\n");
            break;
        case RESULT_WHITE_WON:
            fprintf(out, "White wins.\n");
            break;
        case RESULT_BLACK_WON:
            fprintf(out, "Black wins.\n");
            break;
        default:
            fprintf(out, "The game is over, and I don't know why!\n");
    }
}

int ChessUI_stdio::AskPawnPromote(int, int) {
    // A promotion typed with its piece ("e8=N") is not asked again.
    if (typedPromotion) {
        int piece = typedPromotion;
        typedPromotion = 0;
        return piece;
    }
    fprintf(out, "Promote pawn to what kind of piece (Q,R,B,N)? ");
    fflush(out);
    char line[LINE_SIZE];
    for (;;) {
        if (!ReadLine(line, sizeof line)) FatalChessError("Hit EOF on stdin in AskPawnPromote()");
        switch (toupper((unsigned char)line[0])) {
            case 'Q':
                return PROMOTE_QUEEN;
            case 'R':
                return PROMOTE_ROOK;
            case 'B':
                return PROMOTE_BISHOP;
            case 'N':
                return PROMOTE_KNIGHT;
        }
        fprintf(out, "Try again (Q,R,B,N): ");
        fflush(out);
    }
}

void ChessUI_stdio::DisplayMove(ChessBoard& board, Move move, int thinkTime) {
    bool white = board.WhiteToMove();
    UnmoveInfo info;
    Move made = move;
    board.MakeMoveForSide(made, info, true, true);
    undoPath.RecordHistory(board);
    board.UnmakeMoveForSide(made, info);

    char text[MOVE_TEXT_SIZE];
    FormatMove(board, move, text);
    fprintf(out, "\n%s%s  (%0.2lf seconds)\n", white ? "White: " : "Black: ", text,
            thinkTime / 100.0);
    AppendToGameLog(text, white, err);
}

void ChessUI_stdio::ShowMessage(const char* text) { fprintf(out, "%s\n", text); }

void ChessUI_stdio::ReportComputerStats(int, uint32_t visited, uint32_t evaluated,
                                        uint32_t generated, int, const uint32_t*, const uint32_t*) {
    fprintf(out, "\ngenerated=%lu, visited=%lu, evaluated=%lu\n", (unsigned long)generated,
            (unsigned long)visited, (unsigned long)evaluated);
}

void ChessUI_stdio::NotifyUser(const char* text) {
    fprintf(out, ">>> %s [press Enter] ", text);
    fflush(out);
    char line[NOTIFY_LINE_SIZE];
    ReadLine(line, sizeof line);
}

void ChessUI_stdio::DisplayBestMoveSoFar(const ChessBoard& board, Move move, int depth) {
    ChessBoard scratch(board);
    char text[MOVE_TEXT_SIZE];
    FormatMove(scratch, move, text);
    if (showScores)
        fprintf(out, "\rBest so far: depth=%d  score=%d  move=[%s]              \n", depth,
                int(move.score), text);
    else
        fprintf(out, "\rBest so far: depth=%d  move=[%s]                \n", depth, text);
    fflush(out);
}

void ChessUI_stdio::DisplayCurrentMove(const ChessBoard& board, Move move, int depth) {
    ChessBoard scratch(board);
    char text[MOVE_TEXT_SIZE];
    FormatMove(scratch, move, text);
    if (showScores)
        fprintf(out, "\rdepth=%d  s=%6d m=[%s]               ", depth, int(move.score), text);
    else
        fprintf(out, "\rdepth=%d  m=[%s]               ", depth, text);
    fflush(out);
}

void ChessUI_stdio::DisplayBestPath(const ChessBoard& board, const BestPath& path) {
    if (!showScores) return;
    ChessBoard scratch(board);
    fprintf(out, "{ ");
    int last = path.depth < MAX_PATH_MOVES ? path.depth : MAX_PATH_MOVES - 1;
    for (int i = 0; i <= last; ++i) {
        Move move = path.m[i];
        char text[MOVE_TEXT_SIZE];
        FormatMove(scratch, move, text);
        if (i > 0) fprintf(out, ", ");
        fprintf(out, "%s", text);
        // Only a move that is legal here is played on, so that a stale line
        // can never leave the scratch board inconsistent.
        MoveList legal;
        scratch.GenMoves(legal, nullptr);
        if (!legal.ContainsMove(move)) break;
        UnmoveInfo info;
        scratch.MakeMoveForSide(move, info, true, true);
    }
    fprintf(out, " }\n\n");
}

void ChessUI_stdio::ReportMateIn(int moves) { fprintf(out, "Mate in %d\n", moves); }

// Part of the scores display: why the move takes longer than the time asked.
// The scores are White's, so the side they went against is the one thinking.
void ChessUI_stdio::ReportOvertime(int depth, Score previous, Score current) {
    if (!showScores) return;
    fprintf(out,
            "\r>>> Time is up, but the score went against %s from %d to %d: depth %d is "
            "searched to its end\n",
            current < previous ? "White" : "Black", int(previous), int(current), depth);
    fflush(out);
}
