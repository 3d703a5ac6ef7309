#include "search/book.h"

#include "board/random.h"

namespace {

// Index of the first child entry after the node's count, and the number of
// its children; walking stops short of the end of the array, so a damaged
// tree can only lose lines, never read outside its words.
struct ChildWalk {
    const OpeningBook& book;
    int entry;
    int remaining;

    ChildWalk(const OpeningBook& b, int node) : book(b), entry(node + 1), remaining(0) {
        if (node >= 0 && node < book.size) remaining = book.words[node];
    }
    // True while there is a whole child entry at `entry` (size, move, count).
    bool Valid() const {
        if (remaining <= 0 || entry < 0 || entry + 2 >= book.size) return false;
        int32_t size = book.words[entry];
        return size >= 3 && size <= book.size - entry;
    }
    int32_t MoveWord() const { return book.words[entry + 1]; }
    int ChildNode() const { return entry + 2; }
    void Next() {
        entry += book.words[entry];
        --remaining;
    }
};

}  // namespace

Move BookDecodeMove(int32_t word, const ChessBoard& position) {
    int source = BookWordSource(word);
    int target = BookWordTarget(word);
    int step = target - source;
    PieceWord piece = position.GetSquare(source);
    int dest = target;
    if (piece & KING_MASK) {
        if (step == 2)
            dest = CASTLE_KINGSIDE;
        else if (step == -2)
            dest = CASTLE_QUEENSIDE;
    } else if (piece & WHITE_MASK & PAWN_MASK) {
        if (RankOf(target) == 7) {
            if (step == 12)
                dest = PROMOTE_AHEAD + PROMOTE_QUEEN;
            else if (step == 13)
                dest = PROMOTE_CAPTURE_EAST + PROMOTE_QUEEN;
            else if (step == 11)
                dest = PROMOTE_CAPTURE_WEST + PROMOTE_QUEEN;
        } else if (step != 12 && step != 24 && position.GetSquare(target) == EMPTY_SQUARE) {
            // A diagonal step onto an empty square takes the pawn beside.
            dest = step == 13 ? EN_PASSANT_EAST : EN_PASSANT_WEST;
        }
    } else if (piece & BLACK_MASK & PAWN_MASK) {
        if (RankOf(target) == 0) {
            if (step == -12)
                dest = PROMOTE_AHEAD + PROMOTE_QUEEN;
            else if (step == -11)
                dest = PROMOTE_CAPTURE_EAST + PROMOTE_QUEEN;
            else if (step == -13)
                dest = PROMOTE_CAPTURE_WEST + PROMOTE_QUEEN;
        } else if (step != -12 && step != -24 && position.GetSquare(target) == EMPTY_SQUARE) {
            dest = step == -11 ? EN_PASSANT_EAST : EN_PASSANT_WEST;
        }
    }
    return MakeMove(source, dest);
}

int BookFindChild(int node, Move playedMove, const ChessBoard& position, const OpeningBook& book) {
    for (ChildWalk walk(book, node); walk.Valid(); walk.Next()) {
        if (BookDecodeMove(walk.MoveWord(), position).SameMove(playedMove)) return walk.ChildNode();
    }
    return BOOK_NONE;
}

bool BookPickMove(int node, Move& move, const ChessBoard& board, const OpeningBook& book) {
    int playable = 0;
    for (ChildWalk walk(book, node); walk.Valid(); walk.Next()) {
        if (!(walk.MoveWord() & BOOK_AVOID)) ++playable;
    }
    if (playable == 0) return false;
    int choice = ChessRandom(playable);
    for (ChildWalk walk(book, node); walk.Valid(); walk.Next()) {
        if (walk.MoveWord() & BOOK_AVOID) continue;
        if (choice-- == 0) {
            move = BookDecodeMove(walk.MoveWord(), board);
            return true;
        }
    }
    return false;
}

bool LookupOpeningMove(const ChessBoard& board, const MoveList& rootMoves, Move& move,
                       ChessBoard& scratch, const OpeningBook& book) {
    // An edited or imported position does not follow from its history.
    if (board.OffBookPosition()) return false;

    // The game is replayed from the initial position.
    scratch.Reset();

    int node = 0;
    for (int i = 0; i < board.GetPlyCount(); ++i) {
        Move played = board.GetPastMove(i);
        node = BookFindChild(node, played, scratch, book);
        if (node == BOOK_NONE) return false;  // the game has left the library
        // Only a move the library knows is made here, so the scratch board
        // plays nothing but the library's own lines.
        UnmoveInfo info;
        scratch.MakeMoveForSide(played, info, true, true);
    }

    Move chosen;
    if (!BookPickMove(node, chosen, board, book)) return false;
    chosen.score = 0;
    if (!rootMoves.ContainsMove(chosen)) return false;
    move = chosen;
    return true;
}
