// The modern evaluation: exact under the colour mirror, its trace giving the
// very score the evaluation gives (which the tuner relies on), and the
// features it is meant to see, read from the trace by name.
#include "eval/modern.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "evalfixture.h"
#include "tests/board/board_testutil.h"

using namespace moderneval;

namespace {

// Positions of random legal play from a few starts: openings, middlegames
// with castled and uncastled kings, endgames with passed pawns.
std::vector<std::string> RandomPositions(int games, int plies, uint32_t seed) {
    const char* starts[] = {
        boardtest::START_FEN,
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "6k1/1P3pp1/5PKp/3pP3/2P5/8/5p2/8 w - - 0 1",
        "8/5k2/8/2P5/8/8/5K2/8 b - - 0 1",
        "2r2rk1/1b2qppp/p3pn2/1p6/3P4/P1NBQ3/1P3PPP/2RR2K1 b - - 0 18",
    };
    std::mt19937 random(seed);
    std::vector<std::string> fens;
    for (const char* start : starts)
        for (int game = 0; game < games; ++game) {
            auto board = BoardFromFen(start);
            for (int ply = 0; ply < plies; ++ply) {
                fens.push_back(FenOf(*board));
                if (!boardtest::PlayRandomMove(*board, random)) break;
            }
        }
    return fens;
}

Trace TraceOfFen(const std::string& fen) {
    Trace t;
    TraceOf(*BoardFromFen(fen), t);
    return t;
}

}  // namespace

TEST(ModernEval, MirroredPositionsScoreTheNegative) {
    const auto fens = RandomPositions(boardtest::Sanitized() ? 3 : 12, 90, 2027);
    int nonZero = 0;
    for (const std::string& fen : fens) {
        auto board = BoardFromFen(fen);
        auto flipped = BoardFromFen(FlipFen(fen));
        const int score = Evaluate(*board);
        ASSERT_EQ(Evaluate(*flipped), -score) << fen;
        ASSERT_EQ(EvaluateForSideToMove(*flipped), EvaluateForSideToMove(*board)) << fen;
        if (score != 0) ++nonZero;
    }
    // Most positions are not level: a mirror test of an evaluation that
    // says 0 everywhere would prove nothing. The endings drawn by material
    // (bare kings after random captures) are the zeros.
    EXPECT_GT(nonZero, int(fens.size()) * 3 / 4);
}

TEST(ModernEval, TheTraceGivesTheScoreForAnyWeights) {
    // The shipped weights, and random ones (king-attack units included), so
    // that a count the trace misses or doubles cannot hide behind a zero
    // weight.
    std::mt19937 random(77);
    std::vector<WeightPair> shuffled(WEIGHT_COUNT);
    for (WeightPair& w : shuffled)
        w = {int16_t(int(random() % 201) - 100), int16_t(int(random() % 201) - 100)};
    const auto fens = RandomPositions(boardtest::Sanitized() ? 2 : 6, 80, 99);
    int attacks = 0;
    for (const std::string& fen : fens) {
        auto board = BoardFromFen(fen);
        Trace t;
        TraceOf(*board, t);
        ASSERT_EQ(ScoreOfTrace(t, MODERN_WEIGHTS), Evaluate(*board)) << fen;
        ASSERT_EQ(ScoreOfTrace(t, MODERN_WEIGHTS), EvaluateWith(*board, MODERN_WEIGHTS)) << fen;
        ASSERT_EQ(ScoreOfTrace(t, shuffled.data()), EvaluateWith(*board, shuffled.data())) << fen;
        if (t.attackActive[0] || t.attackActive[1]) ++attacks;
    }
    EXPECT_GT(attacks, 50);
}

TEST(ModernEval, PawnCacheKeepsTheScoreOfEveryStructure) {
    // Each position twice, with many other structures between: the cached
    // pawn terms are those of the position's own pawns.
    const auto fens = RandomPositions(3, 60, 5);
    std::vector<int> first;
    for (const std::string& fen : fens) first.push_back(Evaluate(*BoardFromFen(fen)));
    for (size_t i = 0; i < fens.size(); ++i) {
        auto board = BoardFromFen(fens[i]);
        ASSERT_EQ(Evaluate(*board), first[i]) << fens[i];
        ASSERT_EQ(EvaluateWith(*board, MODERN_WEIGHTS), first[i]) << fens[i];
    }
}

TEST(ModernEval, KingSafetyCountsShieldFilesAndTheAttack) {
    // White castled behind f2, g2, h2; Black's king in the open centre.
    const Trace sheltered = TraceOfFen("rnbqk2r/pppp1ppp/8/8/8/8/5PPP/RNBQ1RK1 w kq - 0 1");
    EXPECT_EQ(sheltered.linear[SHIELD_PAWN + 0], 3 - 2) << "three for White, two for Black";
    EXPECT_EQ(sheltered.linear[KING_HALF_OPEN_FILE], 0);

    // Black's king stuck on e8 without castling rights, the White queen on;
    // with rights it is only a king that has not castled yet.
    EXPECT_EQ(TraceOfFen("4k3/8/8/8/8/8/8/3QK3 w - - 0 1").linear[KING_IN_CENTER], -1);
    EXPECT_EQ(TraceOfFen("r3k3/8/8/8/8/8/8/3QK3 w q - 0 1").linear[KING_IN_CENTER_CAN_CASTLE], -1);
    EXPECT_EQ(TraceOfFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1").linear[KING_IN_CENTER], 0);

    // Queen and knight bearing on the castled Black king with its g- and
    // h-pawns gone: both join the attack, and the queen has a safe check on
    // h7, which only the king defends and the knight covers too (g6 is held
    // by the f7 pawn).
    const Trace attacked = TraceOfFen("5rk1/5p2/8/6N1/8/3Q4/8/6K1 w - - 0 1");
    EXPECT_TRUE(attacked.attackActive[0]);
    EXPECT_FALSE(attacked.attackActive[1]);
    EXPECT_EQ(attacked.units[0][0], 1) << "a knight";
    EXPECT_EQ(attacked.units[0][3], 1) << "a queen";
    EXPECT_GT(attacked.units[0][ZONE_ATTACK_UNITS - ATTACK_UNITS], 2);
    EXPECT_EQ(attacked.units[0][SAFE_CHECK_UNITS - ATTACK_UNITS + 3], 1) << "Qh7";
    EXPECT_EQ(attacked.units[0][SAFE_CHECK_UNITS - ATTACK_UNITS + 0], 0) << "no knight check";
    EXPECT_EQ(attacked.units[1][NO_QUEEN_UNITS - ATTACK_UNITS], 1) << "Black has no queen";
    // The same pieces far from the king attack nothing.
    const Trace quiet = TraceOfFen("5rk1/5p1p/8/8/8/8/R7/N5K1 w - - 0 1");
    EXPECT_FALSE(quiet.attackActive[0]);
    // The g-file by the Black king with only a White pawn on it.
    EXPECT_EQ(TraceOfFen("5rk1/5p1p/8/8/6P1/8/5P1P/6K1 w - - 0 1").linear[KING_HALF_OPEN_FILE], -1);
}

TEST(ModernEval, PassedPawnsByRankPathSupportAndKings) {
    // A White pawn on a7 with a free path, unsupported, kings far away.
    const Trace a7 = TraceOfFen("7k/P7/8/8/8/8/8/7K w - - 0 1");
    EXPECT_EQ(a7.linear[PASSED_RANK + 6], 1);
    EXPECT_EQ(a7.linear[PASSED_FREE_PATH + 6], 1);
    EXPECT_EQ(a7.linear[PASSED_SAFE_STOP + 6], 1);
    EXPECT_EQ(a7.linear[PASSED_SUPPORTED + 6], 0);
    EXPECT_EQ(a7.linear[PASSED_OWN_KING + 6], 5) << "h1 to a8, at most 5";
    EXPECT_EQ(a7.linear[PASSED_ENEMY_KING + 6], 5);
    // A knight on a8 blocks the path; a rook on b8 attacks the stop square.
    EXPECT_EQ(TraceOfFen("n6k/P7/8/8/8/8/8/7K w - - 0 1").linear[PASSED_FREE_PATH + 6], 0);
    EXPECT_EQ(TraceOfFen("1r5k/P7/8/8/8/8/8/7K w - - 0 1").linear[PASSED_SAFE_STOP + 6], 0);
    // Supported by a pawn behind it; a Black pawn on b6 makes it no passer.
    EXPECT_EQ(TraceOfFen("7k/P7/1P6/8/8/8/8/7K w - - 0 1").linear[PASSED_SUPPORTED + 6], 1);
    EXPECT_EQ(TraceOfFen("7k/8/1p6/P7/8/8/8/7K w - - 0 1").linear[PASSED_RANK + 4], 0);
}

TEST(ModernEval, RuleOfTheSquareWithOnlyPawnsLeft) {
    // A White pawn on c5 has three steps; the Black king on g7 needs four to
    // c8, three with Black to move, which is enough to catch it.
    const struct {
        const char* what;
        const char* fen;
        int unstoppable;
    } cases[] = {
        {"outside the square, White to move", "8/6k1/8/2P5/8/8/5K2/8 w - - 0 1", 1},
        {"outside the square, Black to move", "8/6k1/8/2P5/8/8/5K2/8 b - - 0 1", 0},
        {"on the edge of the square", "8/5k2/8/2P5/8/8/5K2/8 w - - 0 1", 0},
        {"the enemy keeps a knight", "8/6k1/8/2P5/8/8/5K2/7n w - - 0 1", 0},
        {"its own king in the way", "2K5/6k1/8/2P5/8/8/8/8 w - - 0 1", 0},
        // From its second rank the pawn steps two at first: five moves.
        {"from the second rank", "8/8/8/7k/8/8/1P6/5K2 w - - 0 1", 1},
        {"from the second rank, king one nearer", "8/8/8/6k1/8/8/1P6/5K2 w - - 0 1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TraceOfFen(c.fen).linear[PASSED_UNSTOPPABLE], c.unstoppable);
        EXPECT_EQ(TraceOfFen(FlipFen(c.fen)).linear[PASSED_UNSTOPPABLE], -c.unstoppable);
    }
}

TEST(ModernEval, PiecesMobilityOutpostsAndThreats) {
    // A knight on d5 guarded by e4, no Black pawn on c- or e-files ahead.
    const Trace outpost = TraceOfFen("4k3/8/8/3N4/4P3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(outpost.linear[KNIGHT_OUTPOST], 1);
    EXPECT_EQ(outpost.linear[MOBILITY_KNIGHT + 8], 1) << "all eight jumps are safe";
    EXPECT_EQ(TraceOfFen("4k3/2p5/8/3N4/4P3/8/8/4K3 w - - 0 1").linear[KNIGHT_OUTPOST], 0);
    // A rook on the open e-file and one on the seventh by the king.
    const Trace rooks = TraceOfFen("6k1/1R6/8/8/8/8/P1P2PPP/4R1K1 w - - 0 1");
    EXPECT_EQ(rooks.linear[ROOK_OPEN_FILE], 2);
    EXPECT_EQ(rooks.linear[ROOK_SEVENTH], 1);
    // The pawn on d4 attacks the knight on e5, which nothing defends.
    const Trace threats = TraceOfFen("4k3/8/8/4n3/3P4/8/8/4K3 b - - 0 1");
    EXPECT_EQ(threats.linear[THREAT_BY_PAWN], 1);
    EXPECT_EQ(threats.linear[HANGING], 1);
    EXPECT_EQ(threats.linear[TEMPO], -1) << "Black to move";
    EXPECT_EQ(TraceOfFen("4k3/8/8/4n3/3P4/8/8/4K3 w - - 0 1").linear[TEMPO], 1);
    EXPECT_EQ(TraceOfFen("4k3/8/8/8/8/8/8/2BBK3 w - - 0 1").linear[BISHOP_PAIR], 1);
}

TEST(ModernEval, DrawishMaterialAndTheBareKing) {
    EXPECT_EQ(TraceOfFen("4k3/8/8/8/8/8/8/2N1K3 w - - 0 1").scale[0], 0) << "a lone knight";
    EXPECT_EQ(TraceOfFen("4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1").scale[0], 0) << "two knights";
    EXPECT_EQ(TraceOfFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1").scale[0], SCALE_FULL);
    EXPECT_EQ(TraceOfFen("4kb2/p7/8/8/8/8/P7/2B1K3 w - - 0 1").scale[0], SCALE_FULL)
        << "bishops of one colour";
    EXPECT_EQ(TraceOfFen("2b1k3/p7/8/8/8/8/P7/2B1K3 w - - 0 1").scale[0], SCALE_FULL / 2)
        << "bishops of opposite colours";
    // A bare king against a rook: driven to the corner, the kings brought
    // together.
    const int corner = Evaluate(*BoardFromFen("7k/8/5K2/8/8/8/8/R7 w - - 0 1"));
    const int centre = Evaluate(*BoardFromFen("8/8/8/4k3/8/8/8/R5K1 w - - 0 1"));
    EXPECT_GT(corner, centre);
    EXPECT_GT(centre, MATING_BONUS / 2);
    EXPECT_EQ(TraceOfFen("7k/8/5K2/8/8/8/8/R7 w - - 0 1").mating,
              MATING_BONUS + MATING_CORNER * 100 - MATING_KING_DISTANCE * 8);
}
