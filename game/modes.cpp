#include "game/modes.h"

#include <cerrno>
#include <cstring>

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

namespace {

// Keeps the bytes of a game file that did not load whole before the first
// auto-save replaces it. False when no copy could be made: the file is then
// not to be replaced at all.
bool KeepDamagedFile(const char* name) {
    char kept[4096];
    if (KeepDamagedGameFile(name, kept, sizeof kept)) {
        fprintf(stderr,
                "*** Warning:  Game file '%s' did not load whole; its original bytes are kept "
                "in '%s'.\n",
                name, kept);
        return true;
    }
    fprintf(stderr,
            "*** Warning:  Game file '%s' did not load whole and no copy of it can be made "
            "(%s); this game is not auto-saved, so that the file stays as it is.\n",
            name, strerror(errno));
    return false;
}

}  // namespace

int RunInteractive(const CommandLine& command) {
    ChessBoard board;
    TranspositionTable table;
    ChessUI_stdio ui;
    ui.SetComputerTable(table);
    if (command.deleteGameFile) remove(command.gameFile);
    bool whole = true;
    bool autoSave = true;
    if (LoadGame(board, command.gameFile, &whole)) {
        if (!whole) autoSave = KeepDamagedFile(command.gameFile);
        printf("Continuing game in file '%s'\n", command.gameFile);
    } else {
        printf("Will auto-save new game to '%s'\n", command.gameFile);
    }
    ui.autoSaveName = autoSave ? command.gameFile : nullptr;
    ChessGame game(board, ui);
    if (!game.SetAutoSave(autoSave ? command.gameFile : nullptr)) {
        fprintf(stderr, "Error:  Auto-save '%s' option has failed (out of memory?)\a\n",
                command.gameFile);
        return 1;
    }
    game.Play();
    return 0;
}
