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
    explicit MoveTester(ChessBoard& board)
        : b(board),
          sq(board.board),
          king(White ? board.whiteKingOffset : board.blackKingOffset),
          enemyKing(White ? board.blackKingOffset : board.whiteKingOffset),
          inCheck((board.flags & Side<White>::IN_CHECK) != 0),
          quickMarks(!(board.flags & Side<White>::ENEMY_IN_CHECK)) {}

    // Whether the move is legal; with markCheck a legal move that gives check
    // gets MOVE_CHECK_BIT.
    bool Legal(Move& m, bool markCheck) {
        const int s = m.From();
        const int d = m.dest;
        if (d > 117 || (markCheck && !quickMarks)) return Trial(m, markCheck);
        const PieceWord piece = sq[s];
        if (OwnKingAttackedAfter(piece, s, d)) return false;
        if (markCheck && (DirectAfter(piece, s, d) || Exposes<White>(enemyKing, s, d)))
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

    // Whether, with the piece moved from s to d, a slider of the colour
    // ByWhite strikes square k along the line through s.
    template <bool ByWhite>
    bool Exposes(int k, int s, int d) const {
        const int step = LineStep(k, s);
        if (step == 0) return false;
        int x = k + step;
        while (x != d && (sq[x] == EMPTY_SQUARE || x == s)) x += step;
        if (x == d) return false;
        return (sq[x] & SlidersAlong<ByWhite>(step)) != 0;
    }

    bool OwnKingAttackedAfter(PieceWord piece, int s, int d) {
        if (piece == S::KING) {
            // The king's new square, with its old one empty.
            sq[s] = EMPTY_SQUARE;
            const bool attacked = White ? b.AttackedByBlack(d) : b.AttackedByWhite(d);
            sq[s] = piece;
            return attacked;
        }
        if (!inCheck) return Exposes<!White>(king, s, d);
        if (checkerCount < 0) checkerCount = b.AttackersOf<!White>(king, checkers);
        for (int i = 0; i < checkerCount; ++i) {
            const int c = checkers[i];
            if (c == d) continue;  // taken
            const int step = LineStep(king, c);
            // Blocked: a slider's line with d strictly between it and the king.
            const bool slider = PieceKind(sq[c]) >= 2 && PieceKind(sq[c]) <= 4;
            if (slider && step != 0 && LineStep(king, d) == step &&
                (d - king) / step < (c - king) / step)
                continue;
            return true;
        }
        return Exposes<!White>(king, s, d);
    }

    // Whether the piece, moved from s to d, attacks the enemy king itself.
    bool DirectAfter(PieceWord piece, int s, int d) const {
        const int diff = enemyKing - d;
        switch (PieceKind(piece)) {
            case 0: return White ? (diff == 13 || diff == 11) : (diff == -11 || diff == -13);
            case 1:
                return diff == 25 || diff == 23 || diff == 14 || diff == 10 || diff == -10 ||
                       diff == -14 || diff == -23 || diff == -25;
            case 2:
            case 3:
            case 4: {
                const int step = LineStep(d, enemyKing);
                if (step == 0) return false;
                const int kind = PieceKind(piece);
                if (kind == 2 && !IsDiagonalStep(step)) return false;
                if (kind == 3 && IsDiagonalStep(step)) return false;
                int x = d + step;
                while (x != enemyKing && (sq[x] == EMPTY_SQUARE || x == s)) x += step;
                return x == enemyKing;
            }
            case 5:
                return diff == 1 || diff == -1 || diff == 11 || diff == -11 || diff == 12 ||
                       diff == -12 || diff == 13 || diff == -13;
            default: return false;
        }
    }
};
