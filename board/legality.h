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
// Every answer equals the one the trial make gives in the same position,
// which the make's own shortcuts define: the mover's check bit is trusted
// when it is clear, and a set enemy check bit means the full test.
#pragma once

#include "board/lines.h"

template <bool White>
class MoveTester {
public:
    // marks: whether check marks will be asked for (the generator), or only
    // legality (the can-move test).
    MoveTester(ChessBoard& board, bool marks)
        : b(board),
          sq(board.board),
          king(White ? board.whiteKingOffset : board.blackKingOffset),
          enemyKing(White ? board.blackKingOffset : board.whiteKingOffset),
          inCheck((board.flags & Side<White>::IN_CHECK) != 0),
          quickMarks(!(board.flags & Side<White>::ENEMY_IN_CHECK)),
          marks(marks) {}

    // Whether the move is legal; with markCheck a legal move that gives check
    // gets MOVE_CHECK_BIT.
    [[gnu::always_inline]] bool Legal(Move& m, bool markCheck) {
        const int s = m.From();
        const int d = m.dest;
        if (m.IsSpecial() || (markCheck && !quickMarks)) return Trial(m, markCheck);
        if (s != source) Prepare(s);
        if (isKing || inCheck) {
            if (AttackedAfterSlow(s, d)) return false;
        } else if (pinner != 0 && !Within(king, pinStep, pinner, d)) {
            return false;
        }
        if (markCheck && (DirectAfter(s, d) ||
                          (uncovered != 0 && !Within(enemyKing, uncoverStep, uncovered, d))))
            m.source |= MOVE_CHECK_BIT;
        return true;
    }

private:
    using S = Side<White>;

    ChessBoard& b;
    PieceWord* sq;
    const int king;
    const int enemyKing;
    const bool inCheck;
    const bool quickMarks;
    const bool marks;
    // What the piece on `source` does to the two kings' lines, found once
    // for all of its moves: the enemy slider that strikes the own king once
    // the square is left (pinner), and the own slider that then strikes the
    // enemy king (uncovered); 0 for none. The generator lists each piece's
    // moves together, so this is mostly done once per piece.
    int source = -1;
    PieceWord piece = 0;
    bool isKing = false;
    int pinner = 0, pinStep = 0;
    int uncovered = 0, uncoverStep = 0;
    // The pieces giving check, found on the first move that needs them.
    int checkerCount = -1;
    BoardOffset checkers[16];

    bool Trial(Move& m, bool markCheck) {
        UnmoveInfo info;
        b.MakeMoveOf<White>(m, info, true, markCheck);
        const bool legal = !(b.flags & S::IN_CHECK);
        b.UnmakeMoveOf<White>(m, info);
        return legal;
    }

    // The first piece met from k along step when square s is empty.
    int FirstPast(int k, int step, int s) const {
        int x = k + step;
        while (sq[x] == EMPTY_SQUARE || x == s) x += step;
        return x;
    }

    // The slider of the colour ByWhite that strikes square k along the line
    // through s once s is left, or 0.
    template <bool ByWhite>
    int StrikerPast(int k, int s, int& step) const {
        step = LineStep(k, s);
        if (step == 0) return 0;
        const int x = FirstPast(k, step, s);
        return (sq[x] & SlidersAlong<ByWhite>(step)) ? x : 0;
    }

    // Whether d lies on the line from k along step, no further than x: a
    // piece landing there still stands between k and the slider on x (or
    // takes it).
    static bool Within(int k, int step, int x, int d) {
        return LineStep(k, d) == step && (step > 0 ? d <= x : d >= x);
    }

    void Prepare(int s) {
        source = s;
        piece = sq[s];
        isKing = piece == S::KING;
        pinner = isKing ? 0 : StrikerPast<!White>(king, s, pinStep);
        if (marks && quickMarks) uncovered = StrikerPast<White>(enemyKing, s, uncoverStep);
    }

    // The own king after a king move, or after any move when in check.
    bool AttackedAfterSlow(int s, int d) {
        if (isKing) {
            // The king's new square, with its old one empty.
            sq[s] = EMPTY_SQUARE;
            const bool attacked = White ? b.AttackedByBlack(d) : b.AttackedByWhite(d);
            sq[s] = piece;
            return attacked;
        }
        if (checkerCount < 0) checkerCount = b.AttackersOf<!White>(king, checkers);
        for (int i = 0; i < checkerCount; ++i) {
            const int c = checkers[i];
            if (c == d) continue;  // taken
            // Blocked: a slider's line with d strictly between it and the king.
            const int kind = PieceKind(sq[c]);
            const int step = LineStep(king, c);
            if (kind >= 2 && kind <= 4 && step != 0 && d != c && Within(king, step, c, d)) continue;
            return true;
        }
        return pinner != 0 && !Within(king, pinStep, pinner, d);
    }

    // Whether the piece, moved from s to d, attacks the enemy king itself
    // (the square left counts as empty).
    bool DirectAfter(int s, int d) const { return PieceAttacks<White>(sq, piece, d, enemyKing, s); }
};
