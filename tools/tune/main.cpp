// tune: fits the modern evaluation's weights to the results of games.
//
//   tune [--steps N] [--rate R] [--prior P] [--threads T] [--out FILE] POSITIONS...
//
// POSITIONS are files of "FEN | move played | result" lines, one a position,
// as bench/engine_games.py --positions writes them. The quiet positions are
// kept; every fifth game is held out. The tool reports the mean squared error
// of the shipped weights and of the fitted ones on both sets, and with --out
// writes the fitted weights as the source of eval/modernweights.cpp.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/safefile.h"
#include "tools/tune/tune.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: tune [--steps N] [--rate R] [--prior P] [--threads T] [--out FILE] "
                 "POSITIONS...\n");
    return 2;
}

void Report(int step, double error) {
    std::printf("step %5d  training error %.6f\n", step, error);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    tune::FitOptions options;
    const char* out = nullptr;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (!std::strcmp(a, "--steps") || !std::strcmp(a, "--rate") || !std::strcmp(a, "--prior") ||
            !std::strcmp(a, "--threads") || !std::strcmp(a, "--out")) {
            const char* v = value();
            if (!v) return Usage();
            char* end = nullptr;
            if (!std::strcmp(a, "--out")) {
                out = v;
                continue;
            }
            const double x = std::strtod(v, &end);
            if (*end || x < 0) return Usage();
            if (!std::strcmp(a, "--steps")) options.steps = int(x);
            if (!std::strcmp(a, "--rate")) options.rate = x;
            if (!std::strcmp(a, "--prior")) options.prior = x;
            if (!std::strcmp(a, "--threads")) options.threads = int(x);
        } else if (a[0] == '-') {
            return Usage();
        } else {
            paths.push_back(a);
        }
    }
    if (paths.empty()) return Usage();

    tune::SampleSet train, holdout;
    tune::LoadCounts counts;
    std::string error;
    if (!tune::LoadPositions(paths, train, holdout, counts, error)) {
        std::fprintf(stderr, "tune: %s\n", error.c_str());
        return 1;
    }
    std::printf("%ld lines, %ld positions of %ld games, %ld quiet: %zu to fit, %zu held out\n",
                counts.lines, counts.positions, counts.games, counts.quiet, train.samples.size(),
                holdout.samples.size());
    if (train.samples.empty()) {
        std::fprintf(stderr, "tune: no quiet positions to fit\n");
        return 1;
    }

    const moderneval::WeightPair* shipped = moderneval::MODERN_WEIGHTS;
    const double k = tune::FitScale(train, shipped, options.threads);
    const double trainBefore = tune::ErrorOf(train, shipped, k, options.threads);
    const double holdBefore = tune::ErrorOf(holdout, shipped, k, options.threads);
    std::printf("k %.4f  before: training error %.6f, held-out error %.6f\n", k, trainBefore,
                holdBefore);

    tune::Weights w = tune::FromTable(shipped);
    tune::Fit(train, w, k, options, Report);
    const std::vector<moderneval::WeightPair> fitted = tune::Rounded(w);
    const double trainAfter = tune::ErrorOf(train, fitted.data(), k, options.threads);
    const double holdAfter = tune::ErrorOf(holdout, fitted.data(), k, options.threads);
    std::printf("after: training error %.6f, held-out error %.6f\n", trainAfter, holdAfter);

    if (out) {
        char note[300];
        std::snprintf(note, sizeof note,
                      "Fitted to %zu quiet positions of %ld games (k %.4f, %d steps,\n"
                      "rate %g, prior %g); held-out error %.6f before, %.6f after,\n"
                      "on %zu positions of the games held out.",
                      train.samples.size(), counts.games, k, options.steps, options.rate,
                      options.prior, holdBefore, holdAfter, holdout.samples.size());
        const std::string text = tune::WeightsSource(fitted, note);
        if (!WriteFileAtomically(out, text.data(), text.size())) {
            std::fprintf(stderr, "tune: cannot write %s\n", out);
            return 1;
        }
        std::printf("wrote %s\n", out);
    }
    return 0;
}
