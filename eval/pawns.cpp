#include "eval/pawns.h"

#include "eval/classicweights.h"
#include "eval/evalside.h"

using namespace evaldetail;
using namespace classic;

namespace {

constexpr OffsetTable PAWN_SQUARES[2] = {ByOffset(PAWN_TABLE, false), ByOffset(PAWN_TABLE, true)};

// The squares the structure terms look at, as 64-square sets (bit Square64)
// by the pawn's bit, for each side ([White]).
struct PawnMasks {
    uint64_t front[2][64] = {};       // the file ahead of the pawn
    uint64_t frontSides[2][64] = {};  // the neighbouring files on the ranks ahead
    uint64_t defenders[2][64] = {};   // the two squares diagonally behind
    uint64_t neighbourFiles[8] = {};  // the neighbouring files on ranks 2 to 7
    // The square table by bit with the rook-pawn malus, and the sixth-rank
    // bonus an unpassed pawn has there.
    int16_t square[2][64] = {};
    constexpr PawnMasks() {
        for (int white = 0; white < 2; ++white) {
            const int up = white ? 1 : -1;
            for (int q = 0; q < 64; ++q) {
                const int file = q & 7, rank = q >> 3;
                for (int r = rank + up; r >= 0 && r < 8; r += up) {
                    front[white][q] |= uint64_t(1) << (8 * r + file);
                    if (file > 0) frontSides[white][q] |= uint64_t(1) << (8 * r + file - 1);
                    if (file < 7) frontSides[white][q] |= uint64_t(1) << (8 * r + file + 1);
                }
                const int back = rank - up;
                if (back >= 0 && back < 8) {
                    if (file > 0) defenders[white][q] |= uint64_t(1) << (8 * back + file - 1);
                    if (file < 7) defenders[white][q] |= uint64_t(1) << (8 * back + file + 1);
                }
                square[white][q] = int16_t(PAWN_SQUARES[white][OffsetOf(file, rank)] +
                                           (file == 0 || file == 7 ? ROOK_PAWN : 0) +
                                           (rank == (white ? 5 : 2) ? SIXTH_RANK_UNPASSED : 0));
            }
        }
        for (int file = 0; file < 8; ++file)
            for (int rank = 1; rank <= 6; ++rank) {
                if (file > 0) neighbourFiles[file] |= uint64_t(1) << (8 * rank + file - 1);
                if (file < 7) neighbourFiles[file] |= uint64_t(1) << (8 * rank + file + 1);
            }
    }
};
constexpr PawnMasks PAWN_MASKS;

}  // namespace

// The part of a pawn's score that depends on the pawns alone: its square,
// rook pawn, doubled, isolated, the protection bonuses and the unpassed
// sixth-rank pawn. For the pawn on bit q, given the squares of the side's
// own pawns and of the enemy's; sets whether the pawn is passed.
template <bool White>
[[gnu::always_inline]] inline Score PawnStructureTerm(int q, uint64_t own, uint64_t enemy,
                                                      bool& passed) {
    const PawnMasks& m = PAWN_MASKS;
    // The square, rook pawns worth less, and the unpassed sixth-rank pawn's
    // bonus, taken back below if the pawn is passed.
    Score score = m.square[White][q];

    // The file ahead up to the first pawn of either colour: an own pawn there
    // is doubled. The pawn is passed with no pawn on the file ahead and no
    // enemy pawn beside any square ahead.
    const uint64_t onFile = (own | enemy) & m.front[White][q];
    passed = false;
    if (onFile) {
        const int first = White ? __builtin_ctzll(onFile) : 63 - __builtin_clzll(onFile);
        if ((own >> first) & 1) Add(score, DOUBLED_PAWN);
    } else {
        passed = !(enemy & m.frontSides[White][q]);
    }

    // Isolated: no own pawn on a neighbouring file anywhere on ranks 2 to 7.
    if (!(own & m.neighbourFiles[q & 7])) Add(score, ISOLATED_PAWN);

    // Protection by the pawns diagonally behind it.
    const uint64_t defenders = own & m.defenders[White][q];
    if (passed) {
        if (defenders & (defenders - 1))
            Add(score, PASSED_PROTECTED_TWICE);
        else if (defenders)
            Add(score, PASSED_PROTECTED_ONCE);
        else
            Add(score, PASSED_UNPROTECTED);
        const int ownRank = White ? q >> 3 : 7 - (q >> 3);
        if (ownRank == 5) Add(score, -SIXTH_RANK_UNPASSED);
    } else if (defenders) {
        Add(score, defenders & (defenders - 1) ? PROTECTED_TWICE : PROTECTED_ONCE);
    }
    return score;
}

// The rest of the pawn's score, which depends on the other pieces too: a
// passed pawn's protection by a pawn that can come up, bishops and forks
// ahead, the passed-pawn bonus and the sixth-rank pattern.
template <bool White>
inline Score PawnPieceTerm(const ChessBoard& board, int square, bool passed) {
    using S = EvalSide<White>;
    constexpr int F = S::AHEAD;
    const PieceWord* b = board.board;
    const int s = square;
    // Ranks counted from the pawn's own side.
    const int ownRank = RelativeRank<White>(s);

    Score score = 0;

    // A bishop just ahead on a diagonal.
    if (b[s + F - 1] == S::BISHOP || b[s + F + 1] == S::BISHOP) Add(score, BISHOP_AHEAD);

    // Pawn fork: two enemy pieces (not pawns) on the squares it attacks.
    if ((b[s + F - 1] & S::ENEMY_PIECE) && (b[s + F + 1] & S::ENEMY_PIECE)) Add(score, PAWN_FORK);

    if (passed) {
        bool isProtected = b[s - F - 1] == S::PAWN || b[s - F + 1] == S::PAWN;
        if (!isProtected) {
            // A passed pawn that a pawn can still come up to protect, or that
            // stands beside a pawn, counts as protected.
            isProtected = (b[s - F - 1] == EMPTY_SQUARE && b[s - 2 * F - 1] == S::PAWN) ||
                          (b[s - F + 1] == EMPTY_SQUARE && b[s - 2 * F + 1] == S::PAWN) ||
                          b[s - 1] == S::PAWN || b[s + 1] == S::PAWN;
            if (!isProtected) Add(score, PASSED_ALONE);
        }
        int bonus = PASSED_RANK[ownRank];
        if (!isProtected) bonus /= 2;
        // Each occupied square from the pawn to the last rank: the pawn itself
        // and every piece of either colour in its way.
        for (int t = s; b[t] != OFF_BOARD; t += F)
            if (b[t] != EMPTY_SQUARE) bonus += PASSED_OCCUPIED;
        Add(score, bonus);
    }

    if (ownRank == 5) {
        // The sixth-rank pattern against a king two ranks ahead. The branch
        // toward the h-file carries the extra 15, for both colours.
        const int k = White ? board.blackKingOffset : board.whiteKingOffset;
        const bool heavy = board.pieceCount[S::QUEEN_INDEX] + board.pieceCount[S::ROOK_INDEX] > 0;
        if (k == s + 2 * F + 1) {
            Add(score, SIXTH_KING_TOWARD_H);
            if (heavy && b[s + F + 1] != S::ENEMY_PAWN) {
                Add(score, SIXTH_HEAVY);
                if (b[s + 2] == OFF_BOARD) {
                    Add(score, SIXTH_EDGE);
                } else if (b[s + F + 3] != S::ENEMY_PAWN) {
                    Add(score, SIXTH_OPEN);
                    if (b[s + 2] == S::QUEEN) Add(score, SIXTH_QUEEN);
                }
            }
        } else if (k == s + 2 * F - 1) {
            if (heavy && b[s + F - 1] != S::ENEMY_PAWN) {
                Add(score, SIXTH_HEAVY);
                if (b[s - 2] == OFF_BOARD) {
                    Add(score, SIXTH_EDGE);
                } else if (b[s + F - 3] != S::ENEMY_PAWN) {
                    Add(score, SIXTH_OPEN);
                    if (b[s - 2] == S::QUEEN) Add(score, SIXTH_QUEEN);
                }
            }
        } else if (k == s + 2 * F + 2 || k == s + 2 * F - 2) {
            Add(score, SIXTH_KING_TWO_FILES);
        }
    }
    return score;
}

template <bool White>
Score EvalPawn(const ChessBoard& board, int square) {
    const uint64_t pawns = board.kinds[0];
    const uint64_t own = pawns & board.occupied[White ? 0 : 1];
    const uint64_t enemy = pawns & board.occupied[White ? 1 : 0];
    bool passed = false;
    Score score = PawnStructureTerm<White>(Square64[square], own, enemy, passed);
    Add(score, PawnPieceTerm<White>(board, square, passed));
    return score;
}

template Score EvalPawn<true>(const ChessBoard&, int);
template Score EvalPawn<false>(const ChessBoard&, int);

namespace {

// Recently met pawn structures, keyed by the squares of each side's pawns
// (as two sets of 64 bits, compared whole, so an entry is never taken for
// another structure). One table per thread: searches on different threads
// never share an entry.
struct PawnEntry {
    uint64_t white = ~uint64_t(0);  // no position has pawns on every square
    uint64_t black = ~uint64_t(0);
    uint64_t whitePassed = 0;
    uint64_t blackPassed = 0;
    Score structure = 0;  // White's structure terms minus Black's
};

// 16,384 entries, 640 KB a thread. With 4,096 a quarter of the bench's
// look-ups missed; four times as many entries took 1% off its work.
constexpr int PAWN_TABLE_SIZE = 16384;
thread_local PawnEntry pawnTable[PAWN_TABLE_SIZE];

// The piece terms of a pawn are zero unless it is passed, stands on its
// sixth rank, has an own bishop on a square diagonally ahead of it, or enemy
// pieces (not pawns) on both: only those pawns are visited. The
// sets may name a few more (a shift wraps across the board's edge), which is
// harmless.
template <bool White>
void AddPieceTerms(const ChessBoard& board, uint64_t pawns, uint64_t allPawns, uint64_t passed,
                   Score& score) {
    const uint64_t ownBishops = board.occupied[White ? 0 : 1] & board.kinds[2];
    const uint64_t enemyPieces = board.occupied[White ? 1 : 0] & ~allPawns;
    constexpr uint64_t SIXTH_RANK = White ? 0x0000FF0000000000ull : 0x0000000000FF0000ull;
    const uint64_t ownAhead =
        White ? (ownBishops >> 7) | (ownBishops >> 9) : (ownBishops << 7) | (ownBishops << 9);
    const uint64_t forks =
        White ? (enemyPieces >> 7) & (enemyPieces >> 9) : (enemyPieces << 7) & (enemyPieces << 9);
    pawns &= passed | SIXTH_RANK | ownAhead | forks;
    for (; pawns; pawns &= pawns - 1) {
        const int bit = __builtin_ctzll(pawns);
        const Score term = PawnPieceTerm<White>(board, OffsetOfBit(bit), (passed >> bit) & 1);
        Add(score, White ? term : -term);
    }
}

// The structure terms of one side's pawns, and which of them are passed.
template <bool White>
Score StructureOf(uint64_t own, uint64_t enemy, uint64_t& passedSet) {
    Score sum = 0;
    passedSet = 0;
    for (uint64_t pawns = own; pawns; pawns &= pawns - 1) {
        const int bit = __builtin_ctzll(pawns);
        bool passed = false;
        Add(sum, PawnStructureTerm<White>(bit, own, enemy, passed));
        if (passed) passedSet |= uint64_t(1) << bit;
    }
    return sum;
}

}  // namespace

Score PawnsTerm(const ChessBoard& board, uint64_t white, uint64_t black) {
    uint64_t mix = (white * 0x9E3779B97F4A7C15ull) ^ (black * 0xC2B2AE3D27D4EB4Full);
    PawnEntry& entry = pawnTable[(mix >> 40) % PAWN_TABLE_SIZE];
    if (entry.white != white || entry.black != black) {
        entry.white = white;
        entry.black = black;
        Score structure = StructureOf<true>(white, black, entry.whitePassed);
        Add(structure, -StructureOf<false>(black, white, entry.blackPassed));
        entry.structure = structure;
    }
    Score score = entry.structure;
    AddPieceTerms<true>(board, white, white | black, entry.whitePassed, score);
    AddPieceTerms<false>(board, black, white | black, entry.blackPassed, score);
    return score;
}
