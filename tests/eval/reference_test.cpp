// The piece and pawn terms are computed with occupied sets, precomputed
// tables and early exits. These tests hold them to the plain square-by-square
// definition written here, on positions from random legal play and on random
// scatterings of pieces (crowded and sparse boards, pieces on every edge, many
// queens), so that a fast path that errs on some rare square or a table with
// one wrong entry shows up.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "eval/evalreport.h"
#include "eval/evalside.h"
#include "eval/pawns.h"
#include "evalfixture.h"
#include "tests/board/board_testutil.h"

using namespace evaldetail;

namespace plain {

using namespace classic;

// The table entry of a square as the side sees it (Black reads it mirrored).
int TableAt(const PrintedTable& t, int o, bool white) {
    // The table is printed with rank 8 first, so White's a1 has rank 0, row 7 and index 56.
    // Black's a8 has rank 7 and also gets index 56, so both colours read the same entry from their
    // own side.
    const int row = white ? 7 - RankOf(o) : RankOf(o);
    return t[8 * row + FileOf(o)];
}

int Distance(int a, int b) {
    // This counts king steps: from d5 to c7 the files differ by 1 and the ranks by 2, giving 2.
    return std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b)));
}

int RayStop(const PieceWord* b, int s, int step) {
    // The square s itself is not tested, so a second call from a stop square looks behind the
    // piece standing there. The border is not EMPTY_SQUARE, so a ray with nothing on it ends there
    // and callers may get an off-board square back.
    int t = s + step;
    while (b[t] == EMPTY_SQUARE) t += step;
    return t;
}

template <bool White>
bool ZoneHit(const ChessBoard& board, int t) {
    using S = EvalSide<White>;
    constexpr int F = S::AHEAD;
    const PieceWord* b = board.board;
    // A border square can look close to the king by offset alone: the one right of h7 is 106 and
    // h8 is 117, a difference of 11, which is F - 1 for White. It has to be ruled out before the
    // king test.
    if (b[t] == OFF_BOARD) return false;
    const int k = White ? board.blackKingOffset : board.whiteKingOffset;
    const int d = k - t;
    // The difference runs from t to the king, so these five values mean t is beside the king or on
    // the three squares of the rank nearer the attacker. With the king on g8 (116), f7 (103) gives
    // 13, a hit for White. The king's own square gives 0 and the squares beyond it give negative
    // ranks, so neither counts.
    if (d != F - 1 && d != F && d != F + 1 && d != -1 && d != 1) return false;
    // Enemy pawns capture toward the attacker, so a pawn guarding t stands diagonally ahead of it.
    // The guard matters only when t holds an enemy piece; an empty square or an own piece still
    // counts as a hit.
    const bool defended = b[t + F - 1] == S::ENEMY_PAWN || b[t + F + 1] == S::ENEMY_PAWN;
    return !((b[t] & S::ENEMY) && defended);
}

template <bool White>
int Knight(const ChessBoard& board, int s, int enemyKing) {
    using S = EvalSide<White>;
    const PieceWord* b = board.board;
    int score = TableAt(KNIGHT_TABLE, s, White);
    // Limiting the zone count to this distance loses no hit: a knight jump covers at most 2 king
    // steps and a zone square lies 1 from the king, so a hit needs a distance of 3 or less.
    const bool kingNear = Distance(s, enemyKing) <= 3;
    if (kingNear) score += KNIGHT_NEAR_KING;
    int heavy = 0, kings = 0, queens = 0;
    for (int step : {25, 23, -23, -25, 14, 10, -10, -14}) {
        const PieceWord w = b[s + step];
        if (w & S::ENEMY_RQK) ++heavy;
        if (w == S::ENEMY_KING) ++kings;
        if (w == S::ENEMY_QUEEN) ++queens;
    }
    // At most one fork term is paid. With the king among the targets one queen is enough for the
    // larger case; without it two queens are needed, so a queen and a rook give KNIGHT_FORK.
    if (heavy >= 2)
        score += (kings > 0 ? queens >= 1 : queens >= 2) ? KNIGHT_QUEEN_FORK : KNIGHT_FORK;
    if (kingNear)
        for (int step : {25, 23, -23, -25, 14, 10, -10, -14})
            if (ZoneHit<White>(board, s + step)) score += KNIGHT_ZONE;
    return score;
}

template <bool White>
int Bishop(const ChessBoard& board, int s, int enemyKing) {
    using S = EvalSide<White>;
    constexpr int F = S::AHEAD;
    const PieceWord* b = board.board;
    int score = TableAt(BISHOP_TABLE, s, White);
    // The two forward rays must come first, because the zone test below selects them by r < 2.
    const int rays[4] = {F - 1, F + 1, -F - 1, -F + 1};
    bool blocked = true;
    for (int step : rays) blocked = blocked && (b[s + step] & S::OWN_OR_BORDER);
    // A blocked bishop skips mobility, zone and x-rays, but the king distance and home square
    // terms further down still apply.
    if (blocked) {
        score += BISHOP_BLOCKED;
    } else {
        for (int r = 0; r < 4; ++r) {
            int t = s + rays[r];
            // Only empty squares earn mobility, and not those an enemy pawn covers. The loop
            // leaves t on the stop square, which the zone and x-ray tests then use.
            for (; b[t] == EMPTY_SQUARE; t += rays[r])
                if (b[t + F - 1] != S::ENEMY_PAWN && b[t + F + 1] != S::ENEMY_PAWN)
                    score += BISHOP_MOBILITY;
            if (r < 2 && ZoneHit<White>(board, t)) score += BISHOP_ZONE;
            if (b[t] & S::ENEMY_NRQ) {
                const PieceWord z = b[RayStop(b, t, rays[r])];
                if (z == S::ENEMY_ROOK) score += BISHOP_XRAY_ROOK;
                if (z == S::ENEMY_QUEEN) score += BISHOP_XRAY_QUEEN;
                if (z == S::ENEMY_KING) score += BISHOP_XRAY_KING;
            }
        }
    }
    if (Distance(s, enemyKing) <= 3) score += BISHOP_NEAR_KING;
    const int homeF = White ? OFFSET_F1 : OFFSET_F8, homeC = White ? OFFSET_C1 : OFFSET_C8;
    if (s == homeF) {
        // For a White bishop on f1 these squares are e3 and e2, and the next test reads d3. An
        // occupant of either colour on e3 or d3 counts, while e2 must hold an own pawn.
        if (b[s + 2 * F - 1] != EMPTY_SQUARE && b[s + F - 1] == S::PAWN)
            score += BISHOP_HOME_BEHIND_PAWN;
        if (b[s + 2 * F - 2] != EMPTY_SQUARE) score += BISHOP_HOME_HEMMED;
    }
    // The same pattern mirrored across the files: from c1 the squares are d3 and d2, then e3.
    if (s == homeC) {
        if (b[s + 2 * F + 1] != EMPTY_SQUARE && b[s + F + 1] == S::PAWN)
            score += BISHOP_HOME_BEHIND_PAWN;
        if (b[s + 2 * F + 2] != EMPTY_SQUARE) score += BISHOP_HOME_HEMMED;
    }
    return score;
}

template <bool White>
int Rook(const ChessBoard& board, int s, int enemyKing) {
    using S = EvalSide<White>;
    constexpr int F = S::AHEAD;
    const PieceWord* b = board.board;
    int score = 0;
    // Left and right are fixed board directions for both colours. The four stops are found once
    // and shared by the zone, support and pin tests.
    const int right = RayStop(b, s, 1), left = RayStop(b, s, -1);
    const int ahead = RayStop(b, s, F), behind = RayStop(b, s, -F);
    if (ZoneHit<White>(board, right)) score += ROOK_RANK_ZONE;
    if (ZoneHit<White>(board, left)) score += ROOK_RANK_ZONE;
    const int rank = RelativeRank<White>(s);
    if (rank == 6) score += ROOK_SEVENTH;
    if (rank == 7) score += ROOK_EIGHTH;
    if (rank < 6) {
        // The walk stops at the seventh rank even when that square is empty, so it cannot leave
        // the board. Ranks are 0-based here: reaching the seventh gives 6 / 2 = 3, and stopping on
        // the sixth gives 5 / 2 = 2.
        int f = s + F;
        while (b[f] == EMPTY_SQUARE && RelativeRank<White>(f) != 6) f += F;
        const int fileRank = RelativeRank<White>(f);
        score += fileRank / 2;
        if (fileRank < 6 && b[f] != S::PAWN) score += ROOK_FILE_NOT_OWN_PAWN;
        // This uses the true end of the forward ray, not f, which may have stopped earlier on an
        // empty seventh rank square.
        if (ZoneHit<White>(board, ahead)) score += ROOK_FILE_ZONE;
        if (b[behind] == S::ROOK || b[behind] == S::QUEEN) score += ROOK_BACKED;
        // Only the left side is examined, so two rooks facing each other on a rank earn this once:
        // with rooks on a1 and e1, the one on e1 gets it.
        if (b[left] == S::ROOK) score += ROOK_BESIDE;
    }
    if ((b[s - 1] & S::OWN_OR_BORDER) && (b[s + 1] & S::OWN_OR_BORDER))
        score += (b[s + F] & S::OWN_OR_BORDER) && (b[s - F] & S::OWN_OR_BORDER) ? ROOK_SHUT_IN
                                                                                : ROOK_HEMMED;
    if (Distance(s, enemyKing) <= 2) score += ROOK_NEAR_KING;
    // The two arrays must keep the same order, since each second ray continues from stops[i] in
    // the direction lines[i].
    const int lines[4] = {F, 1, -1, -F};
    const int stops[4] = {ahead, right, left, behind};
    for (int i = 0; i < 4; ++i) {
        if (!(b[stops[i]] & S::ENEMY_NB)) continue;
        const PieceWord z = b[RayStop(b, stops[i], lines[i])];
        if (z == S::ENEMY_QUEEN) score += ROOK_PIN_QUEEN;
        if (z == S::ENEMY_KING) score += ROOK_PIN_KING;
    }
    return score;
}

template <bool White>
int Queen(const ChessBoard& board, int s, int enemyKing) {
    constexpr int F = EvalSide<White>::AHEAD;
    int score = TableAt(QUEEN_TABLE, s, White);
    const int distance = Distance(s, enemyKing);
    if (distance == 1) score += QUEEN_NEXT_TO_KING;
    if (distance == 2) score += QUEEN_TWO_FROM_KING;
    // Only the square where a ray stops is tested. Empty zone squares that the queen merely passes
    // over earn nothing.
    for (int step : {F, F + 1, F - 1, 1, -1})
        if (ZoneHit<White>(board, RayStop(board.board, s, step))) score += QUEEN_ZONE;
    return score;
}

template <bool White>
int Pawn(const ChessBoard& board, int s) {
    using S = EvalSide<White>;
    constexpr int F = S::AHEAD;
    const PieceWord* b = board.board;
    const int file = FileOf(s), ownRank = RelativeRank<White>(s);
    int score = TableAt(PAWN_TABLE, s, White);
    if (file == 0 || file == 7) score += ROOK_PAWN;

    // The scan ahead ends at the first pawn of either colour; an enemy pawn
    // there or beside any square before it stops the pawn being passed.
    bool passed = true;
    // The scan starts one square ahead, so enemy pawns level with or behind this one do not
    // matter.
    for (int t = s + F; b[t] != OFF_BOARD; t += F) {
        if (b[t] == S::PAWN) {
            score += DOUBLED_PAWN;
            passed = false;
            break;
        }
        if (b[t] == S::ENEMY_PAWN) {
            passed = false;
            break;
        }
        // There is no break here: an own pawn further up the file must still be found for
        // DOUBLED_PAWN, even when the pawn is already known not to be passed.
        if (b[t - 1] == S::ENEMY_PAWN || b[t + 1] == S::ENEMY_PAWN) passed = false;
    }
    bool neighbour = false;
    // These are ranks 2 to 7, at any distance from the pawn. The scattered boards can also put
    // pawns on the first and eighth ranks, and those do not count as neighbours.
    for (int rank = 1; rank <= 6; ++rank) {
        const int a = OffsetOf(file, rank);
        if (b[a - 1] == S::PAWN || b[a + 1] == S::PAWN) neighbour = true;
    }
    if (!neighbour) score += ISOLATED_PAWN;
    const bool behindLeft = b[s - F - 1] == S::PAWN, behindRight = b[s - F + 1] == S::PAWN;
    if (behindLeft && behindRight)
        score += passed ? PASSED_PROTECTED_TWICE : PROTECTED_TWICE;
    else if (behindLeft || behindRight)
        score += passed ? PASSED_PROTECTED_ONCE : PROTECTED_ONCE;
    else if (passed)
        score += PASSED_UNPROTECTED;
    if (ownRank == 5 && !passed) score += SIXTH_RANK_UNPASSED;

    if (b[s + F - 1] == S::BISHOP || b[s + F + 1] == S::BISHOP) score += BISHOP_AHEAD;
    if ((b[s + F - 1] & S::ENEMY_PIECE) && (b[s + F + 1] & S::ENEMY_PIECE)) score += PAWN_FORK;
    if (passed) {
        const bool protectedNow = behindLeft || behindRight;
        // A pawn two ranks back on a neighbouring file counts if the square in front of it is
        // empty, as c5 does for d7 when c6 is free; so does a pawn level with this one. Such a
        // pawn saves the base bonus from halving, but PASSED_UNPROTECTED has already been added
        // above.
        const bool canProtect = (b[s - F - 1] == EMPTY_SQUARE && b[s - 2 * F - 1] == S::PAWN) ||
                                (b[s - F + 1] == EMPTY_SQUARE && b[s - 2 * F + 1] == S::PAWN) ||
                                b[s - 1] == S::PAWN || b[s + 1] == S::PAWN;
        const bool isProtected = protectedNow || canProtect;
        if (!isProtected) score += PASSED_ALONE;
        int bonus = PASSED_RANK[ownRank];
        // Halving comes before the occupied squares are charged, so each of those costs its full
        // amount.
        if (!isProtected) bonus /= 2;
        // Starting at s charges the pawn's own square too. A pawn on d7 with a piece on d8
        // therefore pays PASSED_OCCUPIED twice.
        for (int t = s; b[t] != OFF_BOARD; t += F)
            if (b[t] != EMPTY_SQUARE) bonus += PASSED_OCCUPIED;
        score += bonus;
    }
    if (ownRank == 5) {
        const int k = White ? board.blackKingOffset : board.whiteKingOffset;
        const bool heavy = board.pieceCount[S::QUEEN_INDEX] + board.pieceCount[S::ROOK_INDEX] > 0;
        // For a White pawn on e6 this is the king on f8. The squares read below are then f7, g6
        // and h7.
        if (k == s + 2 * F + 1) {
            score += SIXTH_KING_TOWARD_H;
            if (heavy && b[s + F + 1] != S::ENEMY_PAWN) {
                score += SIXTH_HEAVY;
                // Since the king stands one file to the right, this is true only for a g-file pawn
                // with the king on the h-file.
                if (b[s + 2] == OFF_BOARD) {
                    score += SIXTH_EDGE;
                } else if (b[s + F + 3] != S::ENEMY_PAWN) {
                    score += SIXTH_OPEN;
                    if (b[s + 2] == S::QUEEN) score += SIXTH_QUEEN;
                }
            }
        } else if (k == s + 2 * F - 1) {
            // Toward the a-file the king's position earns nothing by itself; everything in this
            // branch depends on a rook or queen being on the board.
            if (heavy && b[s + F - 1] != S::ENEMY_PAWN) {
                score += SIXTH_HEAVY;
                if (b[s - 2] == OFF_BOARD) {
                    score += SIXTH_EDGE;
                } else if (b[s + F - 3] != S::ENEMY_PAWN) {
                    score += SIXTH_OPEN;
                    if (b[s - 2] == S::QUEEN) score += SIXTH_QUEEN;
                }
            }
        } else if (k == s + 2 * F + 2 || k == s + 2 * F - 2) {
            // A king two files away on the eighth rank gets this flat term, whatever heavy pieces
            // there are.
            score += SIXTH_KING_TWO_FILES;
        }
    }
    return score;
}

// The term of the pawn, knight, bishop, rook or queen on o.
template <bool White>
int Term(const ChessBoard& board, int o) {
    const int enemyKing = White ? board.blackKingOffset : board.whiteKingOffset;
    // Kings must be filtered out by the caller, as the default case treats whatever is left as a
    // queen.
    switch (PieceKind(board.board[o])) {
        case 0:
            return Pawn<White>(board, o);
        case 1:
            return Knight<White>(board, o, enemyKing);
        case 2:
            return Bishop<White>(board, o, enemyKing);
        case 3:
            return Rook<White>(board, o, enemyKing);
        default:
            return Queen<White>(board, o, enemyKing);
    }
}

}  // namespace plain

namespace {

struct Coverage {
    int positions = 0;
    int pieces[5] = {};  // pawns, knights, bishops, rooks, queens compared
};

// Every piece term and the pawns' whole term of the board, against the
// plain definitions.
void ExpectPlainTerms(const ChessBoard& board, Coverage& coverage) {
    ++coverage.positions;
    const PieceWord* b = board.board;
    uint64_t whitePawns = 0, blackPawns = 0;
    Score pawnSum = 0;
    for (int o = OFFSET_A1; o <= OFFSET_H8; ++o) {
        Score got = 0;
        if (!PieceTermAt(board, o, got)) continue;  // a king, an empty or a border square
        const bool white = (b[o] & WHITE_MASK) != 0;
        const int kind = PieceKind(b[o]);
        const int expected = white ? plain::Term<true>(board, o) : plain::Term<false>(board, o);
        if (kind == 0) {
            (white ? whitePawns : blackPawns) |= SquareBit(o);
            // The sum is built from the plain values, not from got, so PawnsTerm is checked
            // independently of PieceTermAt. Black's pawns are subtracted, as the whole term is
            // from White's point of view.
            pawnSum = Score(pawnSum + (white ? expected : -expected));
        }
        ++coverage.pieces[kind];
        // A failed ASSERT returns only from this helper, which is why both tests check
        // HasFatalFailure after calling it.
        ASSERT_EQ(got, expected) << PieceSymbol(b[o]) << " on " << char('a' + FileOf(o))
                                 << char('1' + RankOf(o)) << " in " << FenOf(board);
    }
    // Twice: once when the structure is new to the pawn table, once when kept.
    for (int pass = 0; pass < 2; ++pass)
        ASSERT_EQ(PawnsTerm(board, whitePawns, blackPawns), pawnSum) << FenOf(board);
}

}  // namespace

TEST(PlainDefinitions, PieceAndPawnTermsInRandomLegalPlay) {
    const char* starts[] = {
        boardtest::START_FEN,
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "6k1/1P3pp1/5PKp/3pP3/2P5/8/5p2/8 w - - 0 1",
        "r5k1/5p1p/5PpQ/8/1p6/1P6/2P5/6K1 w - - 0 1",
        "2r2rk1/1b2qppp/p3pn2/1p6/3P4/P1NBQ3/1P3PPP/2RR2K1 b - - 0 18",
    };
    // The fixed seed replays the same games on every run, so a failure can be reproduced.
    std::mt19937 random(707);
    Coverage coverage;
    for (const char* start : starts) {
        for (int game = 0; game < 10; ++game) {
            auto board = BoardFromFen(start);
            for (int ply = 0; ply < 80; ++ply) {
                // Checking before the move covers the starting position as well.
                ExpectPlainTerms(*board, coverage);
                if (::testing::Test::HasFatalFailure()) return;
                if (!boardtest::PlayRandomMove(*board, random)) break;
            }
        }
    }
    // The upper limit is 6 starts * 10 games * 80 plies = 4800, so this fails if too many games
    // end early.
    EXPECT_GT(coverage.positions, 3000);
    for (int kind = 0; kind < 5; ++kind) EXPECT_GT(coverage.pieces[kind], 3000) << kind;
}

TEST(PlainDefinitions, PieceAndPawnTermsOnRandomScatteredBoards) {
    // Pieces by code 1..12 (kings, 6 and 12, are moved rather than placed);
    // queens and knights come up as often as pawns so that forks, pins and
    // skewers are frequent.
    const int codes[] = {1, 1, 2, 3, 4, 5, 5, 7, 7, 8, 9, 10, 11, 11};
    std::mt19937 random(4242);
    Coverage coverage;
    ChessBoard board;
    const int rounds = boardtest::Sanitized() ? 1500 : 6000;
    for (int round = 0; round < rounds; ++round) {
        board.Reset();
        board.ClearAllButKings();
        // Offset 26 is a1 and each rank adds 12, so this picks one of the 64 squares.
        board.SetSquare(W_KING, 26 + int(random() % 8) + 12 * int(random() % 8));
        board.SetSquare(B_KING, 26 + int(random() % 8) + 12 * int(random() % 8));
        // This gives 5 to 54 percent, from nearly bare to crowded boards.
        const int density = 5 + int(random() % 50);  // percent of the squares
        for (int o = OFFSET_A1; o <= OFFSET_H8; ++o) {
            if (!IsPlayingSquare(o) || int(random() % 100) >= density) continue;
            board.SetSquare(PieceWordFromCode(codes[random() % std::size(codes)]), o);
        }
        ExpectPlainTerms(board, coverage);
        if (::testing::Test::HasFatalFailure()) return;
    }
    // On average more than two pieces of each kind a board.
    for (int kind = 0; kind < 5; ++kind) EXPECT_GT(coverage.pieces[kind], 2 * rounds) << kind;
}
