// The text game log: every move shown at the console, in notation, one full
// move per line ("   1. e2-e4               e7-e5"). The log is started afresh
// in every run; its move numbers go on across undo, new games and loads.
#pragma once

#include <cstdio>

constexpr const char* GAME_LOG_NAME = "gamelog.txt";

// Removes the log of an earlier run.
void DeleteGameLog();

// Appends one move. A White move opens a line with the move number, a Black
// move ends it. When the log cannot be opened or written (a full disk) a
// warning goes to err and the game goes on.
void AppendToGameLog(const char* notation, bool whiteMoved, FILE* err = stderr);
