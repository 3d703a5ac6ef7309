// The tokens of a PGN file, read byte by byte so that no line is ever too
// long and no byte can upset the reader. Comments ({...} and ; to the end of
// the line) and escape lines (% in the first column) are skipped here;
// everything else is handed to the game reader as a token.
#pragma once

#include <cstdio>

enum class PgnToken {
    END,              // end of the file
    TAG_OPEN,         // [
    TAG_CLOSE,        // ]
    STRING,           // "..." with the escapes \\ and \" resolved
    SYMBOL,           // a move, a move number, a result, a tag name
    NAG,              // $n
    PERIOD,           // .
    STAR,             // * (the unknown result)
    VARIATION_OPEN,   // (
    VARIATION_CLOSE,  // )
    BAD,              // something no PGN file holds; Problem() says what
};

constexpr int PGN_MAX_TOKEN = 255;

class PgnLexer {
public:
    explicit PgnLexer(FILE* source) : file(source) {}

    PgnToken Next();
    // Hands the token just read back, so that the next Next() returns it again.
    void PushBack() { pushedBack = true; }

    // The text of the last STRING, SYMBOL or NAG (strings longer than
    // PGN_MAX_TOKEN are cut there).
    const char* Text() const { return text; }
    const char* Problem() const { return problem; }
    // Line on which the last token started.
    long Line() const { return tokenLine; }

private:
    int Get();
    void Unget(int c);
    PgnToken Bad(const char* format, ...) __attribute__((format(printf, 2, 3)));
    PgnToken ReadString();
    PgnToken ReadSymbol(int first);

    FILE* file;
    int pending = -2;  // a byte handed back, or -2 for none
    long line = 1;
    bool lineStart = true;
    bool started = false;
    long tokenLine = 1;
    bool pushedBack = false;
    PgnToken last = PgnToken::END;
    char text[PGN_MAX_TOKEN + 1] = {};
    char problem[128] = {};
};
