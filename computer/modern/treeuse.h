// The learning tree inside the modern search. Before a timed search the
// tree's records of the position and of the positions a few plies below it
// (found by the positions themselves, whatever move order led there) go
// into the table: the stored move is searched first, and where the stored
// search was much longer than this one, its score stands as a lower bound
// that this search does not search past. A stored move is played without
// a search when its search was several times longer than this one and the
// games through it do not say it loses for the side to move. After the
// search, its move and its effort (the time it took, in hundredths) are
// stored for the position.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "learn/treeindex.h"
#include "search/modern/searcher.h"

namespace modern {

// A stored search this many times as long as the one about to run plays
// its move without a search.
constexpr int TREE_PLAY_FACTOR = 4;
// A stored search this many times as long as this one gives its score as
// a bound.
constexpr int TREE_BOUND_FACTOR = 2;
// Plies below the root whose positions are taken from the tree, and the
// most positions taken for one search.
constexpr int TREE_SEED_PLIES = 2;
constexpr int TREE_SEED_POSITIONS = 48;
// The replies followed below each seeded position: the longest searched.
constexpr int TREE_SEED_REPLIES = 4;
// The depth a bound from the tree stands for: beyond any this search reaches.
constexpr int TREE_BOUND_DEPTH = MAX_DEPTH;

// The side to move's results through a move: wins less losses.
inline int32_t ResultsFor(const KnownMove& known, bool whiteToMove) {
    return whiteToMove ? known.winBalance : -known.winBalance;
}

// The move to play from the tree's experience of a position with this
// search's budget (hundredths): the best-weighted of the moves searched at
// least TREE_PLAY_FACTOR times as long whose results do not say they lose.
// Weight: the search's hundredths, and a second for each game won through
// the move (less a second for each lost). Null when there is none.
const KnownMove* TreeMoveToPlay(const PositionExperience& experience, bool whiteToMove,
                                int budgetHundredths);

// The move a library would play here is one the tree's results say loses,
// and the tree knows a sound alternative: the library gives way to the search.
bool TreeRefutesBookMove(const PositionExperience& experience, bool whiteToMove, Move bookMove);

class ModernTable;

// Seeds the table with the tree's experience of board's position and of the
// positions below it; the searcher is used to evaluate them (its root is
// left on the last of them: set it again). Returns the positions seeded.
// scratch is a board the caller owns. rootFirst is set to the move the
// tree gives the root (null when none).
int SeedTableFromTree(const ChessBoard& board, ModernTable& table, ModernSearcher& searcher,
                      int budgetHundredths, ChessBoard& scratch, Move& rootFirst);

}  // namespace modern
