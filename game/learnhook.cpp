/*
 * Hands a finished game to a learning tree built for this call alone.
 */
#include "game/learnhook.h"

#include "learn/lrntree.h"

void LearnGameResult(ChessBoard& board, int winner) {
    LearnTree tree;
    tree.LearnFromGame(board, winner);
}
