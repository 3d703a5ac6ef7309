// Runs every transcript folder under tests/game/transcripts (see
// transcript.h) and compares output, exit status and files.
#include "tests/game/transcript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/ui/tempdir.h"

namespace fs = std::filesystem;

namespace {

std::string TranscriptRoot() { return std::string(ZARVELL_SOURCE_DIR) + "/tests/game/transcripts"; }

// Runs while the tests are being registered, so a missing folder is taken through the error code
// as an empty list instead of an exception. Sorting is needed because directory iteration has no
// fixed order.
std::vector<std::string> TranscriptNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(TranscriptRoot(), error))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Empty lines are dropped, so a blank line in args adds no argument, and an empty argument cannot
// be expressed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The size must exceed 4, so a file called just ".hex" is taken literally rather than losing its
// whole name.
bool IsHexName(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".hex") == 0;
}

// Copies before/ into the working directory, turning NAME.hex into NAME.
void PlaceFiles(const std::string& from, const std::string& dir) {
    std::error_code error;
    // A transcript without before/ ends here, and the program starts in an empty directory.
    if (!fs::is_directory(from, error)) return;
    for (const auto& entry : fs::directory_iterator(from, error)) {
        std::string name = entry.path().filename().string();
        std::string bytes = ReadFileBytes(entry.path().string());
        if (IsHexName(name)) {
            name.resize(name.size() - 4);
            bytes = BytesFromHex(bytes);
        }
        WriteFileBytes(dir + "/" + name, bytes);
    }
}

class Transcript : public testing::TestWithParam<std::string> {};

TEST_P(Transcript, MatchesExactly) {
    std::string folder = TranscriptRoot() + "/" + GetParam();
    bool programExists = false;
    // Only the existence flag matters here; it turns a missing build into a clear message rather
    // than a confusing mismatch.
    ReadFileBytes(ProgramPath(), &programExists);
    ASSERT_TRUE(programExists) << "build the zarvell target first: " << ProgramPath();
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    PlaceFiles(folder + "/before", dir.path);

    bool hasInput = false;
    std::string input = ReadFileBytes(folder + "/stdin", &hasInput);
    ASSERT_TRUE(hasInput) << "transcript without stdin: " << folder;
    TranscriptRun run = RunProgram(dir.path, Lines(ReadFileBytes(folder + "/args")), input);

    // Both sides are masked, so the recorded seconds in stdout may stay as they were typed.
    EXPECT_EQ(MaskThinkTimes(run.out), MaskThinkTimes(ReadFileBytes(folder + "/stdout")))
        << "standard output of " << GetParam();
    EXPECT_EQ(run.err, ReadFileBytes(folder + "/stderr")) << "standard error of " << GetParam();
    bool hasStatus = false;
    std::string status = ReadFileBytes(folder + "/status", &hasStatus);
    // std::stoi stops at the first non-digit, so "3\n" gives 3; a status file that does not begin
    // with a number throws.
    EXPECT_EQ(run.status, hasStatus ? std::stoi(status) : 0) << "exit status of " << GetParam();

    std::error_code error;
    // Only files listed in after/ are compared; others that the program creates pass unnoticed
    // unless absent names them.
    if (fs::is_directory(folder + "/after", error)) {
        for (const auto& entry : fs::directory_iterator(folder + "/after", error)) {
            std::string name = entry.path().filename().string();
            std::string expected = ReadFileBytes(entry.path().string());
            bool hex = IsHexName(name);
            if (hex) name.resize(name.size() - 4);
            bool exists = false;
            std::string actual = ReadFileBytes(dir.File(name), &exists);
            EXPECT_TRUE(exists) << name << " missing after " << GetParam();
            // The expected text goes to bytes and back to hex, which removes its comments and
            // spacing: "2a 42 # e2-e4" matches a file of those two bytes. A mismatch is then
            // printed as readable hex.
            if (hex)
                EXPECT_EQ(HexFromBytes(actual), HexFromBytes(BytesFromHex(expected)))
                    << name << " after " << GetParam();
            else
                EXPECT_EQ(actual, expected) << name << " after " << GetParam();
        }
    }
    // Without an absent file there are no lines, and nothing is checked.
    for (const std::string& name : Lines(ReadFileBytes(folder + "/absent")))
        EXPECT_FALSE(fs::exists(dir.File(name), error)) << name << " exists after " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Console, Transcript, testing::ValuesIn(TranscriptNames()),
                         [](const testing::TestParamInfo<std::string>& param) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "quit-early" becomes "quit_early". Names must also be
                             // unique, so two folders may not differ only in replaced characters,
                             // as "a-b" and "a_b" do.
                             std::string name = param.param;
                             for (char& c : name)
                                 if (!isalnum((unsigned char)c)) c = '_';
                             return name;
                         });

}  // namespace
