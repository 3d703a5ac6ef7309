// zarvell-tool pgn: a game file written by the program, as a PGN game.
//
// The records are replayed from the initial position and every move must be
// a legal move of the side to move, so that its SAN means something. A game
// that contains edit records is written from the position after the last
// edit (a SetUp/FEN start), with the later moves as its movetext: that is
// the first position the moves alone can no longer explain.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/san.h"
#include "board/ucimove.h"
#include "tools/zarvell-tool/tool.h"
#include "ui/gamefile.h"

namespace {

// The program saves and loads at most this many records of a game.
constexpr int MAX_EXPORT_RECORDS = MAX_GAME_PLIES;
constexpr int PGN_LINE_WIDTH = 79;

bool IsEditRecord(Move m) { return (m.dest & 0xF0) == EDIT_RECORD; }

// A PGN string: backslash and quote escaped, control bytes replaced, and no
// longer than the 255 characters PGN allows.
std::string PgnString(const char* text) {
    std::string s;
    for (const char* p = text; *p != 0 && s.size() < 250; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\\' || c == '"') s += '\\';
        s += (c < 0x20 || c == 0x7F) ? '?' : char(c);
    }
    return s;
}

const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The file's modification date as PGN writes dates, or the unknown date.
std::string FileDate(const char* path) {
    struct stat info;
    struct tm local;
    if (stat(path, &info) != 0 || localtime_r(&info.st_mtime, &local) == nullptr)
        return "????.??.??";
    char text[32];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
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
        bool checked = white ? board.WhiteInCheck() : board.BlackInCheck();
        if (checked) {
            e.result = white ? "0-1" : "1-0";
            e.comment = white ? "White is mated" : "Black is mated";
        } else {
            e.result = "1/2-1/2";
            e.comment = "Stalemate";
        }
        return e;
    }
    if (board.IsDefiniteDraw(nullptr)) {
        const int16_t* c = board.pieceCount;
        e.result = "1/2-1/2";
        if (c[WP_INDEX] + c[WR_INDEX] + c[WQ_INDEX] + c[BP_INDEX] + c[BR_INDEX] + c[BQ_INDEX] == 0)
            e.comment = "Draw: neither side has the material to mate";
        else if (board.plyCount - board.lastIrreversiblePly >= 100)
            e.comment = "Draw: 100 plies without a capture or a pawn move";
        else
            e.comment = "Draw by threefold repetition";
    }
    return e;
}

// Plays record index of the file on the board when it is a legal move there;
// otherwise says why not.
bool PlayRecord(ChessBoard& board, Move record, int index, const char* path, const char* where) {
    MoveList legal;
    board.GenMoves(legal, nullptr);
    for (int i = 0; i < legal.count; ++i) {
        if (!legal.m[i].SameMove(record)) continue;
        Move m = legal.m[i];
        UnmoveInfo info;
        board.MakeMoveForSide(m, info, true, true);
        return true;
    }
    char uci[UCI_MOVE_SIZE];
    WriteUciMove(record, board.WhiteToMove(), uci);
    ToolError("%s: record %d (bytes %02X %02X, %s for %s) is not a legal move %s", path, index + 1,
              record.source, record.dest, uci, board.WhiteToMove() ? "White" : "Black", where);
    return false;
}

bool ExportGameFile(const char* path, std::string& pgn) {
    if (IsDirectory(path)) {
        ToolError("'%s' is a directory, not a game file", path);
        return false;
    }
    GameFileReader reader(path);
    if (!reader.IsOpen()) {
        ToolError("cannot open game file '%s': %s", path, std::strerror(errno));
        return false;
    }
    std::vector<Move> records;
    Move record;
    while (reader.Next(record)) {
        if (int(records.size()) == MAX_EXPORT_RECORDS) {
            ToolError("%s: more than %d records, more than a game file of this program holds", path,
                      MAX_EXPORT_RECORDS);
            return false;
        }
        records.push_back(record);
    }
    if (reader.EndedInsideRecord())
        ToolError("%s: the incomplete record at the end of the file is ignored", path);
    const int count = int(records.size());

    // Replay everything once: every move must be legal, every edit valid.
    // The position right after the last edit is kept: the movetext starts
    // there, written as FEN.
    auto board = std::make_unique<ChessBoard>();
    auto edited = std::make_unique<ChessBoard>();
    int lastEdit = -1, realMoves = 0, movesBeforeEdit = 0;
    for (int i = 0; i < count; ++i) {
        Move r = records[i];
        if (IsEditRecord(r)) {
            if (r.source != 0 && !IsPlayingSquare(r.source)) {
                ToolError("%s: record %d (bytes %02X %02X) is an edit of a square off the board",
                          path, i + 1, r.source, r.dest);
                return false;
            }
            if (!board->ApplyEditRecord(r)) {
                ToolError(
                    "%s: record %d (bytes %02X %02X) is an edit record with piece code "
                    "%d, which is no piece",
                    path, i + 1, r.source, r.dest, r.dest & 0x0F);
                return false;
            }
            board->RecordMove(r);
            lastEdit = i;
            movesBeforeEdit = realMoves;
            *edited = *board;
        } else if (PlayRecord(*board, r, i, path, "in that position")) {
            ++realMoves;
        } else {
            return false;
        }
    }

    auto game = std::make_unique<ChessBoard>();
    std::string fen;
    if (lastEdit >= 0) {
        char text[128];
        edited->WriteFen(text, sizeof text);
        // Board, side, castling and en passant as written; the move number
        // counts the moves played, not the edits; the halfmove clock, which
        // an edit starts from the beginning of the history, is capped where
        // the 100-ply rule has long been reached.
        int halfmove = 0;
        const char* clock = std::strrchr(text, ' ');
        while (clock > text && clock[-1] != ' ') --clock;
        if (clock > text) {
            halfmove = std::atoi(clock);
            fen.assign(text, size_t(clock - text));
        }
        if (halfmove > 100) halfmove = 100;
        fen += std::to_string(halfmove) + " " + std::to_string(1 + movesBeforeEdit / 2);
        FenResult setup = game->SetupFromFen(fen.c_str());
        if (!setup.ok) {
            ToolError(
                "%s: the position after the edit in record %d cannot start a PGN game "
                "(%s)",
                path, lastEdit + 1, setup.message);
            return false;
        }
    }

    MoveText text;
    bool first = true;
    for (int i = lastEdit + 1; i < count; ++i) {
        const bool white = game->WhiteToMove();
        const int number =
            game->FromFen()
                ? game->rootFullMove + (game->GetPlyCount() + (game->rootWhiteToMove ? 0 : 1)) / 2
                : 1 + game->GetPlyCount() / 2;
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
        if (!PlayRecord(*game, records[i], i, path, where) || !named) return false;
        text.Add(token + san);
    }
    Ending ending = GameEnding(*game);
    if (ending.comment) text.Add(std::string("{") + ending.comment + "}");
    text.Add(ending.result);

    pgn += "[Event \"Zarvell game\"]\n";
    pgn += "[Site \"?\"]\n";
    pgn += "[Date \"" + FileDate(path) + "\"]\n";
    pgn += "[Round \"?\"]\n";
    pgn += "[White \"?\"]\n";
    pgn += "[Black \"?\"]\n";
    pgn += std::string("[Result \"") + ending.result + "\"]\n";
    if (lastEdit >= 0) {
        pgn += "[SetUp \"1\"]\n";
        pgn += "[FEN \"" + fen + "\"]\n";
    }
    pgn += "[GameFile \"" + PgnString(BaseName(path)) + "\"]\n";
    pgn += "\n";
    pgn += text.Finish();
    return true;
}

}  // namespace

int RunPgnCommand(int argc, char** argv) {
    if (argc < 1) {
        ToolError("pgn needs at least one game file");
        PrintUsage(stderr);
        return TOOL_USAGE;
    }
    int status = TOOL_OK;
    bool firstGame = true;
    for (int i = 0; i < argc; ++i) {
        std::string pgn;
        if (!ExportGameFile(argv[i], pgn)) {
            status = TOOL_BAD_INPUT;
            continue;
        }
        // Games are separated by a blank line; a refused file writes nothing.
        if (!firstGame) std::fputs("\n", stdout);
        std::fputs(pgn.c_str(), stdout);
        firstGame = false;
    }
    if (std::fflush(stdout) != 0) {
        ToolError("cannot write the PGN to standard output: %s", std::strerror(errno));
        return TOOL_BAD_INPUT;
    }
    return status;
}
