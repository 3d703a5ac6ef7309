// Learning PGN games into the learning tree, shared by the learn and train
// commands.
#pragma once

#include <csignal>
#include <memory>

#include "learn/lrntree.h"
#include "tools/zarvell-tool/tool.h"
#include "ui/pgnreader.h"

// Stores each game it is handed and adds its result (1-0, 0-1; a draw or "*"
// adds nothing) along its path. A tree that cannot be written stops it.
// A signal flag, when given, stops it between two games once it is set.
class PgnTreeLearner : public PgnGameSink {
public:
    explicit PgnTreeLearner(LearnTree& learner,
                            const volatile std::sig_atomic_t* interruptFlag = nullptr)
        : tree(learner), interrupt(interruptFlag) {}
    bool TakeGame(int number, ChessBoard& game, PgnResult result) override;
    void GameRefused(int number, long line, const std::string& why) override {
        ReportRefusedGame(number, line, why);
    }
    bool Stopped() const override { return stopped || (interrupt != nullptr && *interrupt != 0); }
    // Only the first plies of a game and its result go into the tree.
    bool TakesLongGames() const override { return true; }
    // Games from a set-up position are taken when the tree knows the
    // position, and stored under its path there.
    bool TakesSetUps() const override { return true; }
    int Learned() const { return learned; }
    // Games refused because the tree does not know their set-up position.
    int RefusedSetUps() const { return refusedSetUps; }

private:
    struct Boards {
        ChessBoard replay, fenGame, placed;
    };
    LearnTree& tree;
    const volatile std::sig_atomic_t* interrupt;
    std::unique_ptr<Boards> boards;
    int learned = 0;
    int refusedSetUps = 0;
    bool stopped = false;
};

// Learns every game of the PGN file and prints the file's report: games
// learned, refused and records added. False when the file cannot be read or
// some game was refused or not stored; stop is set when the tree cannot be
// written any more or the interrupt flag was set.
bool LearnPgnFile(LearnTree& tree, const char* path, bool& stop,
                  const volatile std::sig_atomic_t* interrupt = nullptr);

// Whole records in the open tree file, 0 when none is open.
long TreeRecordCount(LearnTree& tree);
