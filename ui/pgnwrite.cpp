#include "ui/pgnwrite.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "board/san.h"
#include "board/textformat.h"
#include "board/ucimove.h"

namespace {

constexpr int PGN_LINE_WIDTH = 79;

// A PGN string: backslash and quote escaped, control bytes replaced, and no
// longer than the 255 characters PGN allows.
std::string PgnString(const std::string& text) {
    std::string s;
    for (size_t i = 0; i < text.size() && s.size() < 250; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\' || c == '"') s += '\\';
        s += (c < 0x20 || c == 0x7F) ? '?' : char(c);
    }
    return s;
}

// Movetext tokens joined by blanks into lines of at most PGN_LINE_WIDTH.
class MoveText {
public:
    void Add(const std::string& token) {
        if (column > 0 && column + 1 + int(token.size()) > PGN_LINE_WIDTH) {
            text += '\n';
            column = 0;
        }
        if (column > 0) {
            text += ' ';
            ++column;
        }
        text += token;
        column += int(token.size());
    }
    std::string Finish() { return text + "\n"; }

private:
    std::string text;
    int column = 0;
};

struct Ending {
    const char* result = "*";
    const char* comment = nullptr;
};

// How the game stands at its last position: mate, stalemate or a draw by
// rule end it; anything else leaves the result open.
Ending GameEnding(ChessBoard& board) {
    Ending e;
    MoveList legal;
    board.GenMoves(legal, nullptr);
    bool white = board.WhiteToMove();
    if (legal.count == 0) {
        if (board.SideToMoveInCheck()) {
            e.result = white ? "0-1" : "1-0";
            e.comment = white ? "White is mated" : "Black is mated";
        } else {
            e.result = "1/2-1/2";
            e.comment = "Stalemate";
        }
        return e;
    }
    auto scratch = std::make_unique<ChessBoard>();  // where the draw test replays the game
    if (board.IsDefiniteDraw(*scratch)) {
        e.result = "1/2-1/2";
        if (board.MaterialCannotMate())
            e.comment = "Draw: neither side has the material to mate";
        else if (board.HalfmoveClock() >= 100)
            e.comment = "Draw: 100 plies without a capture or a pawn move";
        else
            e.comment = "Draw by threefold repetition";
    }
    return e;
}

// Plays record index on the board when it is a legal move there; otherwise
// says why not.
bool PlayRecord(ChessBoard& board, Move record, int index, const char* where, std::string& error) {
    Move m;
    if (board.FindLegalMove(record, m)) {
        UnmoveInfo info;
        board.MakeMoveForSide(m, info, true, true);
        return true;
    }
    char uci[UCI_MOVE_SIZE];
    WriteUciMove(record, board.WhiteToMove(), uci);
    error =
        FormatText("record %d (bytes %02X %02X, %s for %s) is not a legal move %s", index + 1,
                   record.source, record.dest, uci, board.WhiteToMove() ? "White" : "Black", where);
    return false;
}

// The FEN that starts the movetext after an edit: board, side, castling and
// en passant as the board writes them; the move number counts the moves
// played, not the edits; the halfmove clock, which an edit starts from the
// beginning of the history, is capped where the 100-ply rule has long been
// reached.
std::string StartFen(const ChessBoard& edited, int movesBeforeEdit) {
    char text[128];
    edited.WriteFen(text, sizeof text);
    std::string fen;
    int halfmove = 0;
    const char* clock = std::strrchr(text, ' ');
    while (clock > text && clock[-1] != ' ') --clock;
    if (clock > text) {
        halfmove = std::atoi(clock);
        fen.assign(text, size_t(clock - text));
    }
    if (halfmove > 100) halfmove = 100;
    return fen + std::to_string(halfmove) + " " + std::to_string(1 + movesBeforeEdit / 2);
}

}  // namespace

std::string PgnDate(time_t when) {
    struct tm local;
    if (localtime_r(&when, &local) == nullptr) return "????.??.??";
    char text[32];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

bool WritePgnGame(const Move* records, int count, const PgnTags& tags, std::string& pgn,
                  std::string& error) {
    // Replay everything once: every move must be legal, every edit valid.
    // The position right after the last edit is kept: the movetext starts
    // there, written as FEN.
    auto board = std::make_unique<ChessBoard>();
    auto edited = std::make_unique<ChessBoard>();
    int lastEdit = -1, realMoves = 0, movesBeforeEdit = 0;
    for (int i = 0; i < count; ++i) {
        Move r = records[i];
        if (r.IsEditRecord()) {
            if (r.source != 0 && !IsPlayingSquare(r.source)) {
                error =
                    FormatText("record %d (bytes %02X %02X) is an edit of a square off the board",
                               i + 1, r.source, r.dest);
                return false;
            }
            if (!board->ReplayEditRecord(r)) {
                error = FormatText(
                    "record %d (bytes %02X %02X) is an edit record with piece code %d, which is "
                    "no piece",
                    i + 1, r.source, r.dest, r.dest & 0x0F);
                return false;
            }
            lastEdit = i;
            movesBeforeEdit = realMoves;
            *edited = *board;
        } else if (PlayRecord(*board, r, i, "in that position", error)) {
            ++realMoves;
        } else {
            return false;
        }
    }

    auto game = std::make_unique<ChessBoard>();
    std::string fen;
    if (lastEdit >= 0) {
        fen = StartFen(*edited, movesBeforeEdit);
        FenResult setup = game->SetupFromFen(fen.c_str());
        if (!setup.ok) {
            error =
                FormatText("the position after the edit in record %d cannot start a PGN game (%s)",
                           lastEdit + 1, setup.message);
            return false;
        }
    }

    MoveText text;
    bool first = true;
    for (int i = lastEdit + 1; i < count; ++i) {
        const bool white = game->WhiteToMove();
        const int number = game->FullMoveNumber();
        // A move number stays on the line of its move.
        std::string token;
        if (white)
            token = std::to_string(number) + ". ";
        else if (first)
            token = std::to_string(number) + "... ";
        first = false;
        char san[SAN_SIZE];
        // An illegal move has no SAN; PlayRecord then says why.
        const bool named = WriteSan(*game, records[i], san);
        const char* where = lastEdit >= 0 ? "in the position written as FEN" : "in that position";
        if (!PlayRecord(*game, records[i], i, where, error) || !named) return false;
        text.Add(token + san);
    }
    Ending ending = GameEnding(*game);
    if (ending.comment) text.Add(std::string("{") + ending.comment + "}");
    text.Add(ending.result);

    pgn += "[Event \"Zarvell game\"]\n";
    pgn += "[Site \"?\"]\n";
    pgn += "[Date \"" + tags.date + "\"]\n";
    pgn += "[Round \"?\"]\n";
    pgn += "[White \"?\"]\n";
    pgn += "[Black \"?\"]\n";
    pgn += std::string("[Result \"") + ending.result + "\"]\n";
    if (lastEdit >= 0) {
        pgn += "[SetUp \"1\"]\n";
        pgn += "[FEN \"" + fen + "\"]\n";
    }
    // The game file's name without its folder.
    const size_t slash = tags.gameFile.rfind('/');
    const std::string gameFile =
        slash == std::string::npos ? tags.gameFile : tags.gameFile.substr(slash + 1);
    if (!gameFile.empty()) pgn += "[GameFile \"" + PgnString(gameFile) + "\"]\n";
    pgn += "\n";
    pgn += text.Finish();
    return true;
}
