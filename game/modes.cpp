#include "game/modes.h"

#include "game/chessgame.h"
#include "ui/gameload.h"
#include "ui/uistdio.h"

void PrintBanner(FILE* out) {
    fprintf(out, "\nZarvell - a chess program that learns from experience, version 1.0");
    fprintf(out, " (Win32 text version)");
    fprintf(out, "\n");
    fprintf(out, "Written by the Zarvell developers\n");
    fprintf(out, "https://zarvell.example.org/\n\n");
}

int RunInteractive(const CommandLine& command) {
    ChessBoard board;
    ChessUI_stdio ui;
    if (command.deleteGameFile) remove(command.gameFile);
    if (LoadGame(board, command.gameFile))
        printf("Continuing game in file '%s'\n", command.gameFile);
    else
        printf("Will auto-save new game to '%s'\n", command.gameFile);
    ChessGame game(board, ui);
    if (!game.SetAutoSave(command.gameFile)) {
        fprintf(stderr, "Error:  Auto-save '%s' option has failed (out of memory?)\a\n",
                command.gameFile);
        return 1;
    }
    game.Play();
    return 0;
}
