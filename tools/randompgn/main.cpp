// randompgn: a collection of games of random legal moves, as PGN on standard
// output, for measuring how fast game collections are learned. Nearly every
// game leaves the others within a few plies, so the tree grows by almost a
// record per ply: the heaviest case for the learning tree's file.
//
//   randompgn GAMES [SEED] [PLIES]
//
// Each game has PLIES plies (default 40) unless it ends in mate or
// stalemate first; its result is drawn at random (1-0, 0-1, 1/2-1/2).
#include <cstdio>
#include <cstdlib>
#include <random>

#include "board/board.h"
#include "board/san.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "Use: %s GAMES [SEED] [PLIES]\n", argv[0]);
        return 2;
    }
    const long games = std::atol(argv[1]);
    const unsigned seed = argc > 2 ? unsigned(std::atol(argv[2])) : 1;
    const int plies = argc > 3 ? std::atoi(argv[3]) : 40;
    std::mt19937 random(seed);
    const char* results[] = {"1-0", "0-1", "1/2-1/2"};
    for (long game = 1; game <= games; ++game) {
        std::printf("[Event \"random %ld\"]\n\n", game);
        ChessBoard board;
        int column = 0;
        for (int ply = 0; ply < plies; ++ply) {
            MoveList legal;
            if (board.GenMoves(legal, nullptr) == 0) break;
            const Move move = legal.m[random() % unsigned(legal.count)];
            char san[SAN_SIZE];
            WriteSanFromList(board, legal, move, san);
            char word[SAN_SIZE + 12];
            const int length = ply % 2 == 0
                                   ? std::snprintf(word, sizeof word, "%d. %s ", ply / 2 + 1, san)
                                   : std::snprintf(word, sizeof word, "%s ", san);
            if (column + length > 79) {
                std::printf("\n");
                column = 0;
            }
            std::fputs(word, stdout);
            column += length;
            UnmoveInfo info;
            Move played = move;
            board.MakeMoveForSide(played, info, true, true);
        }
        std::printf("%s\n\n", results[random() % 3]);
    }
    return 0;
}
