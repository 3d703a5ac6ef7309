// Training: game files are absorbed into the learning tree and the tree
// trainer extends the tree by searching the positions it holds.
#include <new>

#include "game/chessgame.h"
#include "game/modes.h"
#include "learn/lrntree.h"
#include "learn/trainer.h"
#include "search/computer.h"
#include "ui/uistdio.h"

int RunTraining(const CommandLine& command) {
    ChessBoard board;
    ChessUI_stdio ui;
    ComputerChessPlayer* white = new (std::nothrow) ComputerChessPlayer(ui);
    ComputerChessPlayer* black = new (std::nothrow) ComputerChessPlayer(ui);
    if (!white || !black) {
        printf("Out of memory!\n");
        delete white;
        delete black;
        return 1;
    }
    // Every answer comes from a search of the full time.
    const int timeLimit = command.secondsPerMove * 100;
    for (ComputerChessPlayer* player : {white, black}) {
        player->SetTimeLimit(timeLimit);
        player->useOpeningBook = false;
        player->useLearnTree = false;
    }
    // Never played: the game only owns the players.
    ChessGame game(board, ui, white, black);

    LearnTree tree;
    ui.showScores = true;
    treeVerbose = true;
    for (int i = 0; i < command.trainingFileCount; ++i)
        tree.AbsorbGameFile(command.trainingFiles[i]);
    TrainTree(tree, *white, *black, board, ui, timeLimit);
    tree.CloseTreeFile();
    return 0;
}
