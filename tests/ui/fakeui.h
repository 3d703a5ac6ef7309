// A user interface that answers the promotion question with a fixed piece and
// counts the questions; everything else does nothing.
#pragma once

#include "play/silentui.h"

class FakeUI : public SilentUI {
public:
    int AskPawnPromote(int square, int side) override {
        ++promotionQuestions;
        lastSquare = square;
        lastSide = side;
        return promotionAnswer;
    }

    int promotionAnswer = PROMOTE_QUEEN;
    int promotionQuestions = 0;
    int lastSquare = 0;
    int lastSide = 0;
};

// A board set up from FEN; the test fails when the FEN is refused.
inline ChessBoard BoardFromFen(const char* fen) {
    ChessBoard board;
    FenResult result = board.SetupFromFen(fen);
    EXPECT_TRUE(result.ok) << fen << ": " << result.message;
    return board;
}
