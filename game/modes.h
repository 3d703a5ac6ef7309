// The three ways the console program runs. Each builds its one board and one
// console interface, runs, tears them down and gives the exit status.
#pragma once

#include <cstdio>

#include "game/cmdline.h"

// The banner, in its five pieces: title, " (Win32 text version)", the end of
// the title line, the author line and the web-address line with an empty line.
void PrintBanner(FILE* out = stdout);

// Interactive play with auto-save to the game file (game/modes.cpp).
int RunInteractive(const CommandLine& command);
// The computer against itself (game/computermodes.cpp).
int RunSelfPlay(const CommandLine& command);
// Absorbing game files into the learning tree and training it by searching
// the positions it holds (game/computermodes.cpp).
int RunTraining(const CommandLine& command);
