// Learning PGN games into the learning tree, shared by the learn and train
// commands.
#pragma once

#include "learn/lrntree.h"
#include "tools/zarvell-tool/pgnreader.h"

// Stores each game it is handed and adds its result (1-0, 0-1; a draw or "*"
// adds nothing) along its path. A tree that cannot be written stops it.
class PgnTreeLearner : public PgnGameSink {
public:
    explicit PgnTreeLearner(LearnTree& tree) : tree(tree) {}
    bool TakeGame(int number, ChessBoard& game, PgnResult result) override;
    bool Stopped() const override { return stopped; }
    // Only the first plies of a game and its result go into the tree.
    bool TakesLongGames() const override { return true; }
    int Learned() const { return learned; }

private:
    LearnTree& tree;
    int learned = 0;
    bool stopped = false;
};

// Learns every game of the PGN file and prints the file's report: games
// learned, refused and records added. False when the file cannot be read or
// some game was refused or not stored; stop is set when the tree cannot be
// written any more.
bool LearnPgnFile(LearnTree& tree, const char* path, bool& stop);

// Whole records in the open tree file, 0 when none is open.
long TreeRecordCount(LearnTree& tree);
