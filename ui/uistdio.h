// The console user interface: diagrams and messages on standard output, the
// move prompt with its commands and the player questions on standard input.
//
// The streams are parameters so that the same console can be driven from
// files; the program itself uses stdin, stdout and stderr.
#pragma once

#include <cstdio>

#include "play/chessui.h"
#include "ui/undopath.h"

class TranspositionTable;

constexpr int BOARD_STYLE_LETTERS = 0;
constexpr int BOARD_STYLE_PICTURES = 1;

class ChessUI_stdio : public ChessUI {
public:
    // Deletes the game log of an earlier run.
    explicit ChessUI_stdio(FILE* in = stdin, FILE* out = stdout, FILE* err = stderr);
    ~ChessUI_stdio() override;
    ChessUI_stdio(const ChessUI_stdio&) = delete;
    ChessUI_stdio& operator=(const ChessUI_stdio&) = delete;

    // The table the computer players it creates search in (the owner's,
    // outliving them); emptied each time one is created. Without one, a
    // computer player cannot be created.
    void SetComputerTable(TranspositionTable& table) { computerTable = &table; }
    ChessPlayer* CreatePlayer(int side) override;  // ui/createplayer.cpp
    void ReportEndOfGame(int result) override;
    void ReportResignation(int, int) override {}
    bool ReadMove(ChessBoard& board, int& source, int& dest) override;  // ui/command.cpp
    // "quit" and the end of input stop the game unfinished; "resign" and
    // "iwin" end it with a result.
    int GiveUpReason() const override { return giveUpReason; }
    int AskPawnPromote(int square, int side) override;
    void ReportChosenMove(const ChessBoard&, Move) override {}
    void DisplayMove(ChessBoard& board, Move move, int thinkTime) override;
    void ShowMessage(const char* text) override;
    void ReportWarning(const char* text) override { fputs(text, out); }
    void ReportComputerStats(int thinkTime, uint32_t visited, uint32_t evaluated,
                             uint32_t generated, int depth, const uint32_t* visitedPerPly,
                             const uint32_t* generatedPerPly) override;
    void DrawBoard(const ChessBoard& board) override;  // ui/diagram.cpp
    void NotifyUser(const char* text) override;
    void DisplayBestMoveSoFar(const ChessBoard& board, Move move, int depth) override;
    void DisplayCurrentMove(const ChessBoard& board, Move move, int depth) override;
    void DisplayBestPath(const ChessBoard& board, const BestPath& path) override;
    void ReportMateIn(int moves) override;
    void ReportOvertime(int depth, Score previous, Score current) override;

    int whitePlayerType = 0;
    int blackPlayerType = 0;
    bool showScores = false;
    // The computer players made at the questions use the modern search
    // (the command line's -m); an answer starting with m asks for it too.
    bool modernSearch = false;
    bool rotateBoard = false;
    bool beepOnPrompt = false;
    int playersCreated = 0;
    ChessPlayer* whitePlayer = nullptr;  // not owned
    ChessPlayer* blackPlayer = nullptr;  // not owned
    int boardStyle = BOARD_STYLE_LETTERS;
    // The game's auto-save file, named in the PGN the "pgn" command writes;
    // not owned, null when there is none.
    const char* autoSaveName = nullptr;

private:
    // One line of at most size - 1 characters; the rest of a longer line is
    // read and discarded, and *tooLong, when given, tells that there was
    // one. False at the end of input.
    bool ReadLine(char* buffer, int size, bool* tooLong = nullptr);
    // The next line at the move prompt: a line longer than the prompt takes
    // is answered "??? " and the prompt again, and nothing of it runs.
    bool ReadPromptLine(char* line, int size, const char* prompt);

    // The commands of the move prompt (ui/command.cpp).
    // What a line did: nothing (not a command), a command done with the
    // prompt to come back, a move or pseudo-move to hand back, or the end of
    // the game as the user asked for it.
    enum class Command { NONE, READ_ON, ANSWER, QUIT, RESIGN, CLAIM_WIN };
    Command RunCommand(ChessBoard& board, const char* line, int& source, int& dest);
    Command EditSquare(ChessBoard& board, const char* text, int& source, int& dest);
    Command ReplaceGame(ChessBoard& board, bool wasWhiteToMove, int& source, int& dest);
    Command LoadPgn(ChessBoard& board, const char* name, const char* after, int& source, int& dest);
    Command SetUpFen(ChessBoard& board, const char* fen, int& source, int& dest);
    void Combat(ChessBoard& board);
    void WritePgn(const ChessBoard& board, const char* name);
    // "time": the time limit of each computer player, or the refusal of a
    // time no computer player takes (ui/createplayer.cpp).
    void SetComputerTimeLimits(long seconds);
    // "level": each computer player as a weaker player of about that rating
    // (0: full strength), or the refusal of a level there is none of.
    void SetComputerLevels(long elo);

    void DrawLetters(const ChessBoard& board, bool whiteAtBottom);
    void DrawPictures(const ChessBoard& board, bool whiteAtBottom);

    // The computer branch of CreatePlayer (ui/createplayer.cpp).
    ChessPlayer* CreateComputerPlayer();

    FILE* in;
    FILE* out;
    FILE* err;
    // The promotion piece of the move just read in standard notation, which
    // the promotion question then answers without asking; 0 when none.
    int typedPromotion = 0;
    int giveUpReason = GIVE_UP_QUITS;
    TranspositionTable* computerTable = nullptr;
    MoveUndoPath undoPath;  // the moves shown so far, for "undo" and "redo"
};
