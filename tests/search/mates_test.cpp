// Mates found by the search at a fixed depth, with the mating move checked
// by a brute-force solver and the announcement of the mate. Each position is
// also played from its colour-mirrored twin, so Black's mates are covered.
#include <gtest/gtest.h>

#include <cstdlib>

#include "computer/modern/ucimodern.h"
#include "tests/search/fixture.h"

namespace {

bool ForcesMate(ChessBoard& board, int moves);

// The side to move (the defender) is mated now, or every reply allows mate
// within the given number of moves.
bool AllRepliesLose(ChessBoard& board, int moves) {
    MoveList replies;
    board.GenMoves(replies, nullptr);
    if (replies.count == 0)
        return board.WhiteToMove() ? board.WhiteInCheck() : board.BlackInCheck();
    if (moves == 0) return false;
    for (int i = 0; i < replies.count; ++i) {
        Move m = replies.m[i];
        UnmoveInfo info;
        board.MakeMoveForSide(m, info, true, true);
        const bool lost = ForcesMate(board, moves);
        board.UnmakeMoveForSide(m, info);
        if (!lost) return false;
    }
    return true;
}

// The side to move can force mate within the given number of its moves.
bool ForcesMate(ChessBoard& board, int moves) {
    MoveList list;
    board.GenMoves(list, nullptr);
    for (int i = 0; i < list.count; ++i) {
        Move m = list.m[i];
        UnmoveInfo info;
        board.MakeMoveForSide(m, info, true, true);
        const bool mates = AllRepliesLose(board, moves - 1);
        board.UnmakeMoveForSide(m, info);
        if (mates) return true;
    }
    return false;
}

struct MateCase {
    const char* fen;
    int moves;  // mate in this many moves of the side to move
};

const MateCase MATES[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 1},  // back rank
    {"6rk/6pp/8/6N1/8/8/8/6QK w - - 0 1", 1},     // smothered
    {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 2},       // the rook ladder
    {"k7/8/3K4/8/8/8/8/7R w - - 0 1", 2},        {"k7/p7/8/8/8/8/8/RR4K1 w - - 0 1", 2},
    {"1k6/8/3K4/8/8/8/8/7R w - - 0 1", 3},       {"6k1/5p1p/6p1/8/8/8/5PPP/2Q1R1K1 w - - 0 1", 3},
    {"6k1/6pp/8/8/8/8/1Q6/1R4K1 w - - 0 1", 3},
};

TEST(Mates, FoundAtFixedDepthAndAnnounced) {
    for (const MateCase& c : MATES) {
        for (const std::string& fen : {std::string(c.fen), MirrorFen(c.fen)}) {
            SCOPED_TRACE(fen);
            auto board = BoardFromFen(fen.c_str());
            ASSERT_TRUE(ForcesMate(*board, c.moves));
            ASSERT_FALSE(c.moves > 1 && ForcesMate(*board, c.moves - 1)) << "no shorter mate";

            PlayerFixture f;
            f.computer->SetUseOpeningBook(false);
            f.searcher->SetMaxDepth(4);
            const bool white = board->WhiteToMove();
            Move move;
            int time;
            f.computer->GetMove(*board, move, time);

            const int plies = 2 * c.moves - 1;
            EXPECT_EQ(move.score, white ? 30000 - 10 * plies : -(30000 - 10 * plies));
            UnmoveInfo info;
            Move played = move;
            board->MakeMoveForSide(played, info, true, true);
            EXPECT_TRUE(AllRepliesLose(*board, c.moves - 1))
                << UciName(move, white) << " does not force the mate";
            board->UnmakeMoveForSide(played, info);

            // "Mate in n" counts our moves after this one.
            if (c.moves == 1) {
                EXPECT_TRUE(f.ui.mateIn.empty());
            } else {
                ASSERT_EQ(f.ui.mateIn.size(), 1u);
                EXPECT_EQ(f.ui.mateIn[0], c.moves - 1);
            }
        }
    }
}

// The modern search finds the same mates, announced in moves ("mate n"),
// with a mating move, for both colours.
TEST(Mates, ModernSearchFindsEveryMate) {
    for (const MateCase& c : MATES) {
        for (const std::string& fen : {std::string(c.fen), MirrorFen(c.fen)}) {
            SCOPED_TRACE(fen);
            auto board = BoardFromFen(fen.c_str());
            modern::ModernUciSearcher searcher(1);
            UciSearchLimits limits;
            limits.depth = 4 * c.moves + 2;  // reductions may hide a mate from a shallow search
            UciIteration last;
            auto keep = [](void* context, const UciIteration& it) {
                *static_cast<UciIteration*>(context) = it;
            };
            const bool white = board->WhiteToMove();
            Move move = searcher.Search(*board, limits, keep, &last);
            EXPECT_EQ(last.mateIn, c.moves);
            EXPECT_EQ(std::string(last.pv).rfind(UciName(move, white), 0), 0u) << last.pv;
            UnmoveInfo info;
            board->MakeMoveForSide(move, info, true, true);
            EXPECT_TRUE(AllRepliesLose(*board, c.moves - 1))
                << UciName(move, white) << " does not force the mate";
            board->UnmakeMoveForSide(move, info);
        }
    }
}

}  // namespace
