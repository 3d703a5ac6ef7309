// Fitting the modern evaluation's weights to game results (the logistic, or
// Texel, method): every quiet position of the games is scored by the
// evaluation's trace, the score is turned into an expected result by a
// logistic curve, and the weights are moved to make the squared error
// against the games' results smaller. A share of the games is held out and
// only measured, before and after, so that the gain is not the fit's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/modern.h"

namespace tune {

// One position of a positions file, "FEN | move played | result": the result
// as White's score (1, 0.5 or 0), false when the line is not of that form.
bool ParsePositionLine(const std::string& line, std::string& fen, double& result);

// A position worth fitting: not in check, not a bare king being mated, and
// quiet, so that the static score is what the side to move can count on: a
// search of the captures alone finds nothing better than standing pat.
bool IsQuiet(ChessBoard& board);

// The evaluation's counts of a position, kept compactly.
struct Sample {
    float result = 0.5f;
    uint8_t phase = 0;
    uint8_t scale[2] = {0, 0};
    bool active[2] = {false, false};
    uint32_t first = 0;  // the sample's entries in the shared list
    uint16_t linear = 0, units[2] = {0, 0};
};

struct Entry {
    uint16_t weight;
    int16_t count;
};

struct SampleSet {
    std::vector<Sample> samples;
    std::vector<Entry> entries;  // linear, then the units on [0], then on [1]
    void Add(const moderneval::Trace& trace, double result);
};

// Reads positions files into a training and a held-out set: every fifth game
// (a game starts at the initial position) is held out. Counts the lines read
// and the positions kept; false with a message when a file cannot be read.
struct LoadCounts {
    long lines = 0, positions = 0, quiet = 0, games = 0;
};
bool LoadPositions(const std::vector<std::string>& paths, SampleSet& train, SampleSet& holdout,
                   LoadCounts& counts, std::string& error);

// Weights in full precision while they are fitted.
struct Weights {
    double mg[moderneval::WEIGHT_COUNT];
    double eg[moderneval::WEIGHT_COUNT];
};
Weights FromTable(const moderneval::WeightPair* table);
std::vector<moderneval::WeightPair> Rounded(const Weights& w);

// The mean squared error of the logistic expectation 1 / (1 + 10^(-k s / 400))
// against the results, with the scores of the integer evaluation.
double ErrorOf(const SampleSet& set, const moderneval::WeightPair* weights, double k, int threads);

// The k that makes the error smallest for the weights (a scan and a golden
// section search).
double FitScale(const SampleSet& set, const moderneval::WeightPair* weights, int threads);

// Moves the weights by gradient steps (Adam) on the training set, each pulled
// back toward its starting value by prior * (its distance from it), so that
// a weight the games say little about stays where it was; reports progress
// through the callback (step, training error) every report steps.
using Progress = void (*)(int step, double trainError);
struct FitOptions {
    int steps = 1000;
    double rate = 0.2;
    double prior = 1e-6;
    int threads = 4;
    int report = 100;
};
void Fit(const SampleSet& train, Weights& w, double k, const FitOptions& options,
         Progress progress);

// The weights as the source text of eval/modernweights.cpp, with the note's
// lines (how they were made) as comment lines.
std::string WeightsSource(const std::vector<moderneval::WeightPair>& weights,
                          const std::string& note);

}  // namespace tune
