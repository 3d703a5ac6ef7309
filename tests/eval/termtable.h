// A table of single-piece terms: the term of the piece on a square, checked
// for the White piece of the position and for the Black piece on the mirrored
// square of the colour-flipped position, which must score the same.
#pragma once

#include <gtest/gtest.h>

#include "eval/evalreport.h"
#include "evalfixture.h"

struct TermCase {
    const char* what;
    const char* fen;
    const char* square;
    int expected;
};

template <size_t N>
void ExpectPieceTerms(const TermCase (&cases)[N]) {
    for (const TermCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " | " + c.fen + " | " + c.square);
        auto board = BoardFromFen(c.fen);
        const int square = Sq(c.square);
        ASSERT_TRUE(board->board[square] & WHITE_MASK) << "no White piece there";
        Score white = 0;
        ASSERT_TRUE(PieceTermAt(*board, square, white));
        EXPECT_EQ(white, c.expected) << "White";

        auto flipped = BoardFromFen(FlipFen(c.fen));
        Score black = 0;
        ASSERT_TRUE(PieceTermAt(*flipped, MirrorSquare(square), black));
        EXPECT_EQ(black, c.expected) << "Black, in the flipped position";
    }
}
