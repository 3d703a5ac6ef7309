/*
 * Reads game positions into compact counts of evaluation features, then moves the weights by
 * gradient steps so that a logistic curve over the score comes closer to the games' results.
 * LoadPositions parses each line, filters it through IsQuiet and appends it to a SampleSet; after
 * that no board is needed, as scores are rebuilt from the stored entries. IntegerScore rebuilds
 * them with the evaluation's own arithmetic for ErrorOf and FitScale, ModelScore in doubles with
 * gradients for Fit. Both depend on the entry order that SampleSet::Add writes. Fit holds k
 * constant, so FitScale has to run first.
 */
#include "tools/tune/tune.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>

namespace tune {

using namespace moderneval;

// The middle field is skipped unread. fen is already overwritten when a bad result text makes this
// return false, so callers must test the return value before using it.
bool ParsePositionLine(const std::string& line, std::string& fen, double& result) {
    const size_t first = line.find(" | ");
    if (first == std::string::npos) return false;
    const size_t second = line.find(" | ", first + 3);
    if (second == std::string::npos) return false;
    fen = line.substr(0, first);
    std::string text = line.substr(second + 3);
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text == "1-0")
        result = 1.0;
    else if (text == "0-1")
        result = 0.0;
    else if (text == "1/2-1/2")
        result = 0.5;
    else
        return false;
    return true;
}

namespace {

constexpr int QUIESCENCE_DEPTH = 8;

// The captures alone, from the side to move's point of view, with standing
// pat on the static score.
int Quiesce(ChessBoard& board, int alpha, int beta, int depth) {
    const int stand = EvaluateForSideToMove(board);
    // Standing pat is a floor, since the side to move need not capture. The depth limit ends long
    // capture chains on the static score.
    if (stand >= beta || depth == 0) return stand;
    if (stand > alpha) alpha = stand;
    MoveList list;
    const int count = board.WhiteToMove() ? board.GenWhiteCaptures(list, nullptr)
                                          : board.GenBlackCaptures(list, nullptr);
    int best = stand;
    for (int i = 0; i < count; ++i) {
        Move move = list.m[i];
        UnmoveInfo info;
        board.MakeMoveForSide(move, info, true, true);
        // The reply is scored from the other side's view, so the window is negated and swapped:
        // 20..50 here becomes -50..-20 there.
        const int score = -Quiesce(board, -beta, -alpha, depth - 1);
        board.UnmakeMoveForSide(move, info);
        if (score > best) best = score;
        if (score > alpha) alpha = score;
        if (alpha >= beta) break;
    }
    return best;
}

}  // namespace

// Quiesce starts from the static score and can only raise it, so equality means that no capture
// gains. With a static score of 30 and a capture leading to 130 the position is rejected.
// Positions in check go first, because standing pat assumes a free choice of move.
bool IsQuiet(ChessBoard& board) {
    if (board.SideToMoveInCheck()) return false;
    Trace trace;
    TraceOf(board, trace);
    if (trace.mating != 0) return false;
    const int stand = EvaluateForSideToMove(board);
    return Quiesce(board, -100000, 100000, QUIESCENCE_DEPTH) == stand;
}

// Only nonzero counts are stored. A sample with first 10, three linear counts and two and one
// units owns entries 10-12, 13-14 and 15. first is an index because a pointer would dangle when
// the vector grows.
void SampleSet::Add(const Trace& trace, double result) {
    Sample s;
    s.result = float(result);
    s.phase = uint8_t(trace.phase);
    s.scale[0] = uint8_t(trace.scale[0]);
    s.scale[1] = uint8_t(trace.scale[1]);
    s.active[0] = trace.attackActive[0];
    s.active[1] = trace.attackActive[1];
    s.first = uint32_t(entries.size());
    for (int i = 0; i < ATTACK_UNITS; ++i)
        if (trace.linear[i]) {
            entries.push_back({uint16_t(i), trace.linear[i]});
            ++s.linear;
        }
    // The units arrays start at weight ATTACK_UNITS, but an entry keeps the full weight number:
    // units[side][2] is stored as ATTACK_UNITS + 2.
    for (int side = 0; side < 2; ++side)
        for (int i = ATTACK_UNITS; i < WEIGHT_COUNT; ++i)
            if (trace.units[side][i - ATTACK_UNITS]) {
                entries.push_back({uint16_t(i), trace.units[side][i - ATTACK_UNITS]});
                ++s.units[side];
            }
    samples.push_back(s);
}

// The split is by game, because positions of one game share a result and resemble each other.
// counts and both sets are added to, not cleared, and keep what was read before a failure.
bool LoadPositions(const std::vector<std::string>& paths, SampleSet& train, SampleSet& holdout,
                   LoadCounts& counts, std::string& error) {
    ChessBoard board;
    const std::string START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    for (const std::string& path : paths) {
        std::ifstream in(path);
        if (!in) {
            error = "cannot read " + path;
            return false;
        }
        std::string line, fen;
        double result = 0;
        while (std::getline(in, line)) {
            ++counts.lines;
            if (!ParsePositionLine(line, fen, result)) continue;
            // Counted before the filters below, so a new game begins even if its first position is
            // not kept. The number runs on across files; games 4, 9, 14 and so on are held out.
            if (fen == START) ++counts.games;
            if (!board.SetupFromFen(fen.c_str()).ok) continue;
            ++counts.positions;
            if (!IsQuiet(board)) continue;
            ++counts.quiet;
            Trace trace;
            TraceOf(board, trace);
            (counts.games % 5 == 4 ? holdout : train).Add(trace, result);
        }
        // getline stops both at the end of a file and on a read error; bad() tells the two apart.
        if (in.bad()) {
            error = "error reading " + path;
            return false;
        }
    }
    return true;
}

Weights FromTable(const WeightPair* table) {
    Weights w;
    for (int i = 0; i < WEIGHT_COUNT; ++i) {
        w.mg[i] = table[i].mg;
        w.eg[i] = table[i].eg;
    }
    return w;
}

std::vector<WeightPair> Rounded(const Weights& w) {
    std::vector<WeightPair> table(WEIGHT_COUNT);
    auto round = [](double x) {
        const double r = std::lround(x);
        // Clamped before the cast, so 40000 becomes 32767 instead of wrapping. lround takes halves
        // away from zero: 2.5 gives 3, -2.5 gives -3.
        return int16_t(r > 32767 ? 32767 : r < -32768 ? -32768 : r);
    };
    for (int i = 0; i < WEIGHT_COUNT; ++i) table[i] = {round(w.mg[i]), round(w.eg[i])};
    return table;
}

namespace {

// The trace of a sample back in the form the evaluation's own arithmetic
// reads, for the integer scores.
int IntegerScore(const SampleSet& set, const Sample& s, const WeightPair* w) {
    // Add left out the zero counts, so a fresh Trace must hold zeros. mating is not restored:
    // LoadPositions admits only positions where it is 0.
    Trace t;
    t.phase = s.phase;
    t.scale[0] = s.scale[0];
    t.scale[1] = s.scale[1];
    t.attackActive[0] = s.active[0];
    t.attackActive[1] = s.active[1];
    const Entry* e = &set.entries[s.first];
    for (int i = 0; i < s.linear; ++i, ++e) t.linear[e->weight] = e->count;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < s.units[side]; ++i, ++e)
            t.units[side][e->weight - ATTACK_UNITS] = e->count;
    return ScoreOfTrace(t, w);
}

// Score 0 gives 0.5; with k = 1 a score of 400 gives 1 / 1.1, about 0.91.
double Expected(double score, double k) { return 1.0 / (1.0 + std::pow(10.0, -k * score / 400)); }

// Runs body(begin, end, thread) over the samples split among threads.
template <typename Body>
void InParallel(size_t n, int threads, Body body) {
    if (threads < 1) threads = 1;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        // The ranges meet without gap or overlap: 10 samples on 4 threads give 0-2, 2-5, 5-7 and
        // 7-10, each end exclusive. With fewer samples than threads some are empty.
        const size_t begin = n * t / threads, end = n * (t + 1) / threads;
        // body may be captured by reference because the threads are joined before this returns;
        // the range and t change each turn and need copies.
        pool.emplace_back([=, &body] { body(begin, end, t); });
    }
    for (std::thread& th : pool) th.join();
}

}  // namespace

double ErrorOf(const SampleSet& set, const WeightPair* weights, double k, int threads) {
    if (set.samples.empty()) return 0;
    // Sized by the same lower limit of one as in InParallel, so that every thread number has its
    // slot.
    std::vector<double> sums(threads < 1 ? 1 : threads, 0.0);
    InParallel(set.samples.size(), threads, [&](size_t begin, size_t end, int t) {
        double sum = 0;
        for (size_t i = begin; i < end; ++i) {
            const Sample& s = set.samples[i];
            const double d = s.result - Expected(IntegerScore(set, s, weights), k);
            sum += d * d;
        }
        sums[t] = sum;
    });
    double total = 0;
    for (double x : sums) total += x;
    return total / double(set.samples.size());
}

double FitScale(const SampleSet& set, const WeightPair* weights, int threads) {
    // The scores do not depend on k: compute them once.
    std::vector<int> scores(set.samples.size());
    InParallel(set.samples.size(), threads, [&](size_t begin, size_t end, int) {
        for (size_t i = begin; i < end; ++i) scores[i] = IntegerScore(set, set.samples[i], weights);
    });
    // The sum serves as well as the mean here: dividing by a fixed count does not move the
    // minimum.
    auto error = [&](double k) {
        double sum = 0;
        for (size_t i = 0; i < scores.size(); ++i) {
            const double d = set.samples[i].result - Expected(scores[i], k);
            sum += d * d;
        }
        return sum;
    };
    // Golden section search, which expects a single dip between 0.1 and 4.0. The first inner
    // points are about 1.59 and 2.51; if 1.59 is better, hi becomes 2.51 and 1.59 is exactly the
    // new b, so each turn computes only one new error.
    double lo = 0.1, hi = 4.0;
    const double phi = (std::sqrt(5.0) - 1) / 2;
    double a = hi - phi * (hi - lo), b = lo + phi * (hi - lo);
    double ea = error(a), eb = error(b);
    for (int i = 0; i < 40; ++i) {
        if (ea < eb) {
            hi = b;
            b = a;
            eb = ea;
            a = hi - phi * (hi - lo);
            ea = error(a);
        } else {
            lo = a;
            a = b;
            ea = eb;
            b = lo + phi * (hi - lo);
            eb = error(b);
        }
    }
    return (lo + hi) / 2;
}

namespace {

// The score of a sample in full precision and, through grad, how it moves
// with each weight (scaled by factor, added in).
double ModelScore(const SampleSet& set, const Sample& s, const Weights& w, double* gradMg,
                  double* gradEg, double factor) {
    // At PHASE_FULL only the mg sum counts, at phase 0 only the scaled eg sum.
    const double ph = s.phase / double(PHASE_FULL), rest = 1 - ph;
    double mg = 0, eg = 0;
    const Entry* e = &set.entries[s.first];
    for (int i = 0; i < s.linear; ++i) {
        mg += e[i].count * w.mg[e[i].weight];
        eg += e[i].count * w.eg[e[i].weight];
    }
    double units[2] = {0, 0};
    const Entry* u[2] = {e + s.linear, e + s.linear + s.units[0]};
    for (int side = 0; side < 2; ++side) {
        // Units are weighed by mg weights alone. The eg halves of these weights therefore get no
        // gradient and Fit leaves them at their starting values.
        for (int i = 0; i < s.units[side]; ++i)
            units[side] += u[side][i].count * w.mg[u[side][i].weight];
        // A sum at or below zero must add nothing, as squaring would turn a negative one into
        // danger. The gradient part below repeats this condition.
        if (s.active[side] && units[side] > 0) {
            const double sign = side == 0 ? 1 : -1;
            mg += sign * units[side] * units[side] / KING_DANGER_MG_DIVISOR;
            eg += sign * units[side] / KING_DANGER_EG_DIVISOR;
        }
    }
    // Chosen by the sign of eg after king danger is included; the gradient treats the scale as a
    // constant.
    const double scale = (eg > 0 ? s.scale[0] : s.scale[1]) / double(SCALE_FULL);
    const double score = mg * ph + eg * scale * rest;
    if (gradMg) {
        const double dMg = factor * ph, dEg = factor * scale * rest;
        for (int i = 0; i < s.linear; ++i) {
            gradMg[e[i].weight] += dMg * e[i].count;
            gradEg[e[i].weight] += dEg * e[i].count;
        }
        for (int side = 0; side < 2; ++side) {
            if (!s.active[side] || units[side] <= 0) continue;
            const double sign = side == 0 ? 1 : -1;
            // Chain rule through the square: at 6 units the mg term rises by 12 /
            // KING_DANGER_MG_DIVISOR per unit.
            const double dUnits = sign * (dMg * 2 * units[side] / KING_DANGER_MG_DIVISOR +
                                          dEg / KING_DANGER_EG_DIVISOR);
            for (int i = 0; i < s.units[side]; ++i)
                gradMg[u[side][i].weight] += dUnits * u[side][i].count;
        }
    }
    return score;
}

}  // namespace

void Fit(const SampleSet& train, Weights& w, double k, const FitOptions& options,
         Progress progress) {
    const int threads = options.threads < 1 ? 1 : options.threads;
    const int steps = options.steps, report = options.report;
    const double rate = options.rate;
    // The anchor for the prior, copied before w is changed in place.
    const Weights start = w;
    const size_t n = train.samples.size();
    if (n == 0) return;
    // Rewrites 10^(-k s / 400) as exp(-c s), which gives the derivative its plain factor c.
    const double c = k * std::log(10.0) / 400;
    // Index i below WEIGHT_COUNT is an mg weight, the rest are eg weights; the gradients use the
    // same layout.
    std::vector<double> m(2 * WEIGHT_COUNT, 0.0), v(2 * WEIGHT_COUNT, 0.0);
    std::vector<std::vector<double>> grads(threads, std::vector<double>(2 * WEIGHT_COUNT));
    std::vector<double> errors(threads);
    const double beta1 = 0.9, beta2 = 0.999;
    for (int step = 1; step <= steps; ++step) {
        InParallel(n, threads, [&](size_t begin, size_t end, int t) {
            std::vector<double>& g = grads[t];
            // ModelScore adds into the gradients, so the last step's sums must go first.
            std::fill(g.begin(), g.end(), 0.0);
            double err = 0;
            for (size_t i = begin; i < end; ++i) {
                const Sample& s = train.samples[i];
                // Scored once without gradients, because the factor for the second call depends on
                // the score.
                const double score = ModelScore(train, s, w, nullptr, nullptr, 0);
                const double p = 1.0 / (1.0 + std::exp(-c * score));
                const double d = s.result - p;
                err += d * d;
                // d(error)/d(score) = -2 d p (1 - p) c.
                ModelScore(train, s, w, g.data(), g.data() + WEIGHT_COUNT,
                           -2 * d * p * (1 - p) * c);
            }
            errors[t] = err;
        });
        double err = 0;
        for (double e : errors) err += e;
        for (int i = 0; i < 2 * WEIGHT_COUNT; ++i) {
            double g = 0;
            for (int t = 0; t < threads; ++t) g += grads[t][i];
            g /= double(n);
            const double now = i < WEIGHT_COUNT ? w.mg[i] : w.eg[i - WEIGHT_COUNT];
            const double was = i < WEIGHT_COUNT ? start.mg[i] : start.eg[i - WEIGHT_COUNT];
            // Added after averaging, so the pull does not depend on the number of samples. The
            // reported error leaves it out.
            g += options.prior * (now - was);
            m[i] = beta1 * m[i] + (1 - beta1) * g;
            v[i] = beta2 * v[i] + (1 - beta2) * g * g;
            // Undoes the bias of averages that start at zero: at step 1 m is 0.1 g, and dividing
            // by 0.1 gives g again. Steps must count from 1, or this divides by zero.
            const double mh = m[i] / (1 - std::pow(beta1, step));
            const double vh = v[i] / (1 - std::pow(beta2, step));
            double& weight = i < WEIGHT_COUNT ? w.mg[i] : w.eg[i - WEIGHT_COUNT];
            weight -= rate * mh / (std::sqrt(vh) + 1e-12);
        }
        // The error was summed before this step's update, so it belongs to the weights the step
        // began with.
        if (progress && report > 0 && (step % report == 0 || step == steps))
            progress(step, err / double(n));
    }
}

std::string WeightsSource(const std::vector<WeightPair>& weights, const std::string& note) {
    std::string out;
    out += "// The weights of the modern evaluation (see modernweights.h for their names).\n";
    out += "// Written by tools/tune: a tuning run replaces this file.\n";
    // Each line of the note gets its own comment mark, since a bare second line would break the
    // generated source. An empty note adds nothing.
    for (size_t at = 0; at < note.size();) {
        size_t end = note.find('\n', at);
        if (end == std::string::npos) end = note.size();
        out += "// " + note.substr(at, end - at) + "\n";
        at = end + 1;
    }
    out += "#include <iterator>\n\n#include \"eval/modernweights.h\"\n\nnamespace moderneval {\n\n";
    out += "namespace {\n\n// clang-format off\nconstexpr WeightPair TABLE[] = {\n";
    char text[64];
    for (const WeightGroup& group : WEIGHT_GROUPS) {
        out += std::string("    // ") + group.name + "\n";
        // Four pairs to a row, never across groups: a group of six gives rows of four and two.
        for (int i = 0; i < group.count; i += 4) {
            out += "   ";
            for (int j = i; j < i + 4 && j < group.count; ++j) {
                const WeightPair& p = weights[group.first + j];
                std::snprintf(text, sizeof text, " {%5d, %5d},", p.mg, p.eg);
                out += text;
            }
            out += "\n";
        }
    }
    out += "};\n// clang-format on\n\n";
    // Stops the generated file from compiling if the groups together list more or fewer pairs than
    // there are weights.
    out += "static_assert(std::size(TABLE) == WEIGHT_COUNT, \"one pair for every weight\");\n\n";
    out += "}  // namespace\n\nconst WeightPair* const MODERN_WEIGHTS = TABLE;\n\n";
    out += "}  // namespace moderneval\n";
    return out;
}

}  // namespace tune
