#include "game/chessgame.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/learnhook.h"
#include "ui/gameload.h"

namespace {
// The result of a game the side to move stopped: a resignation (or a reason
// this program does not know) wins it for the opponent, a claim for the side
// that made it, and quitting leaves the game unfinished.
int ResultOfGivingUp(bool whiteStopped, int reason) {
    const int own = whiteStopped ? RESULT_WHITE_WON : RESULT_BLACK_WON;
    const int opponent = whiteStopped ? RESULT_BLACK_WON : RESULT_WHITE_WON;
    switch (reason) {
        case GIVE_UP_QUITS:
            return RESULT_NONE;
        case GIVE_UP_CLAIMS_WIN:
            return own;
        default:
            return opponent;
    }
}
}  // namespace

ChessGame::ChessGame(ChessBoard& gameBoard, ChessUI& gameUI) : board(gameBoard), ui(&gameUI) {
    whitePlayer = gameUI.CreatePlayer(SIDE_WHITE);
    blackPlayer = gameUI.CreatePlayer(SIDE_BLACK);
}

ChessGame::ChessGame(ChessBoard& gameBoard, ChessUI& gameUI, ChessPlayer* white, ChessPlayer* black)
    : board(gameBoard), whitePlayer(white), blackPlayer(black), ui(&gameUI) {}

ChessGame::~ChessGame() {
    free(autoSaveName);
    delete whitePlayer;
    delete blackPlayer;
}

bool ChessGame::SetAutoSave(const char* name) {
    free(autoSaveName);
    autoSaveName = nullptr;
    if (!name) return true;
    size_t length = strlen(name) + 1;
    autoSaveName = static_cast<char*>(malloc(length));
    if (!autoSaveName) return false;
    memcpy(autoSaveName, name, length);
    return true;
}

void ChessGame::EndGame(ChessPlayer* toMove, int result) {
    toMove->InformGameOver(board);
    ui->ReportEndOfGame(result);
    LearnGameResult(board, result);
}

void ChessGame::AutoSave() {
    if (!autoSaveName) return;
    if (SaveGame(board, autoSaveName)) {
        autoSaveFailing = false;
        return;
    }
    // Said once, not before every move; the file keeps the game as it was
    // last saved, and a later success and failure are told again.
    if (!autoSaveFailing)
        fprintf(stderr,
                "*** Warning:  Cannot auto-save the game to file '%s' (%s); the file keeps "
                "the game as last saved.\n",
                autoSaveName, strerror(errno));
    autoSaveFailing = true;
}

void ChessGame::Play() {
    if (!whitePlayer || !blackPlayer) {
        ui->ReportWarning("Chess player(s) not initialized!");
        return;
    }
    Move answer;  // destination 0: no move yet
    for (;;) {
        ui->DrawBoard(board);
        AutoSave();

        bool white = board.WhiteToMove();
        ChessPlayer* mover = white ? whitePlayer : blackPlayer;
        ChessPlayer* opponent = white ? blackPlayer : whitePlayer;
        MoveList legal;
        if (board.GenMoves(legal, nullptr) == 0) {
            bool inCheck = white ? board.WhiteInCheck() : board.BlackInCheck();
            EndGame(mover, !inCheck ? RESULT_NONE : white ? RESULT_BLACK_WON : RESULT_WHITE_WON);
            return;
        }
        // Only after a real move: a game file that already ends in a drawn
        // position is played on until the next move.
        if (!IsPseudoMove(answer) && board.IsDefiniteDraw(*drawScratch)) {
            EndGame(mover, RESULT_NONE);
            return;
        }
        int thinkTime = 0;
        if (!mover->GetMove(board, answer, thinkTime)) {
            const int reason = mover->QueryResignReason();
            opponent->InformResignation();
            ui->ReportResignation(white ? SIDE_WHITE : SIDE_BLACK, reason);
            LearnGameResult(board, ResultOfGivingUp(white, reason));
            return;
        }
        if (IsPseudoMove(answer)) continue;
        ui->DisplayMove(board, answer, thinkTime);
        UnmoveInfo info;
        board.MakeMoveForSide(answer, info, true, true);
    }
}
