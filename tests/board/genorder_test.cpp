// The order of a generated list when some candidates are illegal: the
// candidates come in the fixed board-walk order, and each illegal one's slot
// is taken by whatever was last in the list at that moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "board_testutil.h"

using namespace boardtest;

namespace {

// The legality pass applied by hand to a written-out candidate order.
std::vector<std::string> AfterLegalityPass(std::vector<std::string> list,
                                           const std::set<std::string>& legal) {
    size_t i = 0;
    while (i < list.size()) {
        if (legal.count(list[i])) {
            ++i;
            continue;
        }
        list[i] = list.back();
        list.pop_back();
    }
    return list;
}

}  // namespace

TEST(GenerationOrder, IllegalSlotsAreTakenByTheLastCandidate) {
    struct Case {
        const char* fen;
        const char* candidates;  // the pseudo-legal order
    };
    // A knight pinned to its king by a rook, so all its jumps are illegal,
    // between the king's moves and a free rook's; then the colour mirror.
    const Case CASES[] = {
        {"4r2k/R7/8/8/8/8/4N3/4K3 w - - 0 1",
         "e1f2 e1d2 e1f1 e1d1 "                      // king: +13 +11 +1 -1
         "e2f4 e2d4 e2g3 e2g1 e2c3 e2c1 "            // knight: +25 +23 +14 -10 +10 -14
         "a7a8 a7b7 a7c7 a7d7 a7e7 a7f7 a7g7 a7h7 "  // rook: +12, +1
         "a7a6 a7a5 a7a4 a7a3 a7a2 a7a1"},           // -12
        {"4k3/4n3/8/8/8/8/r7/4R2K b - - 0 1",
         "e8f8 e8d8 e8f7 e8d7 "                       // king: +1 -1 -11 -13
         "e7f5 e7d5 e7g8 e7g6 e7c8 e7c6 "             // knight: -23 -25 +14 -10 +10 -14
         "a2a3 a2a4 a2a5 a2a6 a2a7 a2a8 "             // rook: +12
         "a2b2 a2c2 a2d2 a2e2 a2f2 a2g2 a2h2 a2a1"},  // +1, -12
    };
    for (const Case& c : CASES) {
        ChessBoard b;
        SetFen(b, c.fen);
        const std::set<std::string> legal = MoveSet(b);
        const std::vector<std::string> candidates = Words(c.candidates);
        // Every legal move is among the written candidates.
        for (const std::string& m : legal)
            EXPECT_NE(std::find(candidates.begin(), candidates.end(), m), candidates.end())
                << c.fen << " " << m;
        const std::vector<std::string> expected = AfterLegalityPass(candidates, legal);
        MoveList list;
        const int n = b.GenMoves(list, nullptr);
        std::vector<std::string> got;
        for (int i = 0; i < n; ++i) got.push_back(Uci(list.m[i], b.WhiteToMove()));
        EXPECT_EQ(got, expected) << c.fen;
        EXPECT_LT(int(legal.size()), int(candidates.size())) << c.fen << ": some are illegal";
    }
}
