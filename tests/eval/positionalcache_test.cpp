// The searcher's table of positional scores: an entry answers only for the
// very position it was made from, and the evaluation with the table gives
// what it gives without it.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "eval/evaluate.h"
#include "eval/positionalcache.h"
#include "tests/eval/evalfixture.h"

namespace {

struct Variant {
    const char* what;
    const char* fen;
    bool held;  // whether the entry made from the base position answers for it
    // The base position's castling flags given to the variant, where its FEN
    // cannot keep them (the king has left e8).
    bool baseFlags = false;
};

// Every variant has the same occupied squares as the base position, so only
// what stands on them, the castling flags and the side to move can tell.
const char* const BASE = "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQk - 0 1";
const Variant VARIANTS[] = {
    {"the same position", BASE, true},
    {"the same position with another move clock",
     "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQk - 7 30", true},
    {"Black to move", "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R b KQk - 0 1",
     false},
    {"White's h-rook has moved",
     "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w Qk - 0 1", false},
    {"Black's king has moved",
     "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQ - 0 1", false},
    {"a knight and a bishop change places",
     "r1bqk2r/pppp1ppp/2b2n2/2n1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQk - 0 1", false},
    {"a knight of the other colour",
     "r1bqk2r/pppp1ppp/2N2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQk - 0 1", false},
    {"a rook where the queen was",
     "r1brk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQk - 0 1", false},
    {"a pawn where a knight was",
     "r1bqk2r/pppp1ppp/2n2p2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQk - 0 1", false},
    {"king and queen change places",
     "r1bkq2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQ - 0 1", false, true},
};

}  // namespace

TEST(PositionalCache, AnEntryAnswersOnlyForItsOwnPosition) {
    auto base = BoardFromFen(BASE);
    PositionalCacheLease cache = LeasePositionalCache();
    PositionalCache::Entry& entry = cache->Slot(*base);
    PositionalCache::Store(entry, *base, PositionalEval(*base));
    for (const Variant& v : VARIANTS) {
        SCOPED_TRACE(v.what);
        auto other = BoardFromFen(v.fen);
        if (v.baseFlags) other->flags = base->flags;
        ASSERT_EQ(other->occupied[0] | other->occupied[1], base->occupied[0] | base->occupied[1]);
        EXPECT_EQ(PositionalCache::Holds(entry, *other), v.held);
        if (v.held) {
            EXPECT_EQ(entry.score, PositionalEval(*other));
        }
    }
}

TEST(PositionalCache, AnEmptyEntryAnswersForNoPosition) {
    PositionalCache::Entry empty{};
    // Even the position whose every set is empty: no pieces, no flags.
    ChessBoard bare;
    bare.ClearAllButKings();
    for (uint64_t& set : bare.occupied) set = 0;
    for (uint64_t& set : bare.kinds) set = 0;
    bare.flags = 0;
    bare.whiteToMove = false;
    EXPECT_FALSE(PositionalCache::Holds(empty, bare));
    bare.whiteToMove = true;
    EXPECT_FALSE(PositionalCache::Holds(empty, bare));
}

// Positions of random games, met in play and again as the game is taken back,
// evaluated by one counter (whose table fills and answers) and checked against
// the same evaluation with the position's entry emptied first, with every
// window kind: full, and the lazy cut on either side.
TEST(PositionalCache, EvaluationIsTheSameWithTheTableAsWithout) {
    std::mt19937 rng(77);
    EvalCounter counter;
    int answered = 0, evaluated = 0;
    for (int game = 0; game < 6; ++game) {
        ChessBoard board;
        std::vector<Move> moves;
        std::vector<UnmoveInfo> infos(120);
        auto check = [&](ChessBoard& b) {
            for (Score window : {Score(0), Score(-3000), Score(3000)}) {
                const Score alpha = Score(window - 200), beta = Score(window + 200);
                PositionalCache::Entry& slot = counter.Positional().Slot(b);
                if (PositionalCache::Holds(slot, b)) ++answered;
                const Score cached = b.WhiteToMove()
                                         ? EvaluateWhiteToMove(counter, b, 3, alpha, beta)
                                         : EvaluateBlackToMove(counter, b, 3, alpha, beta);
                slot.side = 0;  // emptied
                const Score fresh = b.WhiteToMove()
                                        ? EvaluateWhiteToMove(counter, b, 3, alpha, beta)
                                        : EvaluateBlackToMove(counter, b, 3, alpha, beta);
                ASSERT_EQ(cached, fresh) << FenOf(b);
                ++evaluated;
            }
        };
        for (int ply = 0; ply < 120; ++ply) {
            check(board);
            MoveList list;
            const int n = board.GenMoves(list, nullptr);
            if (n == 0) break;
            Move m = list.m[rng() % n];
            board.MakeMoveForSide(m, infos[moves.size()], true, true);
            moves.push_back(m);
        }
        while (!moves.empty()) {
            board.UnmakeMoveForSide(moves.back(), infos[moves.size() - 1]);
            moves.pop_back();
            check(board);
        }
    }
    EXPECT_GT(evaluated, 1000);
    EXPECT_GT(answered, evaluated / 6);  // the way back meets every position again
}

// A table given back keeps its entries for the next searcher; tables held at
// the same time are never the same one.
TEST(PositionalCache, TablesGivenBackAreKeptAndNeverShared) {
    auto board = BoardFromFen(BASE);
    PositionalCache* first = nullptr;
    {
        PositionalCacheLease a = LeasePositionalCache();
        PositionalCacheLease b = LeasePositionalCache();
        EXPECT_NE(a.get(), b.get());
        PositionalCache::Store(a->Slot(*board), *board, PositionalEval(*board));
        first = a.get();
        b.reset();
    }
    // a was given back last, so it is the first one leased again.
    PositionalCacheLease again = LeasePositionalCache();
    EXPECT_EQ(again.get(), first);
    EXPECT_TRUE(PositionalCache::Holds(again->Slot(*board), *board));
}
