// printf into a string, for the messages several layers build from numbers
// and names (a refused record, a damaged link). A text is cut at 511 bytes.
#pragma once

#include <string>

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
