// The one way out for conditions the program cannot recover from.
#pragma once

// Prints "Fatal chess error: <text>" on standard error and exits with status 1.
[[noreturn]] void FatalChessError(const char* text);
