// The console's player questions, and everything the console does to
// computer players.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <new>

#include "board/fatal.h"
#include "search/computer.h"
#include "search/transtable.h"
#include "ui/human.h"
#include "ui/uistdio.h"

namespace {

constexpr int LINE_SIZE = 80;  // an answer of up to 79 characters
constexpr double DEFAULT_THINK_SECONDS = 10.0;
constexpr double MIN_THINK_SECONDS = 0.1;
constexpr double MAX_THINK_SECONDS = MAX_TIME_LIMIT_SECONDS;
constexpr int DEFAULT_FIXED_DEPTH = 3;
// A fixed depth is kept within the iterations a timed search may start.
constexpr int MAX_FIXED_DEPTH = 99;

const char* CREATE_FAILED = "Failure to create a ChessPlayer object!";

ComputerChessPlayer* AsComputer(ChessPlayer* player) {
    return static_cast<ComputerChessPlayer*>(player);
}

}  // namespace

ChessPlayer* ChessUI_stdio::CreatePlayer(int side) {
    if (side != SIDE_WHITE && side != SIDE_BLACK)
        FatalChessError("Invalid call to ChessUI_stdio::CreatePlayer()");
    fprintf(out, "Should %s be played by Human or Computer (h,c)? ",
            side == SIDE_WHITE ? "White" : "Black");
    fflush(out);
    char line[LINE_SIZE];
    int answer = 0;
    for (;;) {
        if (!ReadLine(line, sizeof line)) FatalChessError(CREATE_FAILED);
        answer = tolower((unsigned char)line[0]);
        if (answer == 'h' || answer == 'c') break;
        fprintf(out, "\n??? Please enter 'h' or 'c': ");
        fflush(out);
    }
    int& playerType = side == SIDE_WHITE ? whitePlayerType : blackPlayerType;
    ChessPlayer* player;
    if (answer == 'h') {
        playerType = PLAYER_HUMAN;
        player = new (std::nothrow) HumanChessPlayer(*this);
    } else {
        playerType = PLAYER_COMPUTER;
        player = CreateComputerPlayer();
    }
    if (!player) FatalChessError(CREATE_FAILED);
    if (++playersCreated == 2 && whitePlayerType != PLAYER_HUMAN && blackPlayerType != PLAYER_HUMAN)
        showScores = true;
    (side == SIDE_WHITE ? whitePlayer : blackPlayer) = player;
    return player;
}

// A computer player with the think time or the search depth it is asked for:
// "p" and a number searches to that depth, otherwise the answer is seconds
// per move (10 when missing or below 0.1).
ChessPlayer* ChessUI_stdio::CreateComputerPlayer() {
    if (!computerTable) return nullptr;
    // A new player starts from an empty table, which the two players of a
    // game then share.
    computerTable->Clear();
    ComputerChessPlayer* computer = new (std::nothrow) ComputerChessPlayer(*this, *computerTable);
    if (!computer) return nullptr;
    fprintf(out, "Enter think time in seconds [10]: ");
    fflush(out);
    char line[LINE_SIZE];
    ReadLine(line, sizeof line);
    if (line[0] == 'p') {
        char* end = nullptr;
        long depth = strtol(line + 1, &end, 10);
        if (end == line + 1) depth = DEFAULT_FIXED_DEPTH;
        if (depth < 1) depth = 1;
        if (depth > MAX_FIXED_DEPTH) depth = MAX_FIXED_DEPTH;
        computer->SetMaxDepth(int(depth));
        computer->SetSearchBias(1);
    } else {
        char* end = nullptr;
        double seconds = strtod(line, &end);
        if (end == line || !std::isfinite(seconds) || seconds < MIN_THINK_SECONDS)
            seconds = DEFAULT_THINK_SECONDS;
        if (seconds > MAX_THINK_SECONDS) seconds = MAX_THINK_SECONDS;
        computer->SetTimeLimit(int(seconds * 100));
        computer->SetSearchBias(1);
        computer->SetExtendedSearch(true);
    }
    return computer;
}

void ChessUI_stdio::SetComputerTimeLimits(long seconds) {
    if (seconds <= 0 || seconds > MAX_TIME_LIMIT_SECONDS) {
        fprintf(out, "!!! Ignoring invalid time limit\n");
        return;
    }
    if (whitePlayerType == PLAYER_COMPUTER && whitePlayer) {
        AsComputer(whitePlayer)->SetTimeLimit(int(seconds * 100));
        fprintf(out, "Set White's search time limit to %ld seconds\n", seconds);
    }
    if (blackPlayerType == PLAYER_COMPUTER && blackPlayer) {
        AsComputer(blackPlayer)->SetTimeLimit(int(seconds * 100));
        fprintf(out, "Set Black's search time limit to %ld seconds\n", seconds);
    }
}
