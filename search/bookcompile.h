// Building the opening library from its readable source, and checking a
// library tree: its shape, and that every line is legal chess.
//
// The source is plain text. Each line holds moves in coordinate notation
// (e2e4, castling as the king's step e1g1, a promotion as the pawn's step to
// the last rank, always to a queen); a move followed by '?' is one the
// library knows but never plays. '#' starts a comment. A line that starts at
// the left margin begins at the initial position; an indented line goes on
// from the end of the nearest line above it that is indented less. Lines
// that share their first moves share them in the tree, so the same move in
// the same position is one tree edge, and must carry the same mark
// everywhere. Children keep the order in which they first appear.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "search/book.h"

struct BookCompileError {
    int line = 0;  // 1-based line of the source, 0 when no line is to blame
    std::string message;
};

// Source text to library words; false with the offending line otherwise.
bool CompileOpeningBook(const std::string& text, std::vector<int32_t>& words,
                        BookCompileError& error);

struct BookShape {
    bool wellFormed = false;  // sizes, counts and move words agree and fill the array
    int nodes = 0;            // the root included
    int moves = 0;
    int avoided = 0;      // moves carrying BOOK_AVOID
    int longestLine = 0;  // in plies
};

BookShape MeasureOpeningBook(const OpeningBook& book);

// Replays every line from the initial position and tests each move against
// the legal moves there. True when all are legal; otherwise false with the
// first bad line (in coordinate notation) in `badLine`.
bool CheckOpeningBookLines(const OpeningBook& book, std::string& badLine);

// The words as C++ source defining OpeningBookData.
std::string OpeningBookSourceText(const std::vector<int32_t>& words, const char* origin);

// The move word in the source's notation, "e2e4" or "f7f6?".
std::string BookWordText(int32_t word);
