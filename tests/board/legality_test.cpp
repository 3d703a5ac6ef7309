// The legality pass decides legality and check marks without playing the
// candidates. These tests hold it to the plain way of deciding both: play
// every candidate with the make's own check tests, drop it when the mover's
// king is attacked (the last candidate taking its slot), keep the check mark
// the make gave it. Same list, same order, same marks, for both colours and
// both kinds of generation, in played games and in edited positions where
// the side not to move may be in check and the kings may touch.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board_testutil.h"

using namespace boardtest;

namespace {

// More starts besides the shared ones: a middle game with both sides
// castled, and en passant that would uncover a rook on the rank.
const char* const MORE_STARTS[] = {
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/8/8/KPp4r/8/8/8/6k1 w - c6 0 1",
    "6K1/8/8/8/kPp4R/8/8/8 b - b3 0 1",
};

struct Tally {
    int positions = 0, inCheck = 0, dropped = 0, marked = 0;
};

// The plain pass: a trial make of every candidate.
template <bool White>
std::vector<Move> ByTrialMakes(ChessBoard& b, MoveList list) {
    const uint16_t ownCheck = White ? FLAG_WHITE_IN_CHECK : FLAG_BLACK_IN_CHECK;
    int i = 0;
    while (i < list.count) {
        Move& entry = list.m[i];
        UnmoveInfo info;
        b.MakeMoveOf<White>(entry, info, true, true);
        const bool legal = !(b.flags & ownCheck);
        b.UnmakeMoveOf<White>(entry, info);
        if (!legal) {
            --list.count;
            if (i < list.count) list.m[i] = list.m[list.count];
        } else {
            entry.score = 0;
            ++i;
        }
    }
    return std::vector<Move>(list.m, list.m + list.count);
}

template <bool White, GenKind Kind>
void ExpectSameAsTrialMakes(ChessBoard& b, const std::string& where, Tally& tally) {
    MoveList candidates;
    b.GenCandidates<White, Kind>(candidates);
    const ChessBoard before = b;
    const std::vector<Move> expected = ByTrialMakes<White>(b, candidates);

    MoveList list;
    const int n = Kind == GenKind::ALL ? b.GenMovesOf<White>(list, nullptr)
                                       : b.GenCapturesOf<White>(list, nullptr);
    ASSERT_EQ(n, int(expected.size())) << where;
    for (int i = 0; i < n; ++i) {
        const Move got = list.m[i];
        EXPECT_TRUE(got.source == expected[i].source && got.dest == expected[i].dest &&
                    got.score == expected[i].score)
            << where << " slot " << i << ": " << Uci(got, White) << (got.GivesCheck() ? "+" : "")
            << " against " << Uci(expected[i], White) << (expected[i].GivesCheck() ? "+" : "");
        if (got.GivesCheck()) ++tally.marked;
    }
    ExpectSameState(b, before, where);
    if (Kind == GenKind::ALL) {
        EXPECT_EQ(White ? b.WhiteCanMove() : b.BlackCanMove(), n > 0) << where;
        EXPECT_EQ(b.CountLegalMoves<White>(), n) << where;
        ExpectSameState(b, before, where + " (can-move test)");
        ++tally.positions;
        if (b.flags & (White ? FLAG_WHITE_IN_CHECK : FLAG_BLACK_IN_CHECK)) ++tally.inCheck;
        if (n < candidates.count) ++tally.dropped;
    }
}

void ExpectBothKinds(ChessBoard& b, bool white, const std::string& where, Tally& tally) {
    // The colour not to move is given the turn for the test: an unmake hands
    // the turn to the side that moved.
    const bool toMove = b.whiteToMove;
    b.whiteToMove = white;
    if (white) {
        ExpectSameAsTrialMakes<true, GenKind::ALL>(b, where, tally);
        ExpectSameAsTrialMakes<true, GenKind::CAPTURES>(b, where + " captures", tally);
    } else {
        ExpectSameAsTrialMakes<false, GenKind::ALL>(b, where, tally);
        ExpectSameAsTrialMakes<false, GenKind::CAPTURES>(b, where + " captures", tally);
    }
    b.whiteToMove = toMove;
}

bool BothKingsStand(const ChessBoard& b) {
    return b.board[b.whiteKingOffset] == W_KING && b.board[b.blackKingOffset] == B_KING;
}

}  // namespace

TEST(LegalityPass, SameListsAsTrialMakesInPlayedGames) {
    std::mt19937 rng(2024);
    const int games = Sanitized() ? 1 : 6;
    const int plies = Sanitized() ? 30 : 120;
    Tally tally;
    std::vector<const char*> starts(std::begin(GAME_STARTS), std::end(GAME_STARTS));
    starts.insert(starts.end(), std::begin(MORE_STARTS), std::end(MORE_STARTS));
    for (const char* start : starts) {
        for (int g = 0; g < games; ++g) {
            ChessBoard b;
            SetFen(b, start);
            for (int ply = 0; ply < plies; ++ply) {
                ExpectBothKinds(b, b.WhiteToMove(), Fen(b), tally);
                if (HasFailure()) return;
                if (!PlayRandomMove(b, rng)) break;
            }
        }
    }
    // The games reached the cases the pass must get right.
    EXPECT_GT(tally.inCheck, 10);
    EXPECT_GT(tally.dropped, 10);
    EXPECT_GT(tally.marked, 10);
}

TEST(LegalityPass, SameListsAsTrialMakesInEditedPositions) {
    std::mt19937 rng(99);
    const int positions = Sanitized() ? 100 : 1500;
    Tally tally;
    int notToMoveInCheck = 0;
    for (int p = 0; p < positions; ++p) {
        ChessBoard b;
        RandomEdit(b, rng);
        if (HasFailure()) return;
        if (b.BlackInCheck()) ++notToMoveInCheck;
        const std::string where = "edited " + std::to_string(p) + " " + Fen(b);
        // Both colours move from the same position: the one not to move
        // plays as if it were its turn.
        ExpectBothKinds(b, true, where + " white", tally);
        ExpectBothKinds(b, false, where + " black", tally);
        if (HasFailure()) return;
        // Play on while both kings stand: with the side not to move in check,
        // the first move may take a king, and nothing is defined after that.
        for (int ply = 0; ply < 4 && !HasFailure() && BothKingsStand(b); ++ply) {
            PlayRandomMove(b, rng);
            if (!BothKingsStand(b)) break;
            ExpectBothKinds(b, b.WhiteToMove(), where + " ply " + std::to_string(ply), tally);
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(notToMoveInCheck, 0);
    EXPECT_GT(tally.inCheck, 10);
    EXPECT_GT(tally.dropped, 10);
    EXPECT_GT(tally.marked, 10);
}

// Hand-made positions for each way a candidate can be illegal or checking
// without a trial make noticing anything unusual.
TEST(LegalityPass, NamedCases) {
    struct Case {
        const char* fen;
        const char* legal;  // the legal moves with their check marks ("+")
    };
    const Case CASES[] = {
        // A pinned bishop may move only along the pin, here onto the pinner.
        {"4k3/8/8/8/8/2b5/3B4/4K3 w - - 0 1", "e1d1 e1f1 e1e2 e1f2 d2c3"},
        // Double check: only the king moves.
        {"4k3/8/8/8/1b6/3n4/8/R3K3 w - - 0 1", "e1d1 e1e2 e1f1"},
        // A single check from a rook: block it or step aside.
        {"4r1k1/8/8/8/8/8/3B4/R3K3 w - - 0 1", "e1d1 e1f1 e1f2 d2e3"},
        // En passant that uncovers a rook on the rank is illegal.
        // (b4 is guarded by the pawn that just arrived.)
        {"8/8/8/KPp4r/8/8/8/6k1 w - c6 0 1", "a5a4 a5a6 a5b6 b5b6"},
        // A discovered check by moving the king off the rook's file.
        {"4k3/8/8/8/8/8/4K3/4R3 w - - 0 1",
         "e2d1+ e2f1+ e2d2+ e2f2+ e2d3+ e2f3+ e2e3 e1a1 e1b1 e1c1 e1d1 e1f1 e1g1 e1h1"},
    };
    for (const Case& c : CASES) {
        ChessBoard b;
        SetFen(b, c.fen);
        MoveList list;
        const int n = b.GenMoves(list, nullptr);
        std::set<std::string> got;
        for (int i = 0; i < n; ++i)
            got.insert(Uci(list.m[i], b.WhiteToMove()) + (list.m[i].GivesCheck() ? "+" : ""));
        const std::vector<std::string> words = Words(c.legal);
        EXPECT_EQ(got, std::set<std::string>(words.begin(), words.end())) << c.fen;
    }
}

namespace {

bool KingAttacked(const ChessBoard& b, bool whiteKing) {
    const int k = whiteKing ? b.whiteKingOffset : b.blackKingOffset;
    return ReferenceAttacked(b, FileOf(k), RankOf(k), !whiteKing);
}

// The legal moves with their check marks by the rules alone: every candidate
// is played without the make's own check tests, and the independent attack
// test decides whether the mover's king is attacked and whether the enemy
// king is. Castling also needs the king out of check and the square it
// crosses free of attack.
template <bool White, GenKind Kind>
std::set<std::string> ByTheRules(ChessBoard& b) {
    MoveList candidates;
    b.GenCandidates<White, Kind>(candidates);
    std::set<std::string> out;
    for (int i = 0; i < candidates.count; ++i) {
        Move m = candidates.m[i];
        if (m.IsCastle()) {
            const int k = m.From();
            const int crossed = m.Landing(White) > k ? k + 1 : k - 1;
            if (KingAttacked(b, White) ||
                ReferenceAttacked(b, FileOf(crossed), RankOf(crossed), !White))
                continue;
        }
        UnmoveInfo info;
        b.MakeMoveOf<White>(m, info, false, false);
        const bool legal = !KingAttacked(b, White);
        const bool check = KingAttacked(b, !White);
        b.UnmakeMoveOf<White>(m, info);
        if (legal) out.insert(Uci(m, White) + (check ? "+" : ""));
    }
    return out;
}

template <bool White, GenKind Kind>
void ExpectTheRules(ChessBoard& b, const std::string& where) {
    const std::set<std::string> expected = ByTheRules<White, Kind>(b);
    MoveList list;
    const int n = Kind == GenKind::ALL ? b.GenMovesOf<White>(list, nullptr)
                                       : b.GenCapturesOf<White>(list, nullptr);
    std::set<std::string> got;
    for (int i = 0; i < n; ++i)
        got.insert(Uci(list.m[i], White) + (list.m[i].GivesCheck() ? "+" : ""));
    EXPECT_EQ(got, expected) << where << (Kind == GenKind::ALL ? "" : " captures");
}

void ExpectTheRulesForBothColours(ChessBoard& b, const std::string& where) {
    const bool toMove = b.whiteToMove;
    b.whiteToMove = true;
    ExpectTheRules<true, GenKind::ALL>(b, where + " white");
    ExpectTheRules<true, GenKind::CAPTURES>(b, where + " white");
    b.whiteToMove = false;
    ExpectTheRules<false, GenKind::ALL>(b, where + " black");
    ExpectTheRules<false, GenKind::CAPTURES>(b, where + " black");
    b.whiteToMove = toMove;
}

}  // namespace

// The check marks and legality against the rules themselves rather than the
// make's shortcuts, in positions built for the cases a line-based pass can
// get wrong, each also with the colours exchanged.
TEST(LegalityPass, AgreesWithTheRulesInHardPositions) {
    const char* const FENS[] = {
        // A pinned piece in every one of the eight directions from the king.
        "7k/1b2r2b/8/3RNN2/1q1QKB1r/3BRQ2/8/1b2q3 w - - 0 1",
        // The same with pawns pinned on the file and on both diagonals.
        "7k/4r3/1b5b/3PPP2/4K3/8/8/8 w - - 0 1",
        // En passant that uncovers a check on the enemy king along the rank,
        // along a diagonal through the captured pawn, or gives it directly.
        "8/8/8/R2pP2k/8/8/8/4K3 w - d6 0 1",
        "8/8/8/3pP3/8/1B3k2/8/K7 w - d6 0 1",
        "8/8/4k3/3pP3/8/8/8/K7 w - d6 0 1",
        // En passant that exposes the own king along the rank or a diagonal.
        "8/8/8/K2pP2q/8/8/8/7k w - d6 0 1",
        "8/8/1b6/3pP3/8/5K2/8/k7 w - d6 0 1",
        // Castling: free, through an attacked square, into one, out of check,
        // and castling that gives check with the rook.
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
        "r3k2r/8/8/8/8/8/5b2/R3K2R w KQkq - 0 1",
        "r3k2r/8/8/8/8/8/6n1/R3K2R w KQkq - 0 1",
        "r3k2r/8/8/8/8/8/8/R3K1r1 w Qkq - 0 1",
        "5k2/8/8/8/8/8/8/4K2R w K - 0 1",
        "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1",
        // Promotions: direct checks by every piece, captures, a discovered
        // check from a rook behind the pawn, and a promotion out of a pin.
        "1r2k3/P1P5/8/8/8/8/8/4K3 w - - 0 1",
        "3k4/1P6/8/8/8/8/8/4K3 w - - 0 1",
        "k7/2P5/8/8/8/8/8/2R1K3 w - - 0 1",
        "2r5/1P6/8/8/8/8/6k1/K7 w - - 0 1",
        // Double checks, given and met.
        "4k3/8/8/8/1b6/3n4/8/R3K3 w - - 0 1",
        "4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1",
        "4k3/8/8/8/8/8/4B3/K3R3 w - - 0 1",
        // Black in check: with the turn given to White these are the edited
        // positions where the side not to move is in check.
        "4k3/8/8/8/8/8/8/K3R3 b - - 0 1",
        "4k3/8/8/8/8/8/8/K3R2b b - - 0 1",
        "3qk3/8/8/8/8/8/3N4/3KR3 b - - 0 1",
    };
    for (const char* fen : FENS) {
        for (const std::string& f : {std::string(fen), MirrorFen(fen)}) {
            ChessBoard b;
            SetFen(b, f);
            ExpectTheRulesForBothColours(b, f);
        }
    }
}

TEST(LegalityPass, AgreesWithTheRulesInEditedPositions) {
    std::mt19937 rng(7);
    const int positions = Sanitized() ? 100 : 2000;
    for (int p = 0; p < positions && !HasFailure(); ++p) {
        ChessBoard b;
        RandomEdit(b, rng);
        if (!BothKingsStand(b)) continue;
        ExpectTheRulesForBothColours(b, "edited " + Fen(b));
    }
}
