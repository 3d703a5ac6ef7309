// The running number of self-play games, kept in a small text file.
#pragma once

constexpr const char* GAME_NUMBER_FILE = "zarvell.id";

// The number the file begins with (1 when it is missing or does not begin
// with a number); the file is then rewritten with the next number. When it
// cannot be written, a message says so and the number is still returned.
unsigned long TakeGameNumber(const char* path = GAME_NUMBER_FILE);
