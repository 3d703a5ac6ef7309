#include "ui/gameload.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/gamefile.h"
#include "board/safefile.h"
#include "ui/pgnreader.h"

namespace {

// Earlier copies are never overwritten; past this many names a copy fails.
constexpr int MAX_DAMAGED_COPIES = 1000;

void WarnStopped(const char* path, int recordNumber, const char* what) {
    fprintf(stderr,
            "*** Warning:  Record %d of game file '%s' is %s; the game is loaded up to the "
            "record before it.\n",
            recordNumber, path, what);
}

// Why a record cannot be replayed on the board as it stands, or null.
const char* RecordFault(ChessBoard& board, Move record) {
    if (record.IsEditRecord()) {
        // Source 0 skips the square test. The piece code is the low four bits of dest, where 0 to
        // 12 pass and 13, 14 and 15 are refused.
        if (record.source != 0 && !IsPlayingSquare(record.source))
            return "an edit of a square off the board";
        if ((record.dest & 0x0F) > 12) return "an edit with an invalid piece code";
        return nullptr;
    }
    MoveList legal;
    board.GenMoves(legal, nullptr);
    if (!legal.ContainsMove(record)) return "not a legal move";
    return nullptr;
}

// Plays the move from source to dest (coordinates) for the side to move; it
// must be legal.
bool PlayPrefixMove(ChessBoard& board, BoardOffset source, BoardOffset dest) {
    Move move;
    if (!board.FindLegalMove(MakeMove(source, dest), move)) return false;
    UnmoveInfo info;
    board.MakeMoveForSide(move, info, true, true);
    return true;
}

// One edit record, carried out and recorded as the edit command does.
void Edit(ChessBoard& board, BoardOffset square, PieceWord contents) {
    board.ReplayEditRecord(MakeMove(square, EDIT_RECORD + PieceCodeFromWord(contents), 0));
}

// A FEN's first four fields: placement, side, castling, en passant.
std::vector<std::string> PositionFields(const ChessBoard& board) {
    char text[128];
    board.WriteFen(text, sizeof text);
    std::vector<std::string> fields;
    std::string field;
    for (const char* c = text; fields.size() < 4; ++c) {
        if (*c == ' ' || *c == 0) {
            fields.push_back(field);
            field.clear();
            if (*c == 0) break;
        } else {
            field += *c;
        }
    }
    fields.resize(4);
    return fields;
}

// Moves both kings to their squares in the goal; a king is never put on the
// square the other king still stands on.
void PlaceKings(ChessBoard& board, BoardOffset whiteGoal, BoardOffset blackGoal) {
    if (whiteGoal == board.blackKingOffset && blackGoal == board.whiteKingOffset) {
        // They change places: the white king steps aside first, onto a
        // square that is neither's goal.
        BoardOffset aside = OFFSET_A1;
        while (aside == whiteGoal || aside == blackGoal) ++aside;
        Edit(board, aside, W_KING);
    }
    if (whiteGoal == board.blackKingOffset) {
        Edit(board, blackGoal, B_KING);
        Edit(board, whiteGoal, W_KING);
    } else {
        if (whiteGoal != board.whiteKingOffset) Edit(board, whiteGoal, W_KING);
        if (blackGoal != board.blackKingOffset) Edit(board, blackGoal, B_KING);
    }
}

}  // namespace

FenResult SetUpFenAsEdits(ChessBoard& board, const char* fen) {
    auto goal = std::make_unique<ChessBoard>();
    FenResult result = goal->SetupFromFen(fen);
    if (!result.ok) return result;
    const std::vector<std::string> wanted = PositionFields(*goal);
    const std::string& enPassant = wanted[3];

    auto work = std::make_unique<ChessBoard>();
    work->Reset();
    // The side to move and an en-passant right come from real moves: no
    // edit changes either. A double step is the last move before the
    // edits, which keep its pawn where the goal has it.
    bool played = true;
    if (enPassant != "-") {
        const int file = enPassant[0] - 'a';
        if (goal->WhiteToMove()) {
            played = PlayPrefixMove(*work, OFFSET_G1, OffsetOf(5, 2)) &&
                     PlayPrefixMove(*work, OffsetOf(file, 6), OffsetOf(file, 4));
        } else {
            played = PlayPrefixMove(*work, OffsetOf(file, 1), OffsetOf(file, 3));
        }
    } else if (!goal->WhiteToMove()) {
        played = PlayPrefixMove(*work, OFFSET_G1, OffsetOf(5, 2));
    }
    if (played) {
        PlaceKings(*work, goal->whiteKingOffset, goal->blackKingOffset);
        for (int rank = 0; rank < 8; ++rank)
            for (int file = 0; file < 8; ++file) {
                const BoardOffset square = OffsetOf(file, rank);
                if (work->board[square] != goal->board[square])
                    Edit(*work, square, goal->board[square]);
            }
        // A castling right the goal has lost while its king and rook stand
        // at home: the rook is taken off and put back.
        const std::string have = PositionFields(*work)[2];
        const struct {
            char right;
            BoardOffset rook;
            PieceWord word;
        } corners[] = {{'K', OFFSET_H1, W_ROOK},
                       {'Q', OFFSET_A1, W_ROOK},
                       {'k', OFFSET_H8, B_ROOK},
                       {'q', OFFSET_A8, B_ROOK}};
        for (const auto& c : corners) {
            if (have.find(c.right) != std::string::npos &&
                wanted[2].find(c.right) == std::string::npos) {
                Edit(*work, c.rook, EMPTY_SQUARE);
                Edit(*work, c.rook, c.word);
            }
        }
    }
    if (!played || PositionFields(*work) != wanted) {
        result.ok = false;
        std::snprintf(result.message, sizeof result.message,
                      "This position cannot be set up as edits of a game");
        return result;
    }
    board = *work;
    return result;
}

namespace {

// Takes the one game of the file that was asked for.
class PickedGame : public PgnGameSink {
public:
    explicit PickedGame(int number) : wanted(number) {}

    bool TakeGame(int number, ChessBoard& game, PgnResult) override {
        if (number == wanted) {
            picked = std::make_unique<ChessBoard>(game);
            done = true;
        }
        return true;
    }
    void GameRefused(int number, long line, const std::string& why) override {
        if (number != wanted) return;
        refusal = "game " + std::to_string(number) + " (line " + std::to_string(line) + "): " + why;
        done = true;
    }
    bool Stopped() const override { return done; }
    bool TakesSetUps() const override { return true; }

    int wanted;
    bool done = false;
    std::unique_ptr<ChessBoard> picked;
    std::string refusal;
};

bool EndsWithPgn(const char* path) {
    const size_t n = strlen(path);
    return n >= 4 && strcasecmp(path + n - 4, ".pgn") == 0;
}

}  // namespace

bool IsPgnFile(const char* path) {
    if (EndsWithPgn(path)) return true;
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    unsigned char start[2] = {};
    int c;
    while ((c = fgetc(file)) == '\n' || c == '\r' || c == '\t') {
    }
    start[0] = (unsigned char)c;
    c = fgetc(file);
    start[1] = (unsigned char)c;
    fclose(file);
    // A text byte after the first is no edit record's piece byte (0xF0 and
    // above), and none of these first bytes is the square of a White piece
    // in the initial position, so no game file can begin so.
    return c != EOF && start[1] < 0x80 &&
           (strchr("[{;%", start[0]) != nullptr || (start[0] >= '1' && start[0] <= '9'));
}

PgnLoad LoadPgnGame(ChessBoard& board, const char* path, int number, std::string& why) {
    struct stat info;
    if (stat(path, &info) != 0 || S_ISDIR(info.st_mode)) return PgnLoad::CANNOT_OPEN;
    FILE* file = fopen(path, "rb");
    if (!file) return PgnLoad::CANNOT_OPEN;
    PgnReader reader(file);
    PickedGame sink(number);
    reader.Run(sink);
    const bool readError = ferror(file) != 0;
    fclose(file);
    if (sink.picked) {
        board = *sink.picked;
        return PgnLoad::LOADED;
    }
    if (!sink.refusal.empty()) {
        why = sink.refusal;
    } else if (readError) {
        why = std::string("reading it failed: ") + strerror(errno);
    } else if (reader.Games() == 0) {
        why = "it holds no games";
    } else {
        why = "it holds only " + std::to_string(reader.Games()) +
              (reader.Games() == 1 ? " game" : " games");
    }
    return PgnLoad::REFUSED;
}

int StoredPlies(const ChessBoard& board) {
    int stored = board.GetPlyCount() < MAX_GAME_PLIES ? board.GetPlyCount() : MAX_GAME_PLIES;
    return stored < 0 ? 0 : stored;
}

bool SaveGame(const ChessBoard& board, const char* path) {
    return WriteGameFileRecords(path, board.gameHistory, StoredPlies(board));
}

bool LoadGame(ChessBoard& board, const char* path, bool* whole) {
    if (whole) *whole = true;
    GameFileReader reader(path);
    if (!reader.IsOpen()) return false;
    // The reset waits until the file is known to be open, so a failed open costs the caller
    // nothing.
    board.Reset();
    Move record;
    while (reader.Next(record)) {
        int number = reader.RecordsRead();
        // Records count from 1, so a file of exactly MAX_GAME_PLIES records still loads whole.
        if (number > MAX_GAME_PLIES) {
            fprintf(stderr,
                    "*** Warning:  Game file '%s' holds more than %d records; the rest is "
                    "ignored.\n",
                    path, MAX_GAME_PLIES);
            if (whole) *whole = false;
            break;
        }
        if (const char* fault = RecordFault(board, record)) {
            WarnStopped(path, number, fault);
            if (whole) *whole = false;
            break;
        }
        if (record.IsEditRecord()) {
            board.ReplayEditRecord(record);
        } else {
            UnmoveInfo info;
            board.MakeMoveForSide(record, info, true, true);
        }
    }
    // An early stop also ends here with true; whole is what tells the two apart.
    return true;
}

bool KeepDamagedGameFile(const char* path, char* keptName, size_t size) {
    // A device or a fifo has no bytes of its own to keep, and reading one
    // may wait for a writer or never end.
    struct stat info;
    if (stat(path, &info) != 0) return false;
    if (!S_ISREG(info.st_mode)) {
        errno = ENOTSUP;
        return false;
    }
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    std::vector<unsigned char> bytes;
    for (int c; (c = fgetc(file)) != EOF;) bytes.push_back((unsigned char)c);
    // fgetc gives EOF for a read error too; without this test a partial copy would pass as
    // complete.
    bool readWhole = !ferror(file);
    fclose(file);
    if (!readWhole) return false;
    for (int n = 0; n < MAX_DAMAGED_COPIES; ++n) {
        int length = n == 0 ? snprintf(keptName, size, "%s.damaged", path)
                            : snprintf(keptName, size, "%s.damaged.%d", path, n);
        // snprintf returns the length the full name needs, so a result of size or more means the
        // name was cut short.
        if (length < 0 || size_t(length) >= size) {
            errno = ENAMETOOLONG;
            return false;
        }
        if (CreateNewFile(keptName, bytes.data(), bytes.size())) return true;
        // Only a taken name leads to the next number; another failure would just repeat.
        if (errno != EEXIST) return false;
    }
    return false;
}

bool KeepDamagedGame(const char* path, FILE* err) {
    char kept[4096];
    if (KeepDamagedGameFile(path, kept, sizeof kept)) {
        fprintf(err,
                "*** Warning:  Game file '%s' did not load whole; its original bytes are kept "
                "in '%s'.\n",
                path, kept);
        return true;
    }
    // errno still comes from the failed copy, so no other call may come between.
    fprintf(err,
            "*** Warning:  Game file '%s' did not load whole and no copy of it can be made (%s).\n",
            path, strerror(errno));
    return false;
}
