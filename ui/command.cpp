// The move prompt and its commands.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "board/safefile.h"
#include "ui/gameload.h"
#include "ui/human.h"
#include "ui/moveparse.h"
#include "ui/pgnwrite.h"
#include "ui/uistdio.h"
#include "ui/undopath.h"

namespace {

constexpr int LINE_SIZE = 80;  // a typed line of up to 79 characters
// A position in FEN can be longer than a line: a "fen" line may hold up to
// 159 characters.
constexpr int FEN_LINE_SIZE = 160;
constexpr const char* FEN_WORD = "fen ";

// Whether two names are one file (the same file reached by different names).
bool SameFile(const char* a, const char* b) {
    struct stat first, second;
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }

// The rest of the line after a leading word, or null when the line does not
// begin with it.
const char* AfterWord(const char* line, const char* word) {
    size_t n = strlen(word);
    return strncmp(line, word, n) == 0 ? line + n : nullptr;
}

const char* SkipBlanks(const char* p) {
    while (isspace((unsigned char)*p)) ++p;
    return p;
}

// The first blank-delimited word after the command word ("load %s").
bool ReadWordArgument(const char* rest, char* word, int size) {
    const char* p = SkipBlanks(rest);
    int n = 0;
    while (p[n] && !isspace((unsigned char)p[n]) && n < size - 1) {
        word[n] = p[n];
        ++n;
    }
    word[n] = 0;
    return n > 0;
}

// A decimal number after the command word ("time %d"): false when the text
// does not begin with one, so that the line is no such command. whole tells
// whether the number is all the text holds, blanks aside. Out-of-range
// values saturate instead of overflowing.
bool ReadNumberArgument(const char* rest, long& number, bool& whole) {
    const char* p = SkipBlanks(rest);
    char* end = nullptr;
    number = strtol(p, &end, 10);
    whole = *SkipBlanks(end) == 0;
    return end != p;
}

// The run of square-editing characters after "edit" (letters, 1-8 and '.').
int ReadEditArgument(const char* rest, char* text, int size) {
    const char* p = SkipBlanks(rest);
    int n = 0;
    while (p[n] && (isalpha((unsigned char)p[n]) || IsRank(p[n]) || p[n] == '.') && n < size - 1) {
        text[n] = p[n];
        ++n;
    }
    text[n] = 0;
    return n;
}

// The commands of the prompt, each with an example of its form: the list
// "help" prints, and the usage lines a command given without its argument
// or with a wrong one is answered with.
struct CommandHelp {
    const char* word;  // what the line begins with; "" for none of its own
    const char* form;
    const char* what;
};
const CommandHelp COMMAND_HELP[] = {
    {"", "help, ?", "this list"},
    {"", "undo, redo", "take back / replay a move of each side"},
    {"", "new", "a new game from the initial position"},
    {"load", "load FILE", "continue a game file's game, or a PGN file's first game"},
    {"load", "load FILE N", "the N-th game of a PGN file (a name ending in .pgn)"},
    {"save", "save FILE", "save the game to a game file"},
    {"pgn", "pgn FILE", "write the game so far as PGN"},
    {"fen", "fen FEN", "a new game from a FEN position (board side castling e.p.)"},
    {"edit", "edit Pe4", "put a piece on a square (PNBRQK White, pnbrqk Black)"},
    {"edit", "edit .e4", "empty a square"},
    {"", "clear", "empty the board but for the two kings"},
    {"", "rotate", "turn the board round"},
    {"", "color", "letter diagram or coloured picture diagram"},
    {"", "beep", "ring the bell at every prompt"},
    {"", "scores", "show the search's scores and best lines"},
    {"", "combat", "all display switches on, single legal moves made for you"},
    {"time", "time 10", "seconds a move for the computer players"},
    {"", "m10, mp8", "(as a think time) the modern search, 10 seconds or depth 8"},
    {"level", "level 1200", "computer players of about that rating, 800 to 2400"},
    {"level", "level 0", "computer players at full strength"},
    {"", "resign", "give up the game"},
    {"", "iwin", "claim the game won"},
    {"", "quit", "stop; the game stays saved and can be continued"},
};

// What "help" prints after the commands: each form a move may be typed in,
// with an example.
constexpr const char* MOVE_HELP =
    "Moves:\n"
    "  e2e4             from and to square (e7e8 asks for the promotion piece)\n"
    "  e4               a pawn to a square\n"
    "  N-f3             a piece, '-', the square it goes to\n"
    "  e2-e4            a pawn's square, '-', the square it goes to\n"
    "  NxB              a piece, 'x', the piece it takes\n"
    "  e4xd5            a pawn's square, 'x', the square of the pawn it takes\n"
    "  o-o, o-o-o       castling\n"
    "  ep               the en-passant capture\n"
    "  Nf3              standard notation: piece letter in capitals, square\n"
    "  exd5             pawn capture, its file first (the b-pawn: Pxc3 or b2c3)\n"
    "  Nbd2             file or rank of the piece that moves, where two could\n"
    "  e8=Q             promotion with its piece\n"
    "  Qxf7#            with check, mate or comment marks (+ # ! ?)\n"
    "  Ng1-f3           long notation, both squares\n"
    "  0-0, 0-0-0       castling\n";

void PrintHelp(FILE* out) {
    fputs("Commands:\n", out);
    for (const CommandHelp& c : COMMAND_HELP) fprintf(out, "  %-17s%s\n", c.form, c.what);
    fputs(MOVE_HELP, out);
}

// The usage lines of a command, for a line that names it without what it
// needs; then the prompt comes back.
void PrintUsage(FILE* out, const char* word) {
    const char* lead = "!!! Use: ";
    for (const CommandHelp& c : COMMAND_HELP) {
        if (strcmp(c.word, word) != 0) continue;
        fprintf(out, "%s%-13s%s\n", lead, c.form, c.what);
        lead = "         ";
    }
}

// The rest of the line after the first blank-delimited word.
const char* AfterFirstWord(const char* rest) {
    const char* p = SkipBlanks(rest);
    while (*p && !isspace((unsigned char)*p)) ++p;
    return p;
}

}  // namespace

bool ChessUI_stdio::ReadPromptLine(char* line, int size, const char* prompt) {
    for (;;) {
        bool tooLong = false;
        if (!ReadLine(line, size, &tooLong)) return false;
        if (!tooLong && strcspn(line, "\r\n") >= size_t(LINE_SIZE) &&
            strncmp(line, FEN_WORD, strlen(FEN_WORD)) != 0)
            tooLong = true;
        if (!tooLong) return true;
        fprintf(out, "??? %s", prompt);
        fflush(out);
    }
}

bool ChessUI_stdio::ReadMove(ChessBoard& board, int& source, int& dest) {
    if (beepOnPrompt) {
        fputc('\a', err);
        fflush(err);
    }
    typedPromotion = 0;
    char prompt[16];
    snprintf(prompt, sizeof prompt, "%s move> ", board.WhiteToMove() ? "White" : "Black");
    fprintf(out, "%s", prompt);
    fflush(out);
    char line[FEN_LINE_SIZE];
    // The end of input stops the game unfinished; it is saved and can be
    // continued.
    giveUpReason = GIVE_UP_QUITS;
    if (!ReadPromptLine(line, sizeof line, prompt)) return false;
    std::string why;
    for (;;) {
        line[strcspn(line, "\r\n")] = 0;
        if (IsFile(line[0]) && IsRank(line[1]) && IsFile(line[2]) && IsRank(line[3])) {
            source = OffsetOf(line[0] - 'a', line[1] - '1');
            dest = OffsetOf(line[2] - 'a', line[3] - '1');
            return true;
        }
        switch (RunCommand(board, line, source, dest)) {
            case Command::ANSWER:
                return true;
            case Command::QUIT:
                giveUpReason = GIVE_UP_QUITS;
                return false;
            case Command::RESIGN:
                giveUpReason = GIVE_UP_RESIGNS;
                return false;
            case Command::CLAIM_WIN:
                giveUpReason = GIVE_UP_CLAIMS_WIN;
                return false;
            case Command::READ_ON:
                break;
            case Command::NONE:
                // The program's own notation first, so that every text it
                // reads keeps its meaning; standard notation for the rest.
                if (ParseMove(line, board, source, dest)) return true;
                if (ParseStandardMove(line, board, source, dest, typedPromotion)) return true;
                // A move in standard notation that names no legal move is
                // told why; anything else is no move at all.
                if (WhyNoStandardMove(line, board, why))
                    fprintf(out, "!!! %s\n", why.c_str());
                else
                    fprintf(out, "??? ");
                break;
        }
        fprintf(out, "%s", prompt);
        fflush(out);
        if (!ReadPromptLine(line, sizeof line, prompt)) return false;
    }
}

ChessUI_stdio::Command ChessUI_stdio::RunCommand(ChessBoard& board, const char* line, int& source,
                                                 int& dest) {
    bool white = board.WhiteToMove();
    const char* rest;
    char word[LINE_SIZE];
    if (strcmp(line, "help") == 0 || strcmp(line, "?") == 0) {
        PrintHelp(out);
        return Command::READ_ON;
    }
    // The game driver decides what the end of the game means for its result.
    if (strcmp(line, "quit") == 0) return Command::QUIT;
    if (strcmp(line, "resign") == 0) return Command::RESIGN;
    if (strcmp(line, "iwin") == 0) return Command::CLAIM_WIN;
    if (strcmp(line, "clear") == 0) {
        // The clearing is recorded, so that a game saved afterwards
        // reproduces the position.
        board.ClearAllButKings();
        board.RecordMove(MakeMove(0, EDIT_RECORD, 0));
        DrawBoard(board);
        return Command::READ_ON;
    }
    if (strcmp(line, "new") == 0) {
        board.Reset();
        undoPath.Clear();
        DrawBoard(board);
        return ReplaceGame(board, white, source, dest);
    }
    if (strcmp(line, "beep") == 0) {
        beepOnPrompt = !beepOnPrompt;
        fprintf(out, ">>> Beep is %s.\n", beepOnPrompt ? "ON" : "OFF");
        return Command::READ_ON;
    }
    if (strcmp(line, "rotate") == 0) {
        rotateBoard = !rotateBoard;
        DrawBoard(board);
        return Command::READ_ON;
    }
    if ((rest = AfterWord(line, "load"))) {
        if (!ReadWordArgument(rest, word, sizeof word)) {
            PrintUsage(out, "load");
            return Command::READ_ON;
        }
        if (IsPgnFile(word)) return LoadPgn(board, word, AfterFirstWord(rest), source, dest);
        bool whole = true;
        if (!LoadGame(board, word, &whole)) {
            fprintf(err, "Error opening file '%s' for read!\a\n", word);
            return Command::READ_ON;
        }
        // The auto-save replaces this very file before the next move.
        if (!whole && autoSaveName && SameFile(word, autoSaveName)) KeepDamagedGame(word, err);
        undoPath.Clear();
        fprintf(out, "Successfully loaded game from file '%s'\n", word);
        DrawBoard(board);
        return ReplaceGame(board, white, source, dest);
    }
    if ((rest = AfterWord(line, "save"))) {
        if (!ReadWordArgument(rest, word, sizeof word)) {
            PrintUsage(out, "save");
        } else if (SaveGame(board, word)) {
            fprintf(out, "Game successfully saved to file '%s'\n", word);
        } else {
            fprintf(err, "Error opening file '%s' for write!\a\n", word);
        }
        return Command::READ_ON;
    }
    if ((rest = AfterWord(line, "pgn"))) {
        if (ReadWordArgument(rest, word, sizeof word))
            WritePgn(board, word);
        else
            PrintUsage(out, "pgn");
        return Command::READ_ON;
    }
    if (strcmp(line, "scores") == 0) {
        showScores = !showScores;
        fprintf(out, "Display of min-max scores and best path info now %s.\n",
                showScores ? "ENABLED" : "DISABLED");
        return Command::READ_ON;
    }
    if (strcmp(line, "undo") == 0 || strcmp(line, "redo") == 0) {
        bool done = line[0] == 'u' ? undoPath.Undo(board, out) : undoPath.Redo(board, out);
        if (!done) return Command::READ_ON;
        DrawBoard(board);
        // A refused edit recorded in the history has no side to move of its
        // own, so two plies back need not be the same side to move.
        return ReplaceGame(board, white, source, dest);
    }
    if (strcmp(line, "combat") == 0) {
        Combat(board);
        return Command::READ_ON;
    }
    long seconds = 0;
    bool whole = false;
    if ((rest = AfterWord(line, "time"))) {
        if (!ReadNumberArgument(rest, seconds, whole)) {
            PrintUsage(out, "time");
            return Command::READ_ON;
        }
        // "time 1e9", "time 5x" and "time 3.5" are refused as a limit of 0
        // is, never taken for the number they begin with.
        SetComputerTimeLimits(whole ? seconds : 0);
        return Command::READ_ON;
    }
    if ((rest = AfterWord(line, "level"))) {
        long elo = 0;
        if (!ReadNumberArgument(rest, elo, whole) || !whole) {
            PrintUsage(out, "level");
            return Command::READ_ON;
        }
        SetComputerLevels(elo);
        return Command::READ_ON;
    }
    if ((rest = AfterWord(line, "edit"))) {
        if (ReadEditArgument(rest, word, sizeof word) == 3)
            return EditSquare(board, word, source, dest);
        PrintUsage(out, "edit");
        return Command::READ_ON;
    }
    if (strcmp(line, "color") == 0) {
        boardStyle = boardStyle == BOARD_STYLE_LETTERS ? BOARD_STYLE_PICTURES : BOARD_STYLE_LETTERS;
        DrawBoard(board);
        return Command::READ_ON;
    }
    if ((rest = AfterWord(line, "fen"))) {
        if (*SkipBlanks(rest) == 0) {
            PrintUsage(out, "fen");
            return Command::READ_ON;
        }
        return SetUpFen(board, SkipBlanks(rest), source, dest);
    }
    return Command::NONE;
}

// "load" of a PGN file: the game asked for (the first unless a number
// follows the name) becomes the game, or the game stays as it was.
ChessUI_stdio::Command ChessUI_stdio::LoadPgn(ChessBoard& board, const char* name,
                                              const char* after, int& source, int& dest) {
    const bool white = board.WhiteToMove();
    long number = 1;
    bool whole = true;
    if (*SkipBlanks(after) != 0 &&
        (!ReadNumberArgument(after, number, whole) || !whole || number < 1 || number > INT32_MAX)) {
        fprintf(out, "!!! The game's number in a PGN file is a whole number from 1\n");
        PrintUsage(out, "load");
        return Command::READ_ON;
    }
    std::string why;
    switch (LoadPgnGame(board, name, int(number), why)) {
        case PgnLoad::CANNOT_OPEN:
            fprintf(err, "Error opening file '%s' for read!\a\n", name);
            return Command::READ_ON;
        case PgnLoad::REFUSED:
            fprintf(out, "!!! PGN file '%s' not loaded, the game is as it was: %s\n", name,
                    why.c_str());
            return Command::READ_ON;
        case PgnLoad::LOADED:
            break;
    }
    undoPath.Clear();
    fprintf(out, "Successfully loaded game %ld of PGN file '%s'\n", number, name);
    DrawBoard(board);
    return ReplaceGame(board, white, source, dest);
}

// "fen": a new game from the position, held as edits the way a game file
// holds a set-up position.
ChessUI_stdio::Command ChessUI_stdio::SetUpFen(ChessBoard& board, const char* fen, int& source,
                                               int& dest) {
    const bool white = board.WhiteToMove();
    FenResult setup = SetUpFenAsEdits(board, fen);
    if (!setup.ok) {
        fprintf(out, "!!! %s; the game is as it was\n", setup.message);
        return Command::READ_ON;
    }
    undoPath.Clear();
    fprintf(out, "Position set up from FEN\n");
    DrawBoard(board);
    return ReplaceGame(board, white, source, dest);
}

// After the position was replaced: when another side is now to move, the game
// loop must ask that side's player, so the answer is a pseudo-move.
ChessUI_stdio::Command ChessUI_stdio::ReplaceGame(ChessBoard& board, bool wasWhiteToMove,
                                                  int& source, int& dest) {
    if (board.WhiteToMove() == wasWhiteToMove) return Command::READ_ON;
    source = dest = 0;
    return Command::ANSWER;
}

ChessUI_stdio::Command ChessUI_stdio::EditSquare(ChessBoard& board, const char* text, int& source,
                                                 int& dest) {
    if (!IsFile(text[1]) || !IsRank(text[2])) {
        fprintf(out, "Invalid coordinates in edit command\n");
        return Command::READ_ON;
    }
    PieceWord contents = PieceWordFromSymbol(text[0]);
    if (contents == OFF_BOARD) {
        fprintf(out, "Invalid square contents in edit command\n");
        return Command::READ_ON;
    }
    int file = text[1] - 'a';
    int rank = text[2] - '1';
    board.SetSquareAt(contents, file, rank);
    // Recorded even when the board refused the change (a pawn on the last
    // rank, a king overwritten), so replaying the history refuses it again.
    Move record = MakeMove(OffsetOf(file, rank), EDIT_RECORD + PieceCodeFromWord(contents), 0);
    board.RecordMove(record);
    source = record.source;
    dest = record.dest;
    return Command::ANSWER;
}

// "pgn": the game so far as PGN, written whole or not at all. The GameFile
// tag names the auto-save file, which holds the same game, so the text is
// the one zarvell-tool pgn writes from that file on the same day.
void ChessUI_stdio::WritePgn(const ChessBoard& board, const char* name) {
    PgnTags tags;
    tags.date = PgnDate(time(nullptr));
    if (autoSaveName) tags.gameFile = autoSaveName;
    // Only the plies the history stored, as a save writes them.
    std::string pgn, error;
    if (!WritePgnGame(board.gameHistory, StoredPlies(board), tags, pgn, error)) {
        fprintf(err, "Cannot write this game as PGN: %s\a\n", error.c_str());
        return;
    }
    if (!WriteFileAtomically(name, pgn.data(), pgn.size())) {
        fprintf(err, "Error writing PGN file '%s': %s\a\n", name, strerror(errno));
        return;
    }
    fprintf(out, "Game written as PGN to file '%s'\n", name);
}

void ChessUI_stdio::Combat(ChessBoard& board) {
    rotateBoard = beepOnPrompt = showScores = true;
    boardStyle = BOARD_STYLE_PICTURES;
    if (whitePlayerType == PLAYER_HUMAN && whitePlayer)
        static_cast<HumanChessPlayer*>(whitePlayer)->autoSingleMove = true;
    if (blackPlayerType == PLAYER_HUMAN && blackPlayer)
        static_cast<HumanChessPlayer*>(blackPlayer)->autoSingleMove = true;
    DrawBoard(board);
    fprintf(out, "READY FOR COMBAT!\n");
}
