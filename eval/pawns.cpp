#include "eval/pawns.h"

#include "eval/evalside.h"

using namespace evaldetail;

namespace {

// clang-format off
constexpr PrintedTable PAWN_TABLE = {
     0,  0,  0,  0,  0,  0,  0,  0,   // rank 8
     0,  0,  0,  0,  0,  0,  0,  0,   // rank 7
     0,  0,  0,  0,  0,  0,  0,  0,   // rank 6
     0,  0,  1,  3,  3,  1,  0,  0,   // rank 5
     0,  0,  4,  7,  7,  4,  0,  0,   // rank 4
     1,  0, -1,  1,  1, -1,  0,  1,   // rank 3
     0,  0,  1, -1, -1,  1,  0,  0,   // rank 2
     0,  0,  0,  0,  0,  0,  0,  0,   // rank 1
};
// clang-format on

constexpr OffsetTable PAWN_SQUARES[2] = {ByOffset(PAWN_TABLE, false), ByOffset(PAWN_TABLE, true)};

// Passed-pawn bonus by the pawn's rank counted from its own side (0 = first).
constexpr int PASSED_BONUS[8] = {0, 0, 0, 0, 50, 75, 150, 0};

// The a-file square of the given absolute rank (0..7).
constexpr int RankStart(int rank) { return OFFSET_A1 + 12 * rank; }

}  // namespace

// The part of a pawn's score that depends on the pawns alone: its square,
// rook pawn, doubled, isolated, the protection bonuses and the unpassed
// sixth-rank pawn. Sets whether the pawn is passed.
template <bool White>
Score PawnStructureTerm(const ChessBoard& board, int square, int fileIndex, bool& passed) {
    using S = EvalSide<White>;
    constexpr int F = S::AHEAD;
    const PieceWord* b = board.board;
    const int s = square;

    Score score = PAWN_SQUARES[White][s];

    // Rook pawns are worth less.
    if (fileIndex == 0 || fileIndex == 7) Add(score, -10);

    // Forward scan: a pawn of either colour ahead ends it; an enemy pawn ahead
    // or beside any square ahead means the pawn is not passed. Other pieces on
    // the file do not stop the scan.
    passed = true;
    for (int t = s + F; b[t] != OFF_BOARD; t += F) {
        if (b[t] == S::PAWN) {
            Add(score, -14);  // doubled
            passed = false;
            break;
        }
        if (b[t] == S::ENEMY_PAWN) {
            passed = false;
            break;
        }
        if (b[t - 1] == S::ENEMY_PAWN || b[t + 1] == S::ENEMY_PAWN) passed = false;
    }

    // Isolated: no own pawn on a neighbouring file anywhere on ranks 2 to 7.
    bool neighbour = false;
    for (int rank = 1; rank <= 6 && !neighbour; ++rank) {
        int a = RankStart(rank) + fileIndex;
        neighbour = b[a - 1] == S::PAWN || b[a + 1] == S::PAWN;
    }
    if (!neighbour) Add(score, -12);

    // Protection by the pawns diagonally behind it.
    const bool behindLeft = b[s - F - 1] == S::PAWN;
    const bool behindRight = b[s - F + 1] == S::PAWN;
    if (behindLeft && behindRight)
        Add(score, passed ? 45 : 5);
    else if (behindLeft || behindRight)
        Add(score, passed ? 40 : 3);
    else if (passed)
        Add(score, 18);

    if (RelativeRank<White>(s) == 5 && !passed) Add(score, 10);
    return score;
}

// The rest of the pawn's score, which depends on the other pieces too: a
// passed pawn's protection by a pawn that can come up, bishops and forks
// ahead, the passed-pawn bonus and the sixth-rank pattern.
template <bool White>
Score PawnPieceTerm(const ChessBoard& board, int square, bool passed) {
    using S = EvalSide<White>;
    constexpr int F = S::AHEAD;
    const PieceWord* b = board.board;
    const int s = square;
    // Ranks counted from the pawn's own side.
    const int ownRank = RelativeRank<White>(s);

    Score score = 0;

    // A bishop just ahead on a diagonal.
    if (b[s + F - 1] == S::BISHOP || b[s + F + 1] == S::BISHOP) Add(score, 2);

    // Pawn fork: two enemy pieces (not pawns) on the squares it attacks.
    if ((b[s + F - 1] & S::ENEMY_PIECE) && (b[s + F + 1] & S::ENEMY_PIECE)) Add(score, 30);

    if (passed) {
        bool isProtected = b[s - F - 1] == S::PAWN || b[s - F + 1] == S::PAWN;
        if (!isProtected) {
            // A passed pawn that a pawn can still come up to protect, or that
            // stands beside a pawn, counts as protected.
            isProtected = (b[s - F - 1] == EMPTY_SQUARE && b[s - 2 * F - 1] == S::PAWN) ||
                          (b[s - F + 1] == EMPTY_SQUARE && b[s - 2 * F + 1] == S::PAWN) ||
                          b[s - 1] == S::PAWN || b[s + 1] == S::PAWN;
            if (!isProtected) Add(score, -8);
        }
        int bonus = PASSED_BONUS[ownRank];
        if (!isProtected) bonus /= 2;
        // Each occupied square from the pawn to the last rank: the pawn itself
        // and every piece of either colour in its way.
        for (int t = s; b[t] != OFF_BOARD; t += F)
            if (b[t] != EMPTY_SQUARE) bonus -= 8;
        Add(score, bonus);
    }

    if (ownRank == 5) {
        // The sixth-rank pattern against a king two ranks ahead. The branch
        // toward the h-file carries the extra 15, for both colours.
        const int k = White ? board.blackKingOffset : board.whiteKingOffset;
        const bool heavy = board.pieceCount[S::QUEEN_INDEX] + board.pieceCount[S::ROOK_INDEX] > 0;
        if (k == s + 2 * F + 1) {
            Add(score, 15);
            if (heavy && b[s + F + 1] != S::ENEMY_PAWN) {
                Add(score, 5);
                if (b[s + 2] == OFF_BOARD) {
                    Add(score, 3);
                } else if (b[s + F + 3] != S::ENEMY_PAWN) {
                    Add(score, 5);
                    if (b[s + 2] == S::QUEEN) Add(score, 50);
                }
            }
        } else if (k == s + 2 * F - 1) {
            if (heavy && b[s + F - 1] != S::ENEMY_PAWN) {
                Add(score, 5);
                if (b[s - 2] == OFF_BOARD) {
                    Add(score, 3);
                } else if (b[s + F - 3] != S::ENEMY_PAWN) {
                    Add(score, 5);
                    if (b[s - 2] == S::QUEEN) Add(score, 50);
                }
            }
        } else if (k == s + 2 * F + 2 || k == s + 2 * F - 2) {
            Add(score, 5);
        }
    }
    return score;
}

template <bool White>
Score EvalPawn(const ChessBoard& board, int square, int fileIndex, int /*rankStartSquare*/) {
    bool passed = false;
    Score score = PawnStructureTerm<White>(board, square, fileIndex, passed);
    Add(score, PawnPieceTerm<White>(board, square, passed));
    return score;
}

template Score EvalPawn<true>(const ChessBoard&, int, int, int);
template Score EvalPawn<false>(const ChessBoard&, int, int, int);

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
// sixth rank, or has a piece (not a pawn) on a square diagonally ahead of it:
// only those pawns are visited. The sets may name a few more (a shift wraps
// across the board's edge), which is harmless.
template <bool White>
void AddPieceTerms(const ChessBoard& board, uint64_t pawns, uint64_t allPawns, uint64_t passed,
                   Score& score) {
    const uint64_t pieces = (board.occupied[0] | board.occupied[1]) & ~allPawns;
    constexpr uint64_t SIXTH_RANK = White ? 0x0000FF0000000000ull : 0x0000000000FF0000ull;
    const uint64_t piecesAhead =
        White ? (pieces >> 7) | (pieces >> 9) : (pieces << 7) | (pieces << 9);
    pawns &= passed | SIXTH_RANK | piecesAhead;
    for (; pawns; pawns &= pawns - 1) {
        const int bit = __builtin_ctzll(pawns);
        const Score term = PawnPieceTerm<White>(board, OffsetOfBit(bit), (passed >> bit) & 1);
        Add(score, White ? term : -term);
    }
}

// The structure terms of one side's pawns, and which of them are passed.
template <bool White>
Score StructureOf(const ChessBoard& board, uint64_t pawns, uint64_t& passedSet) {
    Score sum = 0;
    passedSet = 0;
    for (; pawns; pawns &= pawns - 1) {
        const int bit = __builtin_ctzll(pawns);
        const int o = OffsetOfBit(bit);
        bool passed = false;
        Add(sum, PawnStructureTerm<White>(board, o, FileAt(o), passed));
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
        Score structure = StructureOf<true>(board, white, entry.whitePassed);
        Add(structure, -StructureOf<false>(board, black, entry.blackPassed));
        entry.structure = structure;
    }
    Score score = entry.structure;
    AddPieceTerms<true>(board, white, white | black, entry.whitePassed, score);
    AddPieceTerms<false>(board, black, white | black, entry.blackPassed, score);
    return score;
}
