// Absorbing game files: the opening moves of a saved game go into the tree
// as moves of no search effort.

#include <cstring>

#include "board/gamefile.h"
#include "board/notation.h"
#include "learn/lrntree.h"

namespace {

// Stores the first moves that next gives, as moves of no search effort, each
// checked against the legal moves of its position. False when a move is not
// legal or cannot be stored.
template <class NextMove>
bool AbsorbMoves(LearnTree& tree, NextMove next) {
    ChessBoard board;
    int column = 2;
    for (int count = 0; count <= MAX_TREE_PLIES; ++count) {
        MoveList legal;
        if (board.GenMoves(legal, nullptr) == 0) break;
        Move move;
        if (!next(move)) break;
        if (!legal.ContainsMove(move)) {
            // Also where an edit record ends the game's usable opening.
            if (tree.verbose)
                std::printf("\nWARNING:  Illegal move source=%d dest=%d score=%d\n }\n\n",
                            move.source, move.dest, int(move.score));
            return false;
        }
        if (tree.verbose) {
            if (count > 0) {
                std::printf(", ");
                column += 2;
            }
            if (column > 65) {
                std::printf("\n");
                column = 0;
            }
        }
        char text[32];
        FormatMove(board, move, text);
        if (tree.verbose) {
            std::printf("%s", text);
            column += int(std::strlen(text));
        }
        const int stored = tree.RememberMove(board, move, 0, 0);
        if (stored == 0) {
            if (tree.verbose) std::printf("\nWARNING:  could not add move to tree.\n }\n\n");
            return false;
        }
        if (tree.verbose && stored == 2) {
            std::printf("@");
            ++column;
        } else if (tree.verbose && stored != 1) {
            column += std::printf("(?%d)", stored);
        }
        UnmoveInfo info;
        board.MakeMoveForSide(move, info, true, true);
    }
    if (tree.verbose) std::printf(" }\n\n");
    return true;
}

}  // namespace

bool LearnTree::AbsorbGameFile(const char* path) {
    if (verbose) std::printf("Game file: %s ", path);
    GameFileReader reader(path);
    if (!reader.IsOpen()) {
        if (verbose) std::printf("NOT opened!\n");
        return false;
    }
    if (verbose) std::printf("opened...\n{ ");
    TreeOperation operation(*this);
    return AbsorbMoves(*this, [&reader](Move& move) { return reader.Next(move); });
}

bool LearnTree::AbsorbGame(const ChessBoard& game) {
    if (game.OffBookPosition()) return false;
    if (verbose) std::printf("{ ");
    TreeOperation operation(*this);
    int ply = 0;
    return AbsorbMoves(*this, [&game, &ply](Move& move) {
        if (ply >= game.GetPlyCount()) return false;
        move = game.GetPastMove(ply++);
        return true;
    });
}
