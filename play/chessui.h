// The two open families of the program: players, which supply the moves of
// one side, and user interfaces, through which all input and output goes.
#pragma once

#include <cstdint>

#include "board/board.h"

class ChessUI;
struct BestPath;  // a line the search found (search/bestpath.h)

constexpr int SIDE_WHITE = 1;
constexpr int SIDE_BLACK = 2;
constexpr int RESULT_NONE = 0;
constexpr int RESULT_WHITE_WON = 1;
constexpr int RESULT_BLACK_WON = 2;

// Why a player gave up, as QueryResignReason answers it; the game driver
// turns it into the game's result.
constexpr int GIVE_UP_RESIGNS = 0;     // the opponent wins
constexpr int GIVE_UP_CLAIMS_WIN = 1;  // the side that stopped claims the win
constexpr int GIVE_UP_QUITS = 2;       // the game stops unfinished: no result

constexpr int PLAYER_HUMAN = 1;
constexpr int PLAYER_COMPUTER = 2;

// What a player's GetMove may answer besides a legal move: destination byte 0
// (the game was replaced) or an edit record. A command has already changed
// the board, and there is nothing to make.
inline bool IsPseudoMove(const Move& move) { return move.dest == 0 || move.IsEditRecord(); }

class ChessPlayer {
public:
    explicit ChessPlayer(ChessUI& ui) : userInterface(&ui) {}
    virtual ~ChessPlayer() {}
    // Fills move and thinkTime (hundredths of a second); false means the
    // player gives up (resigns, claims the win or quits).
    virtual bool GetMove(ChessBoard& board, Move& move, int& thinkTime) = 0;
    virtual void InformResignation() {}
    virtual void InformGameOver(const ChessBoard&) {}
    // After GetMove answered false: how the player gave up (GIVE_UP_...).
    virtual int QueryResignReason() { return GIVE_UP_RESIGNS; }

protected:
    ChessUI* userInterface;
};

class ChessUI {
public:
    virtual ~ChessUI() {}
    virtual ChessPlayer* CreatePlayer(int side) = 0;
    virtual void ReportEndOfGame(int result) = 0;
    virtual void ReportResignation(int side, int reason) = 0;
    virtual bool ReadMove(ChessBoard& board, int& source, int& dest) = 0;
    // After ReadMove answered false: how the user gave up (GIVE_UP_...).
    virtual int GiveUpReason() const { return GIVE_UP_RESIGNS; }
    virtual int AskPawnPromote(int square, int side) = 0;
    virtual void ComputerIsThinking(bool) {}
    virtual void ReportChosenMove(const ChessBoard& board, Move move) = 0;
    virtual void DisplayMove(ChessBoard& board, Move move, int thinkTime) = 0;
    virtual void ShowMessage(const char*) {}
    // Something went wrong that the program survives (a player's record
    // overflowed, a game started without players); the console prints the
    // text as it is, without a line end.
    virtual void ReportWarning(const char*) {}
    virtual void ReportComputerStats(int /*thinkTime*/, uint32_t /*visited*/,
                                     uint32_t /*evaluated*/, uint32_t /*generated*/, int /*depth*/,
                                     const uint32_t* /*visitedPerPly*/,
                                     const uint32_t* /*generatedPerPly*/) {}
    virtual void DrawBoard(const ChessBoard& board) = 0;
    virtual void NotifyUser(const char* text) = 0;
    virtual void DisplayBestMoveSoFar(const ChessBoard&, Move, int /*depth*/) {}
    virtual void DisplayCurrentMove(const ChessBoard&, Move, int /*depth*/) {}
    virtual void DisplayBestPath(const ChessBoard&, const BestPath&) {}
    virtual void ReportMateIn(int) {}
    virtual void TraceSearchMove(int /*ply*/, const ChessBoard&, Move) {}
    virtual void TraceSearchScore(int /*ply*/, const ChessBoard&, Score) {}
    // The search's time is up, but its best score has fallen from previous
    // (the last finished iteration) to current, so the iteration at depth
    // goes on to its end without a clock.
    virtual void ReportOvertime(int /*depth*/, Score /*previous*/, Score /*current*/) {}
};
