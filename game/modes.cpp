/*
 * Prints the banner and runs one interactive game. The saved position is loaded into the board
 * before ChessGame takes it by reference, and one file name serves loading, the interface and
 * auto-save alike.
 */
#include "game/modes.h"

#include "game/chessgame.h"
#include "search/transtable.h"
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
    TranspositionTable table;
    ChessUI_stdio ui;
    ui.SetComputerTable(table);
    ui.modernSearch = command.modernSearch;
    // Deleted before the load below, so a fresh start does not pick up the previous game.
    if (command.deleteGameFile) remove(command.gameFile);
    bool whole = true;
    bool autoSave = true;
    if (LoadGame(board, command.gameFile, &whole)) {
        // Kept before the first auto-save replaces it; a file that cannot
        // be kept is not replaced at all.
        if (!whole && !KeepDamagedGame(command.gameFile, stderr)) {
            autoSave = false;
            fprintf(stderr,
                    "*** Warning:  This game is not auto-saved, so that '%s' stays as it is.\n",
                    command.gameFile);
        }
        printf("Continuing game in file '%s'\n", command.gameFile);
    } else {
        printf("Will auto-save new game to '%s'\n", command.gameFile);
    }
    // Set before the game is built, since its constructor already asks this interface for the
    // players.
    ui.autoSaveName = autoSave ? command.gameFile : nullptr;
    ChessGame game(board, ui);
    // Null switches auto-save off; a name that cannot be stored ends the run before any move is
    // played.
    if (!game.SetAutoSave(autoSave ? command.gameFile : nullptr)) {
        fprintf(stderr, "Error:  Auto-save '%s' option has failed (out of memory?)\a\n",
                command.gameFile);
        return 1;
    }
    game.Play();
    return 0;
}
