// Colour twins on mirrored positions: ranks flipped, colours and side to move
// swapped. Every answer of the board must be the mirror of the original's.
#include <gtest/gtest.h>

#include <random>

#include "board_testutil.h"

using namespace boardtest;

namespace {

// Sets up a position and its mirror image on two boards and asks both the same questions, matching
// White's answers on one with Black's on the other. ExpectMirrored does this for one FEN and
// serves both the fixed positions and those met in random games. A FEN carries no earlier moves,
// so repetitions have a test of their own that plays mirrored games move by move.
const char* const POSITIONS[] = {
    START_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
    "5r1k/8/2p5/3pP3/4K3/8/8/2br4 w - d6 0 1",
    "4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1",
    "7k/8/6QK/8/8/8/8/8 b - - 0 1",
    "4k3/8/8/8/8/8/8/4KB2 w - - 0 1",
    "4k3/8/8/8/8/8/8/3BKB2 w - - 0 1",
    "4k3/8/8/8/8/8/8/3NK3 b - - 99 80",
};

// Compares every colour-dependent answer of a position with its mirror.
void ExpectMirrored(const std::string& fen) {
    ChessBoard p, m;
    SetFen(p, fen);
    SetFen(m, MirrorFen(fen));
    // Checks the helpers first: if reading, writing or mirroring the FEN went wrong, the
    // comparisons below would say nothing about the board.
    ASSERT_EQ(MirrorFen(Fen(p)), Fen(m)) << fen;
    for (int o = 0; o < 144; ++o) {
        if (!IsPlayingSquare(o)) continue;
        int mo = MirrorOffset(o);
        ASSERT_EQ(p.AttackedByWhite(o), m.AttackedByBlack(mo)) << fen << " square " << o;
        ASSERT_EQ(p.AttackedByBlack(o), m.AttackedByWhite(mo)) << fen << " square " << o;
    }
    EXPECT_EQ(p.WhiteInCheck(), m.BlackInCheck()) << fen;
    EXPECT_EQ(p.BlackInCheck(), m.WhiteInCheck()) << fen;
    EXPECT_EQ(p.whiteMaterial, m.blackMaterial) << fen;

    MoveList pl, ml;
    int pn = p.GenMoves(pl, nullptr), mn = m.GenMoves(ml, nullptr);
    EXPECT_EQ(pn, mn) << fen;
    // Sets and not lists, because the order depends on the colour: the white king's candidates
    // start with a move up the board, e1f2, the black king's with a sideways one, e8f8. The counts
    // are compared separately because a set would hide duplicates.
    EXPECT_EQ(MirrorSet(MoveSet(p)), MoveSet(m)) << fen;
    int pChecks = 0, mChecks = 0;
    for (int i = 0; i < pn; ++i) pChecks += pl.m[i].GivesCheck();
    for (int i = 0; i < mn; ++i) mChecks += ml.m[i].GivesCheck();
    EXPECT_EQ(pChecks, mChecks) << fen;

    bool pCan = p.WhiteToMove() ? p.WhiteCanMove() : p.BlackCanMove();
    bool mCan = m.WhiteToMove() ? m.WhiteCanMove() : m.BlackCanMove();
    EXPECT_EQ(pCan, mCan) << fen;
    // Both start at -1, so an output left unwritten on both boards still compares equal, and one
    // written on a single board shows up.
    int pRepeat = -1, mRepeat = -1;
    EXPECT_EQ(p.IsDefiniteDraw(boardtest::Scratch(), &pRepeat),
              m.IsDefiniteDraw(boardtest::Scratch(), &mRepeat))
        << fen;
    EXPECT_EQ(pRepeat, mRepeat) << fen;
}

}  // namespace

TEST(Mirror, FixedPositions) {
    for (const char* fen : POSITIONS) ExpectMirrored(fen);
}

TEST(Mirror, PositionsOfRandomGames) {
    std::mt19937 rng(7);
    const int games = Sanitized() ? 4 : 24;
    for (int game = 0; game < games; ++game) {
        ChessBoard b;
        // Only the first five positions serve as starts: game 7 begins from POSITIONS[2].
        SetFen(b, POSITIONS[game % 5]);
        for (int ply = 0; ply < 120; ++ply) {
            ExpectMirrored(Fen(b));
            if (HasFailure()) return;
            if (!PlayRandomMove(b, rng)) break;
        }
    }
}

TEST(Mirror, RepetitionsOfMirroredGames) {
    // The same knight dance for both colours, with the other side starting.
    ChessBoard p, m;
    // There are no castling rights to lose by the king steps, so the start position truly recurs
    // after each round of four plies.
    SetFen(p, "r3k3/8/8/8/8/8/8/4K1N1 w - - 0 1");
    SetFen(m, MirrorFen("r3k3/8/8/8/8/8/8/4K1N1 w - - 0 1"));
    const char* moves = "g1f3 e8d8 f3g1 d8e8";
    const char* mirrored = "g8f6 e1d1 f6g8 d1e1";
    for (int round = 1; round <= 2; ++round) {
        Play(p, moves);
        Play(m, mirrored);
        EXPECT_EQ(p.CountRepetitions(boardtest::Scratch()),
                  m.CountRepetitions(boardtest::Scratch()))
            << round;
        EXPECT_EQ(p.RepetitionCounter(), m.RepetitionCounter()) << round;
        int pr = -1, mr = -1;
        EXPECT_EQ(p.IsDefiniteDraw(boardtest::Scratch(), &pr),
                  m.IsDefiniteDraw(boardtest::Scratch(), &mr))
            << round;
        EXPECT_EQ(pr, mr) << round;
    }
    // Two equal counts could both be wrong, so the value is fixed as well: the start plus two
    // rounds makes 3.
    EXPECT_EQ(p.CountRepetitions(boardtest::Scratch()), 3);
}
