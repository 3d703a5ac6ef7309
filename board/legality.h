// Legality and check marks of candidate moves without playing them.
//
// A trial make answers both questions by playing the move in full (hash,
// history, repetition counter) and testing the kings afterwards. For an
// ordinary move only two squares change, so the answers the make would give
// can be read off the board as it stands: the mover's king can be exposed only
// along the line through the square the piece leaves, the enemy king can be
// struck only by the moved piece or along the line through that square, a
// king stepping away is tested on its new square with its old one empty, and
// a side in check must take or block every checker. Promotions, castling and
// en passant, which change more squares, are still tried on the board.
//
// What every candidate of a position is tested against is found once for the
// position, and only when a candidate first needs it: the squares a piece of
// each kind would give check from, and, in check, the squares that take or
// block every checker. What a piece's leaving its square uncovers is found
// once for the piece.
//
// Every answer equals the one the trial make gives in the same position,
// which the make's own shortcuts define: the mover's check bit is trusted
// when it is clear, and a set enemy check bit means the full test.
#pragma once

#include "board/lines.h"

template <bool White>
class MoveTester {
public:
    explicit MoveTester(ChessBoard& board)
        : b(board),
          sq(board.board),
          king(White ? board.whiteKingOffset : board.blackKingOffset),
          enemyKing(White ? board.blackKingOffset : board.whiteKingOffset),
          inCheck((board.flags & Side<White>::IN_CHECK) != 0),
          quickMarks(!(board.flags & Side<White>::ENEMY_IN_CHECK)) {}

    // An ordinary move (no special code) of the own piece of kind Kind on s
    // to d: 0 when it is illegal, else the move's source byte, which with
    // Marks carries MOVE_CHECK_BIT when the move gives check.
    template <int Kind, bool Marks>
    [[gnu::always_inline]] int Ordinary(int s, int d) {
        if (Marks && !quickMarks) return TrialSource(s, d);
        // In check most candidates neither take nor block: they are dropped
        // before anything is found out about their piece.
        if (Kind != KIND_KING && inCheck && !(Evasions() & SquareBit(d))) return 0;
        if (s != source) Prepare<Kind, Marks>(s);
        if constexpr (Kind == KIND_KING) {
            if (KingAttackedOn(s, d)) return 0;
        } else {
            if (pinner != 0 && !Within(king, pinStep, pinner, d)) return 0;
        }
        if constexpr (!Marks) {
            return s;
        } else {
            bool check;
            if constexpr (Kind == KIND_PAWN)
                check = d + S::CAPTURE_EAST == enemyKing || d + S::CAPTURE_WEST == enemyKing;
            else if constexpr (Kind == KIND_KING)
                check = false;  // next to the enemy king it would stand attacked
            else
                check = (CheckSquares<Kind>() & SquareBit(d)) != 0;
            if (!check && uncovered != 0 && !Within(enemyKing, uncoverStep, uncovered, d))
                check = true;
            return check ? s | MOVE_CHECK_BIT : s;
        }
    }

    // A move with a special code, tried on the board; with markCheck a legal
    // move that gives check gets MOVE_CHECK_BIT.
    bool Trial(Move& m, bool markCheck) {
        UnmoveInfo info;
        b.MakeMoveOf<White>(m, info, true, markCheck);
        const bool legal = !(b.flags & S::IN_CHECK);
        b.UnmakeMoveOf<White>(m, info);
        return legal;
    }

    bool InCheck() const { return inCheck; }

private:
    using S = Side<White>;

    ChessBoard& b;
    PieceWord* sq;
    const int king;
    const int enemyKing;
    const bool inCheck;
    const bool quickMarks;
    // What the piece on `source` does to the two kings' lines, found once
    // for all of its moves: the enemy slider that strikes the own king once
    // the square is left (pinner), and the own slider that then strikes the
    // enemy king (uncovered); 0 for none. The generator lists each piece's
    // moves together, so this is done once per piece.
    int source = -1;
    int pinner = 0, pinStep = 0;
    int uncovered = 0, uncoverStep = 0;
    // In check: the squares where a piece other than the king takes or
    // blocks every checker.
    bool evasionsFound = false;
    uint64_t evasions = 0;
    // The squares from which a knight, a bishop and a rook would attack the
    // enemy king (a queen's are the bishop's and the rook's).
    bool checksFound = false;
    uint64_t knightChecks = 0, diagonalChecks = 0, straightChecks = 0;

    [[gnu::noinline]] int TrialSource(int s, int d) {
        Move m = MakeMove(s, d);
        return Trial(m, true) ? m.source : 0;
    }

    // The slider of the colour ByWhite that strikes square k along the line
    // through s once s is left, or 0. Most lines have no such slider on them
    // at all, which the kind sets show without a look along the line.
    template <bool ByWhite>
    int StrikerPast(int k, int s, int& step) const {
        step = LineStep(k, s);
        if (step == 0) return 0;
        const uint64_t line = lines::RayAlong(step, Square64[k]);
        const uint64_t sliders =
            (b.kinds[KIND_QUEEN] | b.kinds[IsDiagonalStep(step) ? KIND_BISHOP : KIND_ROOK]) &
            b.occupied[ByWhite ? 0 : 1] & ~SquareBit(s);
        if (!(line & sliders)) return 0;
        const uint64_t pieces = (b.occupied[0] | b.occupied[1]) & ~SquareBit(s);
        const int x = OffsetOfBit(NearestOnRay(line & pieces, step));
        return (sq[x] & SlidersAlong<ByWhite>(step)) ? x : 0;
    }

    // Whether d lies on the line from k along step, no further than x: a
    // piece landing there still stands between k and the slider on x (or
    // takes it).
    static bool Within(int k, int step, int x, int d) {
        return LineStep(k, d) == step && (step > 0 ? d <= x : d >= x);
    }

    template <int Kind, bool Marks>
    [[gnu::noinline]] void Prepare(int s) {
        source = s;
        if constexpr (Kind != KIND_KING) pinner = StrikerPast<!White>(king, s, pinStep);
        if constexpr (Marks) uncovered = StrikerPast<White>(enemyKing, s, uncoverStep);
    }

    // Whether the own king, stepping from s to d, stands attacked there.
    [[gnu::noinline]] bool KingAttackedOn(int s, int d) {
        uint64_t& own = b.occupied[White ? 0 : 1];
        const uint64_t before = own;
        sq[s] = EMPTY_SQUARE;
        own &= ~SquareBit(s);
        const bool attacked = White ? b.AttackedByBlack(d) : b.AttackedByWhite(d);
        sq[s] = S::KING;
        own = before;
        return attacked;
    }

    uint64_t Evasions() {
        if (!evasionsFound) FindEvasions();
        return evasions;
    }

    // Each checker must be taken or, a slider, blocked on a square strictly
    // between it and the king; with two checkers no square does both.
    [[gnu::noinline]] void FindEvasions() {
        evasionsFound = true;
        BoardOffset checkers[16];
        const int n = b.AttackersOf<!White>(king, checkers);
        uint64_t all = ~uint64_t(0);
        for (int i = 0; i < n; ++i) {
            const int c = checkers[i];
            uint64_t squares = SquareBit(c);
            const int kind = PieceKind(sq[c]);
            const int step = LineStep(king, c);
            if (kind >= KIND_BISHOP && kind <= KIND_QUEEN && step != 0)
                for (int x = king + step; x != c; x += step) squares |= SquareBit(x);
            all &= squares;
        }
        evasions = all;
    }

    template <int Kind>
    uint64_t CheckSquares() {
        if (!checksFound) FindChecks();
        if constexpr (Kind == KIND_KNIGHT)
            return knightChecks;
        else if constexpr (Kind == KIND_BISHOP)
            return diagonalChecks;
        else if constexpr (Kind == KIND_ROOK)
            return straightChecks;
        else
            return diagonalChecks | straightChecks;
    }

    // A slider checks from every square of a line from the enemy king up to
    // and including the first piece on it. The square a piece leaves cannot
    // open such a line for itself: it would stand on the line already, and
    // the enemy king would be in check before the move.
    [[gnu::noinline]] void FindChecks() {
        checksFound = true;
        const int at = Square64[enemyKing];
        const uint64_t pieces = b.occupied[0] | b.occupied[1];
        knightChecks = lines::KNIGHT_SQUARES.set[at];
        // Ray indexes: 0, 1, 5, 6 diagonal, 2, 3, 4, 7 straight.
        diagonalChecks = RaySquares(at, pieces, 0) | RaySquares(at, pieces, 1) |
                         RaySquares(at, pieces, 5) | RaySquares(at, pieces, 6);
        straightChecks = RaySquares(at, pieces, 2) | RaySquares(at, pieces, 3) |
                         RaySquares(at, pieces, 4) | RaySquares(at, pieces, 7);
    }

    // The squares of ray r from square at up to and including its first
    // piece: the whole ray less what lies beyond that piece.
    static uint64_t RaySquares(int at, uint64_t pieces, int r) {
        const uint64_t ray = lines::RAYS.set[r][at];
        const uint64_t blockers = ray & pieces;
        if (!blockers) return ray;
        return ray & ~lines::RAYS.set[r][NearestOnRay(blockers, lines::RAY_STEPS[r])];
    }
};
