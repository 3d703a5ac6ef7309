// The program clock: hundredths of a second since the program started, from
// a monotonic clock, so short time limits are measured exactly.
#pragma once

int ElapsedHundredths();
