/*
 * Formats into a stack buffer; vsnprintf ends even a cut text with a 0.
 */
#include "board/textformat.h"

#include <cstdarg>
#include <cstdio>

std::string FormatText(const char* format, ...) {
    char text[512];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}
