// The console's player questions, and everything the console does to
// computer players.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "board/fatal.h"
#include "computer/computer.h"
#include "search/modern/strength.h"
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

const char* SkipBlanks(const char* p) {
    while (isspace((unsigned char)*p)) ++p;
    return p;
}

// The whole text, blanks aside, as a number of digits (saturated when too
// large); false for any other text.
bool ReadWholeInteger(const char* text, long& number) {
    const char* p = SkipBlanks(text);
    if (!isdigit((unsigned char)*p)) return false;
    char* end = nullptr;
    number = strtol(p, &end, 10);
    return *SkipBlanks(end) == 0;
}

// The whole text, blanks aside, as a plain decimal number ("2.5", "10",
// ".5"); false for any other text (signs, exponents, "nan").
bool ReadWholeDecimal(const char* text, double& number) {
    const char* p = SkipBlanks(text);
    const char* q = p;
    int digits = 0;
    while (isdigit((unsigned char)*q)) ++q, ++digits;
    if (*q == '.')
        for (++q; isdigit((unsigned char)*q); ++q) ++digits;
    if (digits == 0 || *SkipBlanks(q) != 0) return false;
    number = strtod(p, nullptr);
    return true;
}

// The modern search's own table for each computer player that uses it.
constexpr int MODERN_TABLE_MEGABYTES = 16;

bool IsLevel(long elo) {
    return elo >= modern::STRENGTH_MIN_ELO && elo <= modern::STRENGTH_MAX_ELO;
}

// The think-time answer, read whole: nothing gives the default time, "p"
// and a depth (3 without one) a search of that depth, a plain number of
// seconds in range a timed search; any of these after an "m" the same with
// the modern search; "level" and a rating a weaker player thinking at most
// the default time. False for every other text.
bool ReadThinkTime(const char* answer, bool& modern, bool& fixedDepth, long& depth, double& seconds,
                   long& level) {
    level = 0;
    if (strncmp(SkipBlanks(answer), "level", 5) == 0) {
        modern = fixedDepth = false;
        seconds = DEFAULT_THINK_SECONDS;
        return ReadWholeInteger(SkipBlanks(answer) + 5, level) && IsLevel(level);
    }
    modern = answer[0] == 'm';
    if (modern) answer = SkipBlanks(answer + 1);
    fixedDepth = answer[0] == 'p';
    if (fixedDepth) {
        depth = DEFAULT_FIXED_DEPTH;
        return *SkipBlanks(answer + 1) == 0 ||
               (ReadWholeInteger(answer + 1, depth) && depth >= 1 && depth <= MAX_FIXED_DEPTH);
    }
    seconds = DEFAULT_THINK_SECONDS;
    return *SkipBlanks(answer) == 0 ||
           (ReadWholeDecimal(answer, seconds) && seconds >= MIN_THINK_SECONDS &&
            seconds <= MAX_THINK_SECONDS);
}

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
// per move (10 when missing); any other answer is refused and asked again.
ChessPlayer* ChessUI_stdio::CreateComputerPlayer() {
    if (!computerTable) return nullptr;
    // A new player starts from an empty table, which the two players of a
    // game then share.
    computerTable->Clear();
    ComputerChessPlayer* computer = new (std::nothrow) ComputerChessPlayer(*this, *computerTable);
    if (!computer) return nullptr;
    // Asked again until the answer is one the program can take whole; the
    // end of input leaves an empty answer, the default.
    char line[LINE_SIZE];
    bool modern = false;
    bool fixedDepth = false;
    long depth = 0;
    double seconds = 0;
    long level = 0;
    for (;;) {
        fprintf(out, "Enter think time in seconds [10]: ");
        fflush(out);
        ReadLine(line, sizeof line);
        if (ReadThinkTime(line, modern, fixedDepth, depth, seconds, level)) break;
        fprintf(out, "!!! Ignoring invalid think time\n");
    }
    if (modern || modernSearch) computer->UseModernSearch(MODERN_TABLE_MEGABYTES);
    if (level > 0) computer->SetLevel(int(level));
    if (fixedDepth) {
        computer->SetMaxDepth(int(depth));
        computer->SetSearchBias(1);
    } else {
        computer->SetTimeLimit(int(seconds * 100));
        computer->SetSearchBias(1);
        computer->SetExtendedSearch(true);
    }
    return computer;
}

void ChessUI_stdio::SetComputerLevels(long elo) {
    if (elo != 0 && !IsLevel(elo)) {
        fprintf(out, "!!! Ignoring invalid level: %d to %d, or 0 for full strength\n",
                modern::STRENGTH_MIN_ELO, modern::STRENGTH_MAX_ELO);
        return;
    }
    const struct {
        int type;
        ChessPlayer* player;
        const char* name;
    } sides[] = {{whitePlayerType, whitePlayer, "White"}, {blackPlayerType, blackPlayer, "Black"}};
    for (const auto& side : sides) {
        if (side.type != PLAYER_COMPUTER || !side.player) continue;
        AsComputer(side.player)->SetLevel(int(elo));
        if (elo > 0)
            fprintf(out, "Set %s's level to %ld\n", side.name, elo);
        else
            fprintf(out, "%s plays at full strength\n", side.name);
    }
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
