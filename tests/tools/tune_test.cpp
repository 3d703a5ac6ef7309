// The weight tuner, run on a small sample of engine games: it reports the
// errors before and after, fits (the training error falls), and writes the
// weights as the source that replaces eval/modernweights.cpp.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "eval/modernweights.h"
#include "tests/tools/toolrun.h"

namespace {

std::string TunePath() { return std::string(ZARVELL_BINARY_DIR) + "/tune"; }
std::string SamplePath() {
    return std::string(ZARVELL_SOURCE_DIR) + "/tests/tools/tune_sample.pos";
}

ToolRun RunTune(const TempDir& dir, const std::string& arguments) {
    ToolRun run;
    const std::string out = dir.File("tune.out"), err = dir.File("tune.err");
    const std::string command = "cd '" + dir.path + "' && '" + TunePath() + "' " + arguments +
                                " >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(command.c_str());
    if (raw != -1 && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    run.out = ReadText(out);
    run.err = ReadText(err);
    return run;
}

// The number after "label" in the tool's output, or -1.
double NumberAfter(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    return std::atof(text.c_str() + at + label.size());
}

// The text without its comment lines that start with "// Fitted" and the
// two after it (the note of how the weights were made).
std::string WithoutNote(const std::string& text) {
    std::istringstream in(text);
    std::string line, kept;
    int skip = 0;
    while (std::getline(in, line)) {
        if (line.rfind("// Fitted", 0) == 0) skip = 3;
        if (skip > 0) {
            --skip;
            continue;
        }
        kept += line + "\n";
    }
    return kept;
}

}  // namespace

TEST(Tune, WithoutStepsItWritesTheShippedWeightsBack) {
    // The shipped file is the tuner's own output: read back unchanged, the
    // weights come out as the very same source, note aside.
    TempDir dir;
    const ToolRun run = RunTune(dir, "--steps 0 --out weights.cpp '" + SamplePath() + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string written = ReadText(dir.File("weights.cpp"));
    ASSERT_NE(written.find("// Fitted to "), std::string::npos) << written;
    const std::string shipped =
        ReadText(std::string(ZARVELL_SOURCE_DIR) + "/eval/modernweights.cpp");
    EXPECT_EQ(WithoutNote(written), WithoutNote(shipped));
}

TEST(Tune, FitsAndReportsTheHeldOutErrorBeforeAndAfter) {
    TempDir dir;
    const ToolRun run =
        RunTune(dir, "--steps 40 --rate 1 --threads 2 --out w.cpp '" + SamplePath() + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    // 12 games; every fifth is held out.
    EXPECT_NE(run.out.find("positions of 12 games"), std::string::npos) << run.out;
    const double trainBefore = NumberAfter(run.out, "before: training error ");
    const double holdBefore = NumberAfter(run.out, "held-out error ");
    const double trainAfter = NumberAfter(run.out, "after: training error ");
    ASSERT_GT(trainBefore, 0) << run.out;
    ASSERT_GT(holdBefore, 0) << run.out;
    ASSERT_GT(trainAfter, 0) << run.out;
    EXPECT_LT(trainAfter, trainBefore) << run.out;
    const size_t after = run.out.find("after:");
    ASSERT_NE(after, std::string::npos);
    EXPECT_GT(NumberAfter(run.out.substr(after), "held-out error "), 0) << run.out;

    // One pair for every weight, in the order of the groups.
    const std::string written = ReadText(dir.File("w.cpp"));
    size_t pairs = 0;
    for (size_t at = written.find("{ "); at != std::string::npos; at = written.find("{ ", at + 1))
        ++pairs;
    EXPECT_EQ(pairs, size_t(moderneval::WEIGHT_COUNT));
    EXPECT_NE(written.find("// NO_QUEEN_UNITS"), std::string::npos);
}

TEST(Tune, RefusesWhatItCannotRead) {
    TempDir dir;
    EXPECT_EQ(RunTune(dir, "").status, 2);
    EXPECT_EQ(RunTune(dir, "--steps").status, 2);
    EXPECT_EQ(RunTune(dir, "--rate x '" + SamplePath() + "'").status, 2);
    const ToolRun missing = RunTune(dir, "no-such-file.pos");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read no-such-file.pos"), std::string::npos) << missing.err;
    // Lines of another form are skipped: nothing is left to fit.
    WriteText(dir.File("junk.pos"), "not a position\n8/8/8/8/8/8/8/8 w - - | e2e4 | 2-0\n");
    const ToolRun junk = RunTune(dir, "junk.pos");
    EXPECT_EQ(junk.status, 1);
    EXPECT_NE(junk.err.find("no quiet positions"), std::string::npos) << junk.err;
    // A failed write is said, and leaves no file.
    const ToolRun unwritable =
        RunTune(dir, "--steps 1 --out no-such-folder/w.cpp '" + SamplePath() + "'");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos) << unwritable.err;
}
