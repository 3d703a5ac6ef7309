#include "eval/modern.h"

#include "board/lines.h"
#include "eval/endgame.h"

namespace moderneval {

namespace {

// Squares are bits of 64-square sets: bit 8 * rank + file (a1 = 0, h8 = 63).
constexpr uint64_t FILE_A = 0x0101010101010101ull;
constexpr uint64_t FILE_H = FILE_A << 7;
constexpr uint64_t RANK_1 = 0xFFull;

constexpr int FileOfBit(int q) { return q & 7; }
constexpr int RankOfBit(int q) { return q >> 3; }
constexpr uint64_t Bit(int q) { return uint64_t(1) << q; }

inline int Count(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return int((x * 0x0101010101010101ull) >> 56);
}

inline int Lowest(uint64_t x) { return __builtin_ctzll(x); }
inline int Highest(uint64_t x) { return 63 - __builtin_clzll(x); }

constexpr int Distance(int a, int b) {
    const int df = FileOfBit(a) - FileOfBit(b), dr = RankOfBit(a) - RankOfBit(b);
    const int f = df < 0 ? -df : df, r = dr < 0 ? -dr : dr;
    return f > r ? f : r;
}

// The rank of a square counted from the side's own back rank (0 = first).
template <bool White>
constexpr int OwnRank(int q) {
    return White ? RankOfBit(q) : 7 - RankOfBit(q);
}

// The index of a square in a half-board table from the side's point of view.
template <bool White>
constexpr int HalfBoard(int q) {
    const int f = FileOfBit(q);
    return 4 * OwnRank<White>(q) + (f < 4 ? f : 7 - f);
}

// The squares the side's pawns attack.
template <bool White>
inline uint64_t PawnAttacks(uint64_t pawns) {
    if constexpr (White)
        return ((pawns & ~FILE_H) << 9) | ((pawns & ~FILE_A) << 7);
    else
        return ((pawns & ~FILE_H) >> 7) | ((pawns & ~FILE_A) >> 9);
}

// The squares one rank ahead for the side.
template <bool White>
inline uint64_t Ahead(uint64_t set) {
    return White ? set << 8 : set >> 8;
}

// The squares a slider reaches along one ray, up to and including the first
// piece (rays of lines::RAYS; Up when the ray runs toward higher bits).
template <int R, bool Up>
inline uint64_t RayAttack(int q, uint64_t occupied) {
    uint64_t ray = lines::RAYS.set[R][q];
    const uint64_t blockers = ray & occupied;
    if (blockers) ray ^= lines::RAYS.set[R][Up ? Lowest(blockers) : Highest(blockers)];
    return ray;
}

inline uint64_t BishopAttacks(int q, uint64_t occupied) {
    return RayAttack<0, true>(q, occupied) | RayAttack<1, true>(q, occupied) |
           RayAttack<5, false>(q, occupied) | RayAttack<6, false>(q, occupied);
}

inline uint64_t RookAttacks(int q, uint64_t occupied) {
    return RayAttack<2, true>(q, occupied) | RayAttack<3, true>(q, occupied) |
           RayAttack<4, false>(q, occupied) | RayAttack<7, false>(q, occupied);
}

// Per side ([White]) and square: the file ahead of it, the neighbouring files
// ahead of it, the neighbouring files level with and behind it.
struct Masks {
    uint64_t front[2][64] = {};
    uint64_t frontSides[2][64] = {};
    uint64_t behindSides[2][64] = {};
    uint64_t neighbourFiles[8] = {};
    constexpr Masks() {
        for (int white = 0; white < 2; ++white)
            for (int q = 0; q < 64; ++q) {
                const int f = FileOfBit(q), r = RankOfBit(q);
                for (int k = 0; k < 8; ++k) {
                    const bool ahead = white ? k > r : k < r;
                    for (int g = f - 1; g <= f + 1; ++g) {
                        if (g < 0 || g > 7) continue;
                        const uint64_t b = uint64_t(1) << (8 * k + g);
                        if (ahead && g == f) front[white][q] |= b;
                        if (ahead && g != f) frontSides[white][q] |= b;
                        if (!ahead && g != f) behindSides[white][q] |= b;
                    }
                }
            }
        for (int f = 0; f < 8; ++f) {
            if (f > 0) neighbourFiles[f] |= FILE_A << (f - 1);
            if (f < 7) neighbourFiles[f] |= FILE_A << (f + 1);
        }
    }
};
constexpr Masks MASKS;

// The pieces of the position by side ([0] White, [1] Black) and kind.
struct Sets {
    uint64_t own[2];
    uint64_t pawns[2], knights[2], bishops[2], rooks[2], queens[2];
    uint64_t all;
    int king[2];
};

Sets SetsOf(const ChessBoard& board) {
    Sets s;
    for (int c = 0; c < 2; ++c) {
        const uint64_t o = board.occupied[c];
        s.own[c] = o;
        s.pawns[c] = o & board.kinds[KIND_PAWN];
        s.knights[c] = o & board.kinds[KIND_KNIGHT];
        s.bishops[c] = o & board.kinds[KIND_BISHOP];
        s.rooks[c] = o & board.kinds[KIND_ROOK];
        s.queens[c] = o & board.kinds[KIND_QUEEN];
    }
    s.all = board.occupied[0] | board.occupied[1];
    s.king[0] = Square64[board.whiteKingOffset];
    s.king[1] = Square64[board.blackKingOffset];
    return s;
}

// The sink of the plain evaluation: the weighted sums, in White's view.
struct ScoreSink {
    const WeightPair* w;
    int mg = 0, eg = 0;
    int units[2] = {0, 0};  // [0] against Black's king, [1] against White's
    // count is White's minus Black's.
    void Add(int weight, int count) {
        mg += count * w[weight].mg;
        eg += count * w[weight].eg;
    }
    // Units of the attack by the side (White true) on the enemy king.
    void AddUnits(bool byWhite, int weight, int count) {
        units[byWhite ? 0 : 1] += count * w[weight].mg;
    }
};

// The sink of the tuner: the counts themselves.
struct TraceSink {
    Trace* t;
    void Add(int weight, int count) { t->linear[weight] = int16_t(t->linear[weight] + count); }
    void AddUnits(bool byWhite, int weight, int count) {
        int16_t& u = t->units[byWhite ? 0 : 1][weight - ATTACK_UNITS];
        u = int16_t(u + count);
    }
};

// The terms of one side's pawns that depend on the pawns alone: material,
// squares, doubled, isolated, backward and connected pawns; and which pawns
// are passed.
template <bool White, class Sink>
uint64_t PawnStructure(const Sets& s, Sink& sink) {
    constexpr int c = White ? 0 : 1;
    constexpr int sign = White ? 1 : -1;
    const uint64_t own = s.pawns[c], enemy = s.pawns[1 - c];
    const uint64_t ownAttacks = PawnAttacks<White>(own);
    const uint64_t enemyAttacks = PawnAttacks<!White>(enemy);
    uint64_t passed = 0;
    for (uint64_t set = own; set; set &= set - 1) {
        const int q = Lowest(set);
        const int r = OwnRank<White>(q);
        sink.Add(MATERIAL + KIND_PAWN, sign);
        sink.Add(SQUARES + KIND_PAWN * HALF_BOARD + HalfBoard<White>(q), sign);
        if (own & MASKS.front[White][q]) sink.Add(DOUBLED_PAWN, sign);
        const bool isolated = !(own & MASKS.neighbourFiles[FileOfBit(q)]);
        if (isolated) sink.Add(ISOLATED_PAWN, sign);
        // Backward: every neighbour is ahead of it, and an enemy pawn holds
        // the square it would step to.
        if (!isolated && !(own & MASKS.behindSides[White][q]) &&
            (Ahead<White>(Bit(q)) & enemyAttacks))
            sink.Add(BACKWARD_PAWN, sign);
        const uint64_t beside = ((Bit(q) & ~FILE_H) << 1) | ((Bit(q) & ~FILE_A) >> 1);
        if ((own & beside) || (ownAttacks & Bit(q))) sink.Add(CONNECTED_PAWN + r, sign);
        if (!(enemy & (MASKS.front[White][q] | MASKS.frontSides[White][q]))) passed |= Bit(q);
    }
    return passed;
}

// Recently met pawn structures with their pawn-only terms, one table per
// thread, keyed by both sides' pawn sets compared whole.
struct PawnEntry {
    uint64_t white = ~uint64_t(0);  // no position has pawns on every square
    uint64_t black = ~uint64_t(0);
    uint64_t passed[2] = {0, 0};
    int32_t mg = 0, eg = 0;
};
constexpr int PAWN_CACHE_SIZE = 16384;
thread_local PawnEntry pawnCache[PAWN_CACHE_SIZE];

// Everything the side's pieces attack, gathered while they are scored.
struct Attacks {
    uint64_t all[2] = {0, 0};    // by anything
    uint64_t twice[2] = {0, 0};  // by two or more
    uint64_t byPawns[2] = {0, 0};
    uint64_t byMinors[2] = {0, 0};  // knights and bishops
    uint64_t byKnights[2] = {0, 0}, byBishops[2] = {0, 0};
    uint64_t byRooks[2] = {0, 0}, byQueens[2] = {0, 0};
    uint64_t byKing[2] = {0, 0};
    uint64_t zone[2] = {0, 0};  // the squares around each side's king
    int attackers[2] = {0, 0};  // pieces attacking the enemy king's zone
    int zoneHits[2] = {0, 0};   // attacked squares of that zone, counted per piece
    bool queenAttacks[2] = {false, false};

    void Note(int c, uint64_t a) {
        twice[c] |= all[c] & a;
        all[c] |= a;
    }
};

// The side's knights, bishops, rooks and queens: material, squares, mobility,
// rook files and the seventh rank, outposts, the attack on the enemy king.
template <bool White, class Sink>
void Pieces(const Sets& s, Attacks& at, Sink& sink) {
    constexpr int c = White ? 0 : 1, e = 1 - c;
    constexpr int sign = White ? 1 : -1;
    const uint64_t area = ~(s.pawns[c] | Bit(s.king[c]) | at.byPawns[e]);
    const uint64_t enemyZone = at.zone[e];
    const uint64_t allPawns = s.pawns[0] | s.pawns[1];

    auto attackOnKing = [&](uint64_t a, int kind) {
        if (!(a & enemyZone)) return;
        ++at.attackers[c];
        at.zoneHits[c] += Count(a & enemyZone);
        sink.AddUnits(White, ATTACK_UNITS + kind - KIND_KNIGHT, 1);
        if (kind == KIND_QUEEN) at.queenAttacks[c] = true;
    };
    // An outpost: ranks 4 to 6, guarded by an own pawn, and no enemy pawn on
    // the neighbouring files ahead that could chase the piece away.
    auto outpost = [&](int q) {
        const int r = OwnRank<White>(q);
        return r >= 3 && r <= 5 && (at.byPawns[c] & Bit(q)) &&
               !(s.pawns[e] & MASKS.frontSides[White][q]);
    };

    for (uint64_t set = s.knights[c]; set; set &= set - 1) {
        const int q = Lowest(set);
        const uint64_t a = lines::KNIGHT_SQUARES.set[q];
        sink.Add(MATERIAL + KIND_KNIGHT, sign);
        sink.Add(SQUARES + KIND_KNIGHT * HALF_BOARD + HalfBoard<White>(q), sign);
        sink.Add(MOBILITY_KNIGHT + Count(a & area), sign);
        if (outpost(q)) sink.Add(KNIGHT_OUTPOST, sign);
        at.Note(c, a);
        at.byKnights[c] |= a;
        attackOnKing(a, KIND_KNIGHT);
    }
    if (Count(s.bishops[c]) >= 2) sink.Add(BISHOP_PAIR, sign);
    for (uint64_t set = s.bishops[c]; set; set &= set - 1) {
        const int q = Lowest(set);
        // Through the own queen: the pair share the diagonal's squares.
        const uint64_t a = BishopAttacks(q, s.all & ~s.queens[c]);
        sink.Add(MATERIAL + KIND_BISHOP, sign);
        sink.Add(SQUARES + KIND_BISHOP * HALF_BOARD + HalfBoard<White>(q), sign);
        sink.Add(MOBILITY_BISHOP + Count(a & area), sign);
        if (outpost(q)) sink.Add(BISHOP_OUTPOST, sign);
        at.Note(c, a);
        at.byBishops[c] |= a;
        attackOnKing(a, KIND_BISHOP);
    }
    for (uint64_t set = s.rooks[c]; set; set &= set - 1) {
        const int q = Lowest(set);
        // Through the own queen and rooks: batteries on a file.
        const uint64_t a = RookAttacks(q, s.all & ~(s.queens[c] | s.rooks[c]));
        sink.Add(MATERIAL + KIND_ROOK, sign);
        sink.Add(SQUARES + KIND_ROOK * HALF_BOARD + HalfBoard<White>(q), sign);
        sink.Add(MOBILITY_ROOK + Count(a & area), sign);
        const uint64_t file = FILE_A << FileOfBit(q);
        if (!(file & allPawns))
            sink.Add(ROOK_OPEN_FILE, sign);
        else if (!(file & s.pawns[c]))
            sink.Add(ROOK_HALF_OPEN_FILE, sign);
        if (OwnRank<White>(q) == 6) {
            constexpr uint64_t SEVENTH = White ? RANK_1 << 48 : RANK_1 << 8;
            if (OwnRank<White>(s.king[e]) == 7 || (s.pawns[e] & SEVENTH))
                sink.Add(ROOK_SEVENTH, sign);
        }
        at.Note(c, a);
        at.byRooks[c] |= a;
        attackOnKing(a, KIND_ROOK);
    }
    for (uint64_t set = s.queens[c]; set; set &= set - 1) {
        const int q = Lowest(set);
        const uint64_t a = BishopAttacks(q, s.all) | RookAttacks(q, s.all);
        sink.Add(MATERIAL + KIND_QUEEN, sign);
        sink.Add(SQUARES + KIND_QUEEN * HALF_BOARD + HalfBoard<White>(q), sign);
        sink.Add(MOBILITY_QUEEN + Count(a & area), sign);
        at.Note(c, a);
        at.byQueens[c] |= a;
        attackOnKing(a, KIND_QUEEN);
    }
    at.byMinors[c] = at.byKnights[c] | at.byBishops[c];
}

// The side's king: its square, the pawns in front of it and the enemy's
// storming ones, the files by it, a king stuck in the centre, and the enemy's
// attack on it (the units are the enemy's; active says whether they count).
template <bool White, class Sink>
bool KingSafety(const ChessBoard& board, const Sets& s, const Attacks& at, Sink& sink) {
    constexpr int c = White ? 0 : 1, e = 1 - c;
    constexpr int sign = White ? 1 : -1;
    const int k = s.king[c];
    sink.Add(SQUARES + KIND_KING * HALF_BOARD + HalfBoard<White>(k), sign);

    // The king's file and its neighbours (a king on an edge file looks at the
    // two files beside the edge).
    const int kf = FileOfBit(k);
    const int centre = kf < 1 ? 1 : kf > 6 ? 6 : kf;
    const int kr = OwnRank<White>(k);
    for (int f = centre - 1; f <= centre + 1; ++f) {
        const uint64_t file = FILE_A << f;
        const uint64_t own = s.pawns[c] & file, enemy = s.pawns[e] & file;
        // The nearest own pawn ahead of the king on the file.
        uint64_t ownAhead = 0, enemyAhead = 0;
        for (uint64_t p = own; p; p &= p - 1)
            if (OwnRank<White>(Lowest(p)) > kr) ownAhead |= Bit(Lowest(p));
        for (uint64_t p = enemy; p; p &= p - 1)
            if (OwnRank<White>(Lowest(p)) > kr) enemyAhead |= Bit(Lowest(p));
        if (ownAhead) {
            const int nearest = White ? Lowest(ownAhead) : Highest(ownAhead);
            const int d = OwnRank<White>(nearest) - kr;
            sink.Add(SHIELD_PAWN + (d < 3 ? d - 1 : 2), sign);
        } else {
            sink.Add(SHIELD_PAWN + 3, sign);
        }
        if (enemyAhead) {
            const int nearest = White ? Lowest(enemyAhead) : Highest(enemyAhead);
            const int d = OwnRank<White>(nearest) - kr;
            sink.Add(STORM_PAWN + (d < 5 ? d - 1 : 4), sign);
        }
        if (!own && !enemy)
            sink.Add(KING_OPEN_FILE, sign);
        else if (!own)
            sink.Add(KING_HALF_OPEN_FILE, sign);
    }

    // A king on the d- or e-file while the enemy queen is on.
    if ((kf == 3 || kf == 4) && s.queens[e]) {
        constexpr uint16_t KING_MOVED = White ? FLAG_WHITE_KING_MOVED : FLAG_BLACK_KING_MOVED;
        constexpr uint16_t ROOKS_MOVED = White ? FLAG_WHITE_H_ROOK_MOVED | FLAG_WHITE_A_ROOK_MOVED
                                               : FLAG_BLACK_H_ROOK_MOVED | FLAG_BLACK_A_ROOK_MOVED;
        const bool canCastle =
            !(board.flags & KING_MOVED) && (board.flags & ROOKS_MOVED) != ROOKS_MOVED;
        sink.Add(canCastle ? KING_IN_CENTER_CAN_CASTLE : KING_IN_CENTER, sign);
    }

    // The enemy's attack: its pieces on the zone were counted as they were
    // scored; here the attacked squares, the safe checks, the zone squares
    // only the king defends, and whether the enemy has a queen at all.
    const bool byWhite = !White;
    sink.AddUnits(byWhite, ZONE_ATTACK_UNITS, at.zoneHits[e]);
    // A check is safe on a square the defender does not hold, or holds with
    // the king alone while the attacker has it covered twice.
    const uint64_t safe = (~at.all[c] | (at.byKing[c] & ~at.twice[c] & at.twice[e])) & ~s.own[e];
    const uint64_t knightChecks = lines::KNIGHT_SQUARES.set[k] & at.byKnights[e] & safe;
    const uint64_t diagonal = BishopAttacks(k, s.all), straight = RookAttacks(k, s.all);
    const uint64_t bishopChecks = diagonal & at.byBishops[e] & safe;
    const uint64_t rookChecks = straight & at.byRooks[e] & safe;
    const uint64_t queenChecks = (diagonal | straight) & at.byQueens[e] & safe;
    sink.AddUnits(byWhite, SAFE_CHECK_UNITS + 0, Count(knightChecks));
    sink.AddUnits(byWhite, SAFE_CHECK_UNITS + 1, Count(bishopChecks));
    sink.AddUnits(byWhite, SAFE_CHECK_UNITS + 2, Count(rookChecks));
    sink.AddUnits(byWhite, SAFE_CHECK_UNITS + 3, Count(queenChecks));
    const uint64_t defendedBesidesKing = at.all[c] & ~(at.byKing[c] & ~at.twice[c]);
    sink.AddUnits(byWhite, WEAK_ZONE_UNITS, Count(at.zone[c] & at.all[e] & ~defendedBesidesKing));
    if (!s.queens[e]) sink.AddUnits(byWhite, NO_QUEEN_UNITS, 1);
    return at.attackers[e] >= 2 || at.queenAttacks[e];
}

// Threats of the side: enemy pieces attacked by pawns, rooks and queens
// attacked by minor pieces, queens by rooks, and pieces attacked and not
// defended.
template <bool White, class Sink>
void Threats(const Sets& s, const Attacks& at, Sink& sink) {
    constexpr int c = White ? 0 : 1, e = 1 - c;
    constexpr int sign = White ? 1 : -1;
    const uint64_t pieces = s.knights[e] | s.bishops[e] | s.rooks[e] | s.queens[e];
    sink.Add(THREAT_BY_PAWN, sign * Count(at.byPawns[c] & pieces));
    sink.Add(THREAT_BY_MINOR_ON_ROOK, sign * Count(at.byMinors[c] & s.rooks[e]));
    sink.Add(THREAT_BY_MINOR_ON_QUEEN, sign * Count(at.byMinors[c] & s.queens[e]));
    sink.Add(THREAT_BY_ROOK_ON_QUEEN, sign * Count(at.byRooks[c] & s.queens[e]));
    sink.Add(HANGING, sign * Count(pieces & at.all[c] & ~at.all[e]));
}

// The side's passed pawns by what is around them: the way ahead, the stop
// square, their support, the kings' distances, and, with only pawns left to
// the enemy, the rule of the square.
template <bool White, class Sink>
void PassedPawns(const ChessBoard& board, const Sets& s, const Attacks& at, uint64_t passed,
                 bool enemyHasPieces, Sink& sink) {
    constexpr int c = White ? 0 : 1, e = 1 - c;
    constexpr int sign = White ? 1 : -1;
    bool unstoppable = false;
    for (; passed; passed &= passed - 1) {
        const int q = Lowest(passed);
        const int r = OwnRank<White>(q);
        const int stop = White ? q + 8 : q - 8;  // a passed pawn is below its last rank
        const uint64_t path = MASKS.front[White][q];
        sink.Add(PASSED_RANK + r, sign);
        if (!(path & s.all)) sink.Add(PASSED_FREE_PATH + r, sign);
        if (!(at.all[e] & Bit(stop))) sink.Add(PASSED_SAFE_STOP + r, sign);
        const uint64_t beside = ((Bit(q) & ~FILE_H) << 1) | ((Bit(q) & ~FILE_A) >> 1);
        if ((at.byPawns[c] & Bit(q)) || (s.pawns[c] & beside)) sink.Add(PASSED_SUPPORTED + r, sign);
        const int own = Distance(s.king[c], stop), enemy = Distance(s.king[e], stop);
        sink.Add(PASSED_OWN_KING + r, sign * (own < 5 ? own : 5));
        sink.Add(PASSED_ENEMY_KING + r, sign * (enemy < 5 ? enemy : 5));
        if (!enemyHasPieces && !unstoppable && !(path & s.all)) {
            // The enemy king catches the pawn if it stands in the pawn's
            // square: its distance to the queening square, one less when it
            // is to move, against the pawn's (which steps two at first).
            const int queening = White ? 56 + FileOfBit(q) : FileOfBit(q);
            const int pawnSteps = r == 1 ? 5 : 7 - r;
            const int kingSteps =
                Distance(s.king[e], queening) - (board.WhiteToMove() == !White ? 1 : 0);
            if (kingSteps > pawnSteps) unstoppable = true;
        }
    }
    if (unstoppable) sink.Add(PASSED_UNSTOPPABLE, sign);
}

// How much of an advantage of the side its material can turn into a win, out
// of SCALE_FULL.
template <bool White>
int ScaleOf(const Sets& s) {
    constexpr int c = White ? 0 : 1, e = 1 - c;
    const int minors = Count(s.knights[c] | s.bishops[c]);
    const int pieces = 3 * minors + 5 * Count(s.rooks[c]) + 9 * Count(s.queens[c]);
    const int enemyPieces =
        3 * Count(s.knights[e] | s.bishops[e]) + 5 * Count(s.rooks[e]) + 9 * Count(s.queens[e]);
    if (!s.pawns[c]) {
        // Without pawns a minor piece cannot mate, nor can two knights, and a
        // lead of at most a minor piece rarely wins.
        if (pieces <= 3) return 0;
        if (pieces == 6 && Count(s.knights[c]) == 2 && !enemyPieces && !s.pawns[e]) return 0;
        if (pieces - enemyPieces <= 3) return SCALE_FULL / 4;
    }
    // One bishop each on squares of opposite colours and nothing else.
    constexpr uint64_t LIGHT = 0x55AA55AA55AA55AAull;
    if (pieces == 3 && enemyPieces == 3 && Count(s.bishops[c]) == 1 && Count(s.bishops[e]) == 1 &&
        !(s.bishops[c] & LIGHT) != !(s.bishops[e] & LIGHT))
        return SCALE_FULL / 2;
    return SCALE_FULL;
}

// A bare king against enough to mate it: the stronger side drives it to the
// edge and the corner and brings its own king close. From White's view.
int MatingTerm(const ChessBoard& board, const Sets& s) {
    for (int c = 0; c < 2; ++c) {
        const int e = 1 - c;
        if (s.own[e] != Bit(s.king[e])) continue;  // not a bare king
        const int minors = Count(s.knights[c] | s.bishops[c]);
        const bool enough =
            s.rooks[c] || s.queens[c] || Count(s.bishops[c]) >= 2 || (s.bishops[c] && minors >= 2);
        if (!enough) continue;
        const int df = FileOfBit(s.king[0]) - FileOfBit(s.king[1]);
        const int dr = RankOfBit(s.king[0]) - RankOfBit(s.king[1]);
        const int weakKing = c == 0 ? board.blackKingOffset : board.whiteKingOffset;
        const int term = MATING_BONUS + MATING_CORNER * CornerBonus(weakKing) -
                         MATING_KING_DISTANCE * (df * df + dr * dr);
        return c == 0 ? term : -term;
    }
    return 0;
}

// The whole evaluation into a sink; returns whether each side's attack on
// the enemy king counts ([0] White's) through active, and the phase, the
// scales and the mating term through the out-parameters.
template <class Sink, bool Cached>
void EvaluateInto(const ChessBoard& board, Sink& sink, bool active[2], int& phase, int scale[2],
                  int& mating) {
    const Sets s = SetsOf(board);
    Attacks at;
    at.byPawns[0] = PawnAttacks<true>(s.pawns[0]);
    at.byPawns[1] = PawnAttacks<false>(s.pawns[1]);
    for (int c = 0; c < 2; ++c) {
        at.byKing[c] = lines::KING_SQUARES.set[s.king[c]];
        at.all[c] = at.byPawns[c];
        at.Note(c, at.byKing[c]);
    }
    // A king's zone: its square, the squares around it and the rank beyond
    // those toward the enemy.
    {
        const uint64_t w = at.byKing[0] | Bit(s.king[0]);
        const uint64_t b = at.byKing[1] | Bit(s.king[1]);
        at.zone[0] = w | Ahead<true>(w);
        at.zone[1] = b | Ahead<false>(b);
    }

    uint64_t passed[2];
    if constexpr (Cached) {
        const uint64_t wp = s.pawns[0], bp = s.pawns[1];
        const uint64_t mix = (wp * 0x9E3779B97F4A7C15ull) ^ (bp * 0xC2B2AE3D27D4EB4Full);
        PawnEntry& entry = pawnCache[(mix >> 40) % PAWN_CACHE_SIZE];
        if (entry.white != wp || entry.black != bp) {
            ScoreSink pawns{sink.w};
            entry.passed[0] = PawnStructure<true>(s, pawns);
            entry.passed[1] = PawnStructure<false>(s, pawns);
            entry.white = wp;
            entry.black = bp;
            entry.mg = pawns.mg;
            entry.eg = pawns.eg;
        }
        sink.mg += entry.mg;
        sink.eg += entry.eg;
        passed[0] = entry.passed[0];
        passed[1] = entry.passed[1];
    } else {
        passed[0] = PawnStructure<true>(s, sink);
        passed[1] = PawnStructure<false>(s, sink);
    }

    Pieces<true>(s, at, sink);
    Pieces<false>(s, at, sink);
    // The attack on Black's king is White's: active[0]; on White's, active[1].
    active[1] = KingSafety<true>(board, s, at, sink);
    active[0] = KingSafety<false>(board, s, at, sink);
    Threats<true>(s, at, sink);
    Threats<false>(s, at, sink);
    const bool whitePieces = (s.knights[0] | s.bishops[0] | s.rooks[0] | s.queens[0]) != 0;
    const bool blackPieces = (s.knights[1] | s.bishops[1] | s.rooks[1] | s.queens[1]) != 0;
    PassedPawns<true>(board, s, at, passed[0], blackPieces, sink);
    PassedPawns<false>(board, s, at, passed[1], whitePieces, sink);
    sink.Add(TEMPO, board.WhiteToMove() ? 1 : -1);

    phase = PHASE_KNIGHT * Count(s.knights[0] | s.knights[1]) +
            PHASE_BISHOP * Count(s.bishops[0] | s.bishops[1]) +
            PHASE_ROOK * Count(s.rooks[0] | s.rooks[1]) +
            PHASE_QUEEN * Count(s.queens[0] | s.queens[1]);
    if (phase > PHASE_FULL) phase = PHASE_FULL;
    scale[0] = ScaleOf<true>(s);
    scale[1] = ScaleOf<false>(s);
    mating = MatingTerm(board, s);
}

// The attack on a king: units^2 / divisor in the middlegame, units / divisor
// in the endgame, nothing for a negative sum.
inline int DangerMg(int units) { return units > 0 ? units * units / KING_DANGER_MG_DIVISOR : 0; }
inline int DangerEg(int units) { return units > 0 ? units / KING_DANGER_EG_DIVISOR : 0; }

// The blend of the parts into the score, shared by the evaluation and the
// trace.
int Blend(int mg, int eg, int phase, const int scale[2], int mating) {
    eg = eg * (eg > 0 ? scale[0] : scale[1]) / SCALE_FULL;
    return (mg * phase + eg * (PHASE_FULL - phase)) / PHASE_FULL + mating;
}

template <bool Cached>
int EvaluateT(const ChessBoard& board, const WeightPair* weights) {
    ScoreSink sink{weights};
    bool active[2];
    int phase, scale[2], mating;
    EvaluateInto<ScoreSink, Cached>(board, sink, active, phase, scale, mating);
    // The attack by White ([0]) costs Black, by Black ([1]) White.
    if (active[0]) {
        sink.mg += DangerMg(sink.units[0]);
        sink.eg += DangerEg(sink.units[0]);
    }
    if (active[1]) {
        sink.mg -= DangerMg(sink.units[1]);
        sink.eg -= DangerEg(sink.units[1]);
    }
    return Blend(sink.mg, sink.eg, phase, scale, mating);
}

}  // namespace

int Evaluate(const ChessBoard& board) { return EvaluateT<true>(board, MODERN_WEIGHTS); }

int EvaluateWith(const ChessBoard& board, const WeightPair* weights) {
    return EvaluateT<false>(board, weights);
}

void TraceOf(const ChessBoard& board, Trace& trace) {
    trace = Trace();
    TraceSink sink{&trace};
    EvaluateInto<TraceSink, false>(board, sink, trace.attackActive, trace.phase, trace.scale,
                                   trace.mating);
}

int ScoreOfTrace(const Trace& t, const WeightPair* weights) {
    int mg = 0, eg = 0;
    for (int i = 0; i < ATTACK_UNITS; ++i) {
        mg += t.linear[i] * weights[i].mg;
        eg += t.linear[i] * weights[i].eg;
    }
    for (int side = 0; side < 2; ++side) {
        if (!t.attackActive[side]) continue;
        int units = 0;
        for (int i = ATTACK_UNITS; i < WEIGHT_COUNT; ++i)
            units += t.units[side][i - ATTACK_UNITS] * weights[i].mg;
        const int sign = side == 0 ? 1 : -1;
        mg += sign * DangerMg(units);
        eg += sign * DangerEg(units);
    }
    return Blend(mg, eg, t.phase, t.scale, t.mating);
}

}  // namespace moderneval
