// Move ordering: every generated move gets a score that predicts how good it
// is for its side (from White's point of view, like every score), and the
// moves are picked best first. A MovePicker is made for one node with all it
// reads: the node's ply, whether the node lies on the followed line, the
// table's move, the best lines of the plies above and the history counters.
// It keeps nothing between nodes.
#pragma once

#include "board/board.h"
#include "search/bestpath.h"
#include "search/pickmove.h"

constexpr int HISTORY_SIZE = 4096;

// Quiet checks, promotions, en passant captures and captures: what the first
// quiescence ply after the full-width plies looks at.
inline bool IsTactical(const ChessBoard& board, Move m) {
    if (m.GivesCheck()) return true;
    if (m.IsSpecial()) return m.dest != CASTLE_KINGSIDE && m.dest != CASTLE_QUEENSIDE;
    return board.board[m.dest] != EMPTY_SQUARE;
}

// Neither tactical nor castling: a move to an empty square that gives no
// check.
inline bool IsPlainQuiet(const ChessBoard& board, Move m) {
    return !m.GivesCheck() && !m.IsSpecial() && board.board[m.dest] == EMPTY_SQUARE;
}

class MovePicker : public MoveOrderer {
public:
    // The node at nodePly: when onFollowedLine, it lies on the followed
    // line, whose move at that ply leads; nodeTableMove is the table's move
    // for it (the null move for none); linesAbove[nodePly - 1] is the best
    // line the node one ply up has found so far; white and black are the
    // sides' history counters (HISTORY_SIZE each, by square pair), read
    // when the moves are scored.
    MovePicker(int nodePly, bool onFollowedLine, Move nodeTableMove, const BestPath& followed,
               const BestPath* linesAbove, const Score* white, const Score* black)
        : ply(nodePly),
          follow(onFollowedLine),
          tableMove(nodeTableMove),
          followedLine(followed),
          plyLines(linesAbove),
          whiteHistory(white),
          blackHistory(black) {}

    // Scores moves[0 .. count - 1] for White's or Black's node. With
    // HistorySaved, each move's score holds the history counter it is to be
    // scored by instead of the history table. Without MayLead, the caller
    // knows that neither the followed line's move nor the table's move is
    // among the moves. With TacticalFirst, for a list of which only the
    // tactical moves are tried, quiet moves that can never be picked before
    // the last tactical one get a score worse than all the others instead of
    // their own. Returns the number of moves to try: all of them, or with
    // TacticalFirst the tactical ones (when there are none, the quiet moves
    // are left with the bounds of their scores).
    template <bool White, bool HistorySaved = false, bool MayLead = true,
              bool TacticalFirst = false>
    int ScoreMoves(const ChessBoard& board, Move* moves, int count) const;

    // The slot of the move the scores would put first by far, the move of
    // the followed line or else the table's move (in tableSlot, or -1), with
    // the score it would get; -1 when neither is in the list.
    template <bool White>
    int LeadingMove(MoveList& list, int tableSlot) const;

    // One step of the sort: brings the best of the moves from slot i on to
    // slot i (the first of equal scores), exchanging it with the move there.
    // Picking slots 0, 1, 2, ... in turn gives exactly the sorted order, so
    // the search picks only as many moves as it searches.
    template <bool White>
    static void Pick(MoveList& list, int i) {
        pick::PickMove<White>(list.m, i, list.count);
    }
    // Selection sort: best first; among equal scores the first found is
    // taken, and the exchange may move an equal-scored move behind another.
    template <bool White>
    static void Sort(MoveList& list) {
        for (int i = 0; i + 1 < list.count; ++i) Pick<White>(list, i);
    }

    // The generators' hooks.
    void OrderWhiteMove(const ChessBoard& board, Move& move) override;
    void OrderBlackMove(const ChessBoard& board, Move& move) override;
    void OrderWhiteMoves(const ChessBoard& board, MoveList& list) override;
    void OrderBlackMoves(const ChessBoard& board, MoveList& list) override;
    void SortWhiteMoves(MoveList& list) override { Sort<true>(list); }
    void SortBlackMoves(MoveList& list) override { Sort<false>(list); }

    // The slot of the same move in the list, or -1.
    static int SlotOfMove(const MoveList& list, Move move);

private:
    const int ply;
    const bool follow;
    const Move tableMove;
    const BestPath& followedLine;
    const BestPath* const plyLines;
    const Score* const whiteHistory;
    const Score* const blackHistory;
};
