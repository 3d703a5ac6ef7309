// The modes in which the computer plays both sides: self-play, and training
// of the learning tree.
#include <new>

#include "board/random.h"
#include "computer/computer.h"
#include "game/chessgame.h"
#include "game/gamenumber.h"
#include "game/modes.h"
#include "learn/lrntree.h"
#include "learn/trainer.h"
#include "search/transtable.h"
#include "ui/uistdio.h"

namespace {

// The modern search's own table for each player that uses it.
constexpr int MODERN_TABLE_MEGABYTES = 16;

// Both computer players, White's first, sharing the one table (each with a
// modern search of its own when the command line asks for it); false (and
// nothing kept) when either cannot be created.
bool CreateComputers(ChessUI& ui, TranspositionTable& table, const CommandLine& command,
                     ComputerChessPlayer*& white, ComputerChessPlayer*& black) {
    white = new (std::nothrow) ComputerChessPlayer(ui, table);
    black = white ? new (std::nothrow) ComputerChessPlayer(ui, table) : nullptr;
    if (white && black) {
        if (command.modernSearch)
            for (ComputerChessPlayer* player : {white, black})
                player->UseModernSearch(MODERN_TABLE_MEGABYTES);
        return true;
    }
    printf("Out of memory!\n");
    delete white;
    white = black = nullptr;
    return false;
}

}  // namespace

int RunSelfPlay(const CommandLine& command) {
    ChessBoard board;
    TranspositionTable table;
    ChessUI_stdio ui;
    ComputerChessPlayer* white;
    ComputerChessPlayer* black;
    if (!CreateComputers(ui, table, command, white, black)) return 1;
    for (ComputerChessPlayer* player : {white, black}) {
        player->SetTimeLimit(command.secondsPerMove * 100);
        player->SetExtendedSearch(true);
    }
    ui.showScores = true;
    // The number only tags the game; its moves go to the game log as always.
    TakeGameNumber();
    ChessGame game(board, ui, white, black);
    // One side plays without the opening library, so the games differ.
    if (ChessRandom(2))
        white->SetUseOpeningBook(false);
    else
        black->SetUseOpeningBook(false);
    game.Play();
    PrintBanner();
    return 0;
}

int RunTraining(const CommandLine& command) {
    ChessBoard board;
    TranspositionTable table;
    ChessUI_stdio ui;
    ComputerChessPlayer* white;
    ComputerChessPlayer* black;
    if (!CreateComputers(ui, table, command, white, black)) return 1;
    int timeLimit = command.secondsPerMove * 100;
    for (ComputerChessPlayer* player : {white, black}) {
        player->SetTimeLimit(timeLimit);
        player->SetUseOpeningBook(false);
        player->SetUseLearnTree(false);
    }
    // Never played: it only owns the players.
    ChessGame game(board, ui, white, black);
    LearnTree tree;
    // The run is the tree's one writer from its first file to its end.
    tree.WriteForWholeRun();
    ui.showScores = true;
    tree.verbose = true;
    for (int i = 0; i < command.trainingFileCount && !TreeWritesFailed(); ++i)
        tree.AbsorbGameFile(command.trainingFiles[i]);
    if (!TreeWritesFailed())
        TrainTree(tree, TrainerPlayers{*white, white->GetSearcher(), *black, black->GetSearcher()},
                  board, ui, timeLimit);
    tree.CloseTreeFile();
    // A run that could not store its results did not finish (the failed
    // write was said).
    return TreeWritesFailed() ? 1 : 0;
}
