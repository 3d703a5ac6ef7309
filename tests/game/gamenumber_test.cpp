/*
 * Checks that TakeGameNumber returns the number in a file and leaves the next one there, and what
 * it does when the file is missing, holds no number or cannot be written.
 */
#include "game/gamenumber.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "board/safefile.h"
#include "tests/game/transcript.h"
#include "tests/ui/tempdir.h"

namespace {

// Text that does not start with a number counts as 1, but a written 0 is taken as it stands. The
// largest unsigned long stays where it is instead of wrapping to 0.
TEST(GameNumber, ReadsTheNumberAndLeavesTheNextOne) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::string path = dir.File("zarvell.id");
    struct {
        const char* before;  // null: no file
        unsigned long number;
        const char* after;
    } cases[] = {
        {nullptr, 1, "2\n"},
        {"41", 41, "42\n"},
        {"41\n", 41, "42\n"},
        {"  7 and more", 7, "8\n"},
        {"+41", 41, "42\n"},
        {"++41", 1, "2\n"},
        {"-3", 1, "2\n"},
        {"", 1, "2\n"},
        {"abc", 1, "2\n"},
        {"0\n", 0, "1\n"},
        {"18446744073709551615", 18446744073709551615ul, "18446744073709551615\n"},
    };
    for (const auto& c : cases) {
        // Removes what the row before left, so that each row starts from its own file or from
        // none.
        std::filesystem::remove(path);
        if (c.before) WriteFileBytes(path, c.before);
        EXPECT_EQ(TakeGameNumber(path.c_str()), c.number) << (c.before ? c.before : "(none)");
        EXPECT_EQ(ReadFileBytes(path), c.after) << (c.before ? c.before : "(none)");
    }
}

TEST(GameNumber, FileThatCannotBeWrittenIsReported) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::string path = dir.File("no/such/zarvell.id");
    testing::internal::CaptureStdout();
    EXPECT_EQ(TakeGameNumber(path.c_str()), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Cannot open unique tag file '" + path + "' for write!\n");
}

TEST(GameNumber, FailedWriteIsReportedAndKeepsTheOldNumber) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::string path = dir.File("zarvell.id");
    WriteFileBytes(path, "41\n");
    SetFileWriteLimit(1);  // the disk fills after one byte
    testing::internal::CaptureStdout();
    // The next number needs three bytes, "42" and the line end, so the write fails part way.
    EXPECT_EQ(TakeGameNumber(path.c_str()), 41u);
    std::string out = testing::internal::GetCapturedStdout();
    SetFileWriteLimit(-1);
    EXPECT_EQ(out, "Cannot open unique tag file '" + path + "' for write!\n");
    EXPECT_EQ(ReadFileBytes(path), "41\n");
    // The one entry is the number file itself, so no partly written file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

}  // namespace
