// The printed breakdown of an evaluation: its parts add up to what the
// evaluators return, and the text shows them.
#include "eval/evalreport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "eval/kingsafety.h"
#include "evalfixture.h"

using namespace classic;

namespace {

// PrintEvalBreakdown writes to a FILE*, so the text goes through a temporary file and is read
// back. EXPECT is used because gtest's ASSERT macros need a function returning void; the explicit
// return then keeps a null stream from being used.
std::string Printed(ChessBoard& board) {
    std::FILE* out = std::tmpfile();
    EXPECT_NE(out, nullptr);
    if (!out) return "";
    PrintEvalBreakdown(out, board);
    std::string text;
    // Moves from the end of the written text to its start; C also requires a repositioning or a
    // flush between writing and reading one stream.
    std::rewind(out);
    // c is an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(out)) != EOF;) text += char(c);
    std::fclose(out);
    return text;
}

}  // namespace

TEST(EvalBreakdown, PartsAddUpToTheEvaluation) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9",
        "r3k2r/pp1q1ppp/2n1b3/3pP3/3P4/2N2N2/PP3PPP/R2QK2R b KQkq - 0 12",
        "4k3/8/4r3/8/8/8/3P1P2/4K3 w - - 0 1",  // White in check
        "7k/8/7B/4r3/7p/8/5NK1/8 w - - 8 91",
        "4k3/8/8/8/8/8/8/3QK3 w - - 0 1",
        "7k/6pp/8/8/8/8/QQQQQQQQ/KQQQQQQQ w - - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        auto board = BoardFromFen(fen);
        const EvalBreakdown e = BreakDownEvaluation(*board);
        // Mate, stalemate and rule draws get a fixed total, so the sums below hold only for
        // undecided positions.
        ASSERT_FALSE(e.noLegalMove || e.definiteDraw);
        EXPECT_EQ(e.total, EvaluateSideToMove(*board));
        EXPECT_EQ(e.positional, PositionalEval(*board));
        // Black's terms are stored from Black's own side and subtracted here, while pawnAdvantage
        // and bishopPair already carry White's sign. The int sum is cast back to Score before
        // comparing.
        EXPECT_EQ(e.positional,
                  Score(e.whiteKingSafety - e.blackKingSafety + e.whitePawns - e.blackPawns +
                        e.whitePieces - e.blackPieces + e.pawnAdvantage + e.bishopPair));
        EXPECT_EQ(e.total, Score(e.material + e.kingSquare + e.positional + e.sideToMove));
        // The flag is only reported: even for a bare king against a queen, total must equal the
        // ordinary sum checked above.
        EXPECT_EQ(e.endgameApplies, UseEndgameEval(*board));
    }
}

TEST(EvalBreakdown, DecidedPositionsSaySo) {
    auto mate = BoardFromFen("3R2k1/5ppp/8/8/8/8/8/K7 b - - 0 1");
    EvalBreakdown e = BreakDownEvaluation(*mate);
    EXPECT_TRUE(e.noLegalMove);
    EXPECT_TRUE(e.inCheck);
    // Scores are from White's point of view, so a mated Black gives a positive total.
    EXPECT_EQ(e.total, 30000);
    EXPECT_NE(Printed(*mate).find("Black is checkmated"), std::string::npos);

    // The queen on b6 covers a7, b7 and b8 but not a8, so Black has no move and is not in check.
    auto stalemate = BoardFromFen("k7/8/1Q6/8/8/8/8/K7 b - - 0 1");
    e = BreakDownEvaluation(*stalemate);
    EXPECT_TRUE(e.noLegalMove);
    EXPECT_FALSE(e.inCheck);
    EXPECT_EQ(e.total, 0);
    // The choice of evaluator follows the material alone, so it still says yes when no move is
    // left.
    EXPECT_TRUE(e.endgameApplies);
    EXPECT_NE(Printed(*stalemate).find("Black is stalemated"), std::string::npos);

    auto drawn = BoardFromFen("k7/8/8/8/8/8/8/KN6 w - - 0 1");
    e = BreakDownEvaluation(*drawn);
    EXPECT_TRUE(e.definiteDraw);
    EXPECT_EQ(e.total, 0);
    EXPECT_NE(Printed(*drawn).find("drawn by rule"), std::string::npos);
}

TEST(EvalBreakdown, PrintsEveryPartAndLeavesTheBoardAlone) {
    auto board = BoardFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const std::string before = FenOf(*board);
    // The FEN does not contain the hash, so the hash is compared separately.
    const uint32_t hash = board->hashCode;
    const std::string text = Printed(*board);
    EXPECT_EQ(FenOf(*board), before);
    EXPECT_EQ(board->hashCode, hash);

    // The values of the initial position, each from what the terms read.
    auto printed = [](const char* format, int value) {
        char line[100];
        std::snprintf(line, sizeof line, format, value);
        return std::string(line);
    };
    // The initial position is symmetrical, so both sides' king safety cancels to the +0 expected
    // below, while the two separate values are still printed. The queen on d8 likewise reads
    // White's d1 entry, and its term is shown without a change of sign.
    const int safety = EvalKingSafety<true>(*board);
    const std::string lines[] = {
        printed("score                %+6d", EvaluateSideToMove(*board)),
        "material balance         +0",
        printed("king square          %+6d   (White king e1, home table)",
                TableAt(KING_HOME_TABLE, "e1")),
        printed("king safety            +0   (White %+d, Black ", safety) +
            printed("%+d)", EvalKingSafety<false>(*board)),
        "pawns",
        "pieces",
        "pawn advantage",
        "bishop pair",
        printed("side to move, check  %+6d", SIDE_TO_MOVE),
        printed("Ra1 %+d", ROOK_SHUT_IN),
        printed("Bc1 %+d", TableAt(BISHOP_TABLE, "c1") + BISHOP_BLOCKED),
        printed("qd8 %+d", TableAt(QUEEN_TABLE, "d1")),
        "endgame evaluator does not apply",
    };
    // Each text is searched for on its own, so the order of the lines is not checked.
    for (const std::string& line : lines)
        EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\n" << text;

    auto endgame = BoardFromFen("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    const std::string mating = Printed(*endgame);
    // This wording is not contained in "endgame evaluator does not apply", so the search tells the
    // two outcomes apart.
    EXPECT_NE(mating.find("endgame evaluator applies"), std::string::npos) << mating;
    EXPECT_NE(mating.find(printed("%+d", EvaluateSideToMove(*endgame))), std::string::npos)
        << mating;
}

TEST(PieceTermAt, OnlyPawnsAndPiecesHaveTerms) {
    auto board = BoardFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // 99 is a marker: it must survive the four refused calls, which shows that term is written
    // only on success.
    Score term = 99;
    EXPECT_FALSE(PieceTermAt(*board, Sq("e1"), term));  // king
    EXPECT_FALSE(PieceTermAt(*board, Sq("e4"), term));  // empty
    EXPECT_FALSE(PieceTermAt(*board, 0, term));         // border
    // An offset this large has to be refused before it is used to index the board.
    EXPECT_FALSE(PieceTermAt(*board, 500, term));       // not a square at all
    EXPECT_EQ(term, 99);
    EXPECT_TRUE(PieceTermAt(*board, Sq("d1"), term));
    EXPECT_EQ(term, -2);
}
