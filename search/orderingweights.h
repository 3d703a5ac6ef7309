// The weights of the move ordering by name, in one place: the ordering reads
// them from here and so do its tests. Each is added for the side that plays
// the move (the ordering's sign makes Black's negative).
#pragma once

namespace ordering {

// The move of the line being followed and the table's move lead by far.
inline constexpr int FOLLOWED_LINE_SCORE = 20000;
inline constexpr int TABLE_MOVE_SCORE = 10000;
// The reply the node one ply up found best; a check; a recapture on the
// square of the opponent's last move.
inline constexpr int PARENT_LINE_BONUS = 45;
inline constexpr int CHECK_BONUS = 45;
inline constexpr int RECAPTURE_BONUS = 210;
// Per step of the moving piece's kind (pawn 0 .. king 5): cheaper pieces
// first.
inline constexpr int PIECE_KIND_COST = 1;
// A pawn's capture; a piece going where an enemy pawn attacks.
inline constexpr int PAWN_CAPTURE = -3;
inline constexpr int PAWN_ATTACKED_DESTINATION = -1;
// A move of at least nearly a rank forward from the side's own third.
inline constexpr int FORWARD_BONUS = 5;
// The history counter counts in with a right shift of this many bits.
inline constexpr int HISTORY_SHIFT = 4;

}  // namespace ordering
