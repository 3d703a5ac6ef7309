// PGN tokens, byte by byte.
#include "ui/pgnlexer.h"

#include <cstdarg>
#include <cstring>

namespace {

// Blanks, and the end-of-file byte old DOS files carry after the last game.
bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0x1A;
}

bool IsAlnum(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Characters that continue a symbol: moves ("exd8=Q+", "O-O-O", "e4!?"),
// results ("1/2-1/2") and tag names.
bool IsSymbolChar(int c) {
    // strchr also finds the terminator, so a zero byte has to be ruled out first. EOF is in
    // neither set and ends a symbol.
    return IsAlnum(c) || (c != 0 && std::strchr("_+#=:-/!?", c) != nullptr);
}

}  // namespace

int PgnLexer::Get() {
    int c;
    // The empty mark is -2 because EOF is commonly -1 and must itself be able to be handed back.
    if (pending != -2) {
        c = pending;
        pending = -2;
    } else {
        c = std::fgetc(file);
    }
    if (c == '\n') ++line;
    return c;
}

void PgnLexer::Unget(int c) {
    // There is room for one byte, so a Get must come between two Ungets. The line count is taken
    // back because Get will count the newline again.
    pending = c;
    if (c == '\n') --line;
}

PgnToken PgnLexer::Bad(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(problem, sizeof problem, format, args);
    va_end(args);
    // Stored in last like any other token, so a BAD that is pushed back comes again with its
    // message intact.
    return last = PgnToken::BAD;
}

PgnToken PgnLexer::Next() {
    // Text, problem and tokenLine have not been touched since, so Text() and Line() still belong
    // to this token.
    if (pushedBack) {
        pushedBack = false;
        return last;
    }
    text[0] = 0;
    for (;;) {
        // Saved before Get, since lineStart is then set for the byte that follows. A '%' further
        // along a line is no escape.
        const bool columnZero = lineStart;
        int c = Get();
        lineStart = c == '\n';
        if (!started) {
            started = true;
            // A byte-order mark some editors put before UTF-8 text.
            if (c == 0xEF) {
                int c2 = Get(), c3 = Get();
                if (c2 == 0xBB && c3 == 0xBF) continue;
                tokenLine = line;
                return Bad("byte 0xEF at the start is not PGN");
            }
        }
        tokenLine = line;
        if (c == EOF) return last = PgnToken::END;
        if (IsSpace(c)) continue;
        if ((c == '%' && columnZero) || c == ';') {
            // An escape line, or a comment to the end of the line.
            while (c != EOF && c != '\n') c = Get();
            // The loop has consumed the newline itself, so the next byte is in the first column.
            lineStart = true;
            continue;
        }
        // Brace comments do not nest: the first '}' ends one, whatever was opened inside.
        // tokenLine still holds the opening line for the message.
        if (c == '{') {
            while (c != EOF && c != '}') c = Get();
            lineStart = false;
            if (c == EOF) return Bad("the comment opened on line %ld is not closed", tokenLine);
            continue;
        }
        switch (c) {
            case '[':
                return last = PgnToken::TAG_OPEN;
            case ']':
                return last = PgnToken::TAG_CLOSE;
            case '(':
                return last = PgnToken::VARIATION_OPEN;
            case ')':
                return last = PgnToken::VARIATION_CLOSE;
            case '.':
                return last = PgnToken::PERIOD;
            case '*':
                return last = PgnToken::STAR;
            case '"':
                return ReadString();
            default:
                break;
        }
        if (c == '$') {
            int n = 0;
            // Digits past the limit are read but dropped, and the byte that ended the number goes
            // back to start the next token.
            for (c = Get(); c >= '0' && c <= '9'; c = Get())
                if (n < PGN_MAX_TOKEN) text[n++] = char(c);
            text[n] = 0;
            Unget(c);
            if (n == 0) return Bad("'$' without a number");
            return last = PgnToken::NAG;
        }
        // Marks such as '-' or '=' may continue a symbol but not begin one. "1.e4" comes out as
        // "1", a period and "e4".
        if (IsAlnum(c) || c == '!' || c == '?') return ReadSymbol(c);
        if (c > ' ' && c < 127) return Bad("unexpected character '%c'", c);
        return Bad("unexpected byte 0x%02X", unsigned(c));
    }
}

PgnToken PgnLexer::ReadString() {
    int n = 0;
    for (;;) {
        int c = Get();
        if (c == EOF || c == '\n') {
            text[n] = 0;
            // The newline is already consumed, so a '%' right after it must still count as first
            // in its line.
            if (c == '\n') lineStart = true;
            return Bad("the string opened on line %ld is not closed on its line", tokenLine);
        }
        if (c == '"') break;
        if (c == '\\') {
            int next = Get();
            if (next == '"' || next == '\\') {
                c = next;
            } else {
                // Not an escape PGN knows: keep the backslash, read the byte again.
                Unget(next);
            }
        }
        if (n < PGN_MAX_TOKEN) text[n++] = char(c);
    }
    text[n] = 0;
    return last = PgnToken::STRING;
}

// An overlong word is read to its end before it is refused, so the next token does not start in
// its middle. Strings, by contrast, are cut silently.
PgnToken PgnLexer::ReadSymbol(int first) {
    int n = 0;
    bool tooLong = false;
    int c = first;
    while (IsSymbolChar(c)) {
        if (n < PGN_MAX_TOKEN)
            text[n++] = char(c);
        else
            tooLong = true;
        c = Get();
    }
    Unget(c);
    text[n] = 0;
    if (tooLong) return Bad("a word of more than %d characters", PGN_MAX_TOKEN);
    return last = PgnToken::SYMBOL;
}
