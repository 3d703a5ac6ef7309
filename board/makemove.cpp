// Playing a move and taking it back. These are the innermost operations of
// the search: they trust their input, update everything incrementally and
// never scan the board.
#include "board/lines.h"

// Plays a move in place and takes it back, with one template instance per colour so that S
// supplies the directions, corners and flags. MakeMoveT saves part of the state in info, changes
// the squares together with the hash, sets, counts and material, then settles the check bits and
// enters the move in the history and the repetition table. UnmakeMoveT rebuilds the squares, kind
// sets and piece counts from the move and the board, and copies the rest from info. Calls must
// therefore nest, last made first undone, each pair sharing one info. A move that leaves its own
// king attacked is still played in full: the caller reads IN_CHECK and takes it back.
template <bool White>
void ChessBoard::MakeMoveT(Move& move, UnmoveInfo& info, bool testCheck, bool markCheck) {
    using S = Side<White>;
    // Saved before anything changes, as the check shortcuts below also need the flags from before
    // the move. The kind sets, piece counts and king squares are not saved, so whatever a move
    // does to them must be undone by hand in UnmakeMoveT.
    info.flags = flags;
    info.whiteMaterial = whiteMaterial;
    info.blackMaterial = blackMaterial;
    info.lastMove = lastMove;
    info.lastIrreversiblePly = lastIrreversiblePly;
    info.hashCode = hashCode;
    info.occupied[0] = occupied[0];
    info.occupied[1] = occupied[1];

    int16_t& ownMaterial = White ? whiteMaterial : blackMaterial;
    int16_t& enemyMaterial = White ? blackMaterial : whiteMaterial;
    uint16_t& ownKing = White ? whiteKingOffset : blackKingOffset;

    const int s = move.From();
    const int d = move.dest;
    const PieceWord piece = board[s];
    PieceWord captured = EMPTY_SQUARE;
    // The square the moving piece really ends on. For a special move d is a code and not a square,
    // so each such case sets landing itself.
    int landing = d;

    // Replaces what stands on o, first taking the old piece out of the hash and the sets. Piece
    // counts, material and king squares are left to the caller.
    auto put = [this](int o, PieceWord x) {
        const uint64_t bit = SquareBit(o);
        if (board[o] != EMPTY_SQUARE) {
            hashCode -= HashTerm(board[o], o);
            occupied[0] &= ~bit;
            occupied[1] &= ~bit;
            kinds[PieceKind(board[o])] &= ~bit;
        }
        board[o] = x;
        if (x != EMPTY_SQUARE) {
            hashCode += HashTerm(x, o);
            occupied[(x & WHITE_MASK) ? 0 : 1] |= bit;
            kinds[PieceKind(x)] |= bit;
        }
    };
    // The low four bits of d are the kind of the new piece. A capturing promotion must read the
    // captured piece before calling this, since put overwrites the target.
    auto promote = [&](int target) {
        const int p = d & 0x0F;
        const PieceWord promoted = PieceFromIndex[S::INDEX_BASE + p];
        put(s, EMPTY_SQUARE);
        put(target, promoted);
        --pieceCount[S::INDEX_BASE];
        ++pieceCount[S::INDEX_BASE + p];
        // The 10 taken off is for the pawn that leaves the board.
        ownMaterial = int16_t(ownMaterial + PieceMaterial[p] - 10);
        lastIrreversiblePly = plyCount;
        landing = target;
    };

    if (!move.IsSpecial()) {
        // The two squares' changes written out: what put does for the
        // captured piece, the piece landing and the square left.
        captured = board[d];
        const uint64_t from = SquareBit(s), to = SquareBit(d);
        // The captured piece goes out before the mover is entered on d. When a rook takes a rook
        // both use the same kind set, and clearing the bit afterwards would erase the piece that
        // has just landed.
        if (captured != EMPTY_SQUARE) {
            hashCode -= HashTerm(captured, d);
            occupied[0] &= ~to;
            occupied[1] &= ~to;
            kinds[PieceKind(captured)] &= ~to;
        }
        hashCode += HashTerm(piece, d) - HashTerm(piece, s);
        uint64_t& own = occupied[White ? 0 : 1];
        own = (own & ~from) | to;
        uint64_t& kind = kinds[PieceKind(piece)];
        kind = (kind & ~from) | to;
        board[d] = piece;
        board[s] = EMPTY_SQUARE;
        // The moved flags are only ever set here; taking the move back restores them from info.
        if (piece == S::KING) {
            ownKing = uint16_t(d);
            flags |= S::KING_MOVED;
        } else if (piece == S::ROOK) {
            if (s == S::H1) flags |= S::H_ROOK_MOVED;
            if (s == S::A1) flags |= S::A_ROOK_MOVED;
        }
    } else {
        // The high four bits choose the kind of special move.
        switch (d & 0xF0) {
            case PROMOTE_AHEAD:
                promote(s + S::FORWARD);
                break;
            case PROMOTE_CAPTURE_EAST:
                captured = board[s + S::CAPTURE_EAST];
                promote(s + S::CAPTURE_EAST);
                break;
            case PROMOTE_CAPTURE_WEST:
                captured = board[s + S::CAPTURE_WEST];
                promote(s + S::CAPTURE_WEST);
                break;
            case CASTLE_KINGSIDE:
                put(S::E1, EMPTY_SQUARE);
                put(S::H1, EMPTY_SQUARE);
                put(S::G1, S::KING);
                put(S::F1, S::ROOK);
                ownKing = uint16_t(S::G1);
                flags |= S::KING_MOVED | S::H_ROOK_MOVED;
                landing = S::G1;
                break;
            case CASTLE_QUEENSIDE:
                put(S::E1, EMPTY_SQUARE);
                put(S::A1, EMPTY_SQUARE);
                put(S::C1, S::KING);
                put(S::D1, S::ROOK);
                ownKing = uint16_t(S::C1);
                flags |= S::KING_MOVED | S::A_ROOK_MOVED;
                landing = S::C1;
                break;
            case EN_PASSANT_EAST:
                // The captured pawn stands beside the mover and not on the landing square: White
                // going east from s lands on s + 13 and takes on s + 1.
                captured = board[s + 1];
                put(s + S::CAPTURE_EAST, piece);
                put(s, EMPTY_SQUARE);
                put(s + 1, EMPTY_SQUARE);
                landing = s + S::CAPTURE_EAST;
                break;
            case EN_PASSANT_WEST:
                captured = board[s - 1];
                put(s + S::CAPTURE_WEST, piece);
                put(s, EMPTY_SQUARE);
                put(s - 1, EMPTY_SQUARE);
                landing = s + S::CAPTURE_WEST;
                break;
            default:
                break;  // not a move: nothing on the board changes
        }
    }

    info.capturedPiece = captured;
    if (captured != EMPTY_SQUARE) {
        --pieceCount[PieceIndex(captured)];
        enemyMaterial = int16_t(enemyMaterial - PieceMaterial[PieceKind(captured)]);
        lastIrreversiblePly = plyCount;
        // A rook taken on its corner counts as moved, so that another rook arriving there later
        // does not bring castling back. The test uses landing because a promoting pawn can make
        // this capture too.
        if (captured == S::ENEMY_ROOK) {
            if (landing == S::ENEMY_H1) flags |= S::ENEMY_H_ROOK_MOVED;
            if (landing == S::ENEMY_A1) flags |= S::ENEMY_A_ROOK_MOVED;
        }
    } else if (piece == S::PAWN) {
        // plyCount has not been raised yet, so this is the history index of the move itself.
        lastIrreversiblePly = plyCount;
    }

    if (testCheck) {
        // An ordinary move by a piece other than the king, made when the
        // mover was not in check, can expose its king only along the line
        // through the square it left; the full attack test is needed only
        // for king moves, special moves and positions already in check.
        const bool ordinary = !move.IsSpecial() && piece != S::KING;
        // The old flags decide whether the shortcut holds, while the king square is the new one,
        // already updated if the king moved.
        const bool ownAttacked =
            (ordinary && !(info.flags & S::IN_CHECK))
                ? DiscoveredBy<!White>(White ? whiteKingOffset : blackKingOffset, s)
                : (White ? AttackedByBlack(whiteKingOffset) : AttackedByWhite(blackKingOffset));
        if (ownAttacked)
            flags |= S::IN_CHECK;
        else
            flags &= uint16_t(~S::IN_CHECK);
        // Without markCheck the enemy's check bit keeps its value from before the move and the
        // move gets no mark.
        if (markCheck) {
            // Likewise the enemy king, not in check before, can be attacked
            // after an ordinary move only by the moved piece itself or by a
            // slider uncovered on the square it left.
            const int enemyKing = White ? blackKingOffset : whiteKingOffset;
            // The board already shows the move, so a slider's walk from d passes through the
            // square it left.
            const bool enemyAttacked =
                (!move.IsSpecial() && !(info.flags & S::ENEMY_IN_CHECK))
                    ? (PieceAttacks<White>(board, piece, d, enemyKing) ||
                       DiscoveredBy<White>(enemyKing, s))
                    : (White ? AttackedByWhite(blackKingOffset) : AttackedByBlack(whiteKingOffset));
            if (enemyAttacked) {
                flags |= S::ENEMY_IN_CHECK;
                // The mark reaches the caller's move, and it is set before the move is copied into
                // the history and lastMove, so both copies carry it.
                move.source |= MOVE_CHECK_BIT;
            } else {
                flags &= uint16_t(~S::ENEMY_IN_CHECK);
            }
        }
    } else {
        // With no test the move is taken as legal and its mark as true: the mover's bit is cleared
        // and the enemy's is read from the mark. The mark must therefore have been set beforehand.
        flags &= uint16_t(~(FLAG_WHITE_IN_CHECK | FLAG_BLACK_IN_CHECK));
        if (move.source & MOVE_CHECK_BIT) flags |= S::ENEMY_IN_CHECK;
    }

    // Past the end of the history moves are no longer stored, but plyCount goes on counting, so
    // readers must cap it as CountRepetitions does.
    if (plyCount < MAX_GAME_PLIES) gameHistory[plyCount] = move;
    ++plyCount;
    lastMove = move;
    whiteToMove = !White;
    // Zero is replaced before the table is touched, so that taking the move back finds the same
    // slot from the same hash.
    if (hashCode == 0) hashCode = 0xFFFFFFFFu;
    // Different positions can share a slot, as the index is a remainder. The count is thus a hint,
    // which IsDefiniteDrawByCount confirms by replaying the game.
    ++repetitionTable[hashCode % REPETITION_TABLE_SIZE][S::AFTER_MOVE_COLUMN];
    CheckConsistent("a move");
}

template <bool White>
void ChessBoard::UnmakeMoveT(Move move, const UnmoveInfo& info) {
    using S = Side<White>;
    const int s = move.From();
    const int d = move.dest;
    const PieceWord captured = info.capturedPiece;
    // The piece-kind sets are put back square by square: a piece of a kind
    // leaves or returns to each square the move changed.
    auto flip = [this](int kind, int a, int b) { kinds[kind] ^= SquareBit(a) | SquareBit(b); };
    auto restore = [this](PieceWord x, int o) {
        if (x != EMPTY_SQUARE) kinds[PieceKind(x)] |= SquareBit(o);
    };
    // The promoted piece is read from the board and leaves its set before the captured one
    // returns. If a pawn took a queen and became a queen, the other order would lose the captured
    // queen's bit.
    auto unpromote = [&](int target) {
        kinds[PieceKind(board[target])] &= ~SquareBit(target);
        kinds[KIND_PAWN] |= SquareBit(s);
        restore(captured, target);
        board[s] = S::PAWN;
        board[target] = captured;
        ++pieceCount[S::INDEX_BASE];
        --pieceCount[S::INDEX_BASE + (d & 0x0F)];
    };

    if (!move.IsSpecial()) {
        const PieceWord piece = board[d];
        // The flip must come before restore. After rook takes rook it moves the bit from d back to
        // s, and restore then sets d again; the other way round the flip would clear the captured
        // rook's bit.
        flip(PieceKind(piece), s, d);
        restore(captured, d);
        board[s] = piece;
        board[d] = captured;
        if (piece == S::KING) (White ? whiteKingOffset : blackKingOffset) = uint16_t(s);
    } else {
        switch (d & 0xF0) {
            case PROMOTE_AHEAD:
                unpromote(s + S::FORWARD);
                break;
            case PROMOTE_CAPTURE_EAST:
                unpromote(s + S::CAPTURE_EAST);
                break;
            case PROMOTE_CAPTURE_WEST:
                unpromote(s + S::CAPTURE_WEST);
                break;
            case CASTLE_KINGSIDE:
                // The occupied sets need no care in any of these cases, because they are copied
                // from info at the end.
                flip(KIND_KING, S::E1, S::G1);
                flip(KIND_ROOK, S::H1, S::F1);
                board[S::E1] = S::KING;
                board[S::H1] = S::ROOK;
                board[S::F1] = board[S::G1] = EMPTY_SQUARE;
                (White ? whiteKingOffset : blackKingOffset) = uint16_t(S::E1);
                break;
            case CASTLE_QUEENSIDE:
                flip(KIND_KING, S::E1, S::C1);
                flip(KIND_ROOK, S::A1, S::D1);
                board[S::E1] = S::KING;
                board[S::A1] = S::ROOK;
                board[S::C1] = board[S::D1] = EMPTY_SQUARE;
                (White ? whiteKingOffset : blackKingOffset) = uint16_t(S::E1);
                break;
            case EN_PASSANT_EAST:
                flip(KIND_PAWN, s, s + S::CAPTURE_EAST);
                restore(captured, s + 1);
                board[s] = board[s + S::CAPTURE_EAST];
                board[s + S::CAPTURE_EAST] = EMPTY_SQUARE;
                board[s + 1] = captured;
                break;
            case EN_PASSANT_WEST:
                flip(KIND_PAWN, s, s + S::CAPTURE_WEST);
                restore(captured, s - 1);
                board[s] = board[s + S::CAPTURE_WEST];
                board[s + S::CAPTURE_WEST] = EMPTY_SQUARE;
                board[s - 1] = captured;
                break;
            default:
                break;
        }
    }
    // A promotion's own two counts were already put right in unpromote; this returns only the
    // captured piece.
    if (captured != EMPTY_SQUARE) ++pieceCount[PieceIndex(captured)];

    flags = info.flags;
    occupied[0] = info.occupied[0];
    occupied[1] = info.occupied[1];
    whiteMaterial = info.whiteMaterial;
    blackMaterial = info.blackMaterial;
    lastMove = info.lastMove;
    lastIrreversiblePly = info.lastIrreversiblePly;
    // This must come before hashCode is restored, since the slot was chosen by the hash after the
    // move.
    --repetitionTable[hashCode % REPETITION_TABLE_SIZE][S::AFTER_MOVE_COLUMN];
    hashCode = info.hashCode;
    --plyCount;
    whiteToMove = White;
    CheckConsistent("taking back a move");
}

void ChessBoard::MakeWhiteMove(Move& move, UnmoveInfo& info, bool testCheck, bool markCheck) {
    MakeMoveT<true>(move, info, testCheck, markCheck);
}
void ChessBoard::MakeBlackMove(Move& move, UnmoveInfo& info, bool testCheck, bool markCheck) {
    MakeMoveT<false>(move, info, testCheck, markCheck);
}
void ChessBoard::UnmakeWhiteMove(Move move, const UnmoveInfo& info) {
    UnmakeMoveT<true>(move, info);
}
void ChessBoard::UnmakeBlackMove(Move move, const UnmoveInfo& info) {
    UnmakeMoveT<false>(move, info);
}

// The generator and the can-move tests call the templates directly.
template void ChessBoard::MakeMoveT<true>(Move&, UnmoveInfo&, bool, bool);
// The template bodies live in this source file, so both colours have to be instantiated here for
// calls from other files to link.
template void ChessBoard::MakeMoveT<false>(Move&, UnmoveInfo&, bool, bool);
template void ChessBoard::UnmakeMoveT<true>(Move, const UnmoveInfo&);
template void ChessBoard::UnmakeMoveT<false>(Move, const UnmoveInfo&);
