/*
 * Pins down how TakeGameNumber hands out numbers from a small text file: it returns the number
 * found and leaves the next one behind. Each test works in its own temporary directory and checks
 * both the returned number and the bytes left in the file. Besides parsing, the tests cover
 * processes that take numbers at the same moment, and writes that fail, where a number is still
 * returned and a message goes to standard output.
 */
#include "game/gamenumber.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "board/safefile.h"
#include "tests/game/transcript.h"
#include "tests/ui/tempdir.h"

namespace {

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
        // Without this the null case would find the file left by an earlier case instead of none.
        std::filesystem::remove(path);
        if (c.before) WriteFileBytes(path, c.before);
        EXPECT_EQ(TakeGameNumber(path.c_str()), c.number) << (c.before ? c.before : "(none)");
        EXPECT_EQ(ReadFileBytes(path), c.after) << (c.before ? c.before : "(none)");
    }
}

// Self-play runs started together each take a number of their own: the
// file is read and rewritten under a lock.
TEST(GameNumber, RunsStartedTogetherTakeDifferentNumbers) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string path = dir.File("zarvell.id");
    constexpr int RUNS = 8;
    constexpr int ROUNDS = 5;
    std::vector<unsigned long> taken;
    for (int round = 0; round < ROUNDS; ++round) {
        int numbers[2];
        // One pipe carries the taken numbers back; the other is a starting gate, on which nothing
        // is ever written.
        ASSERT_EQ(pipe(numbers), 0);
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        std::vector<pid_t> children;
        for (int k = 0; k < RUNS; ++k) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            // The child must drop its own copy of the write end, or its read below would never see
            // end of file.
            if (child == 0) {
                // All wait for one signal to go, so that they meet.
                close(start[1]);
                char go;
                if (read(start[0], &go, 1) != 0) _exit(3);
                unsigned long number = TakeGameNumber(path.c_str());
                // _exit keeps the child from running the test framework's exit code and flushing
                // its copied output buffers.
                _exit(write(numbers[1], &number, sizeof number) == sizeof number ? 0 : 2);
            }
            children.push_back(child);
        }
        close(start[0]);
        // Closing the last write end makes every waiting read return 0, which releases the
        // children together.
        close(start[1]);
        // The parent's copy has to go too, or the loop reading the numbers would never end.
        close(numbers[1]);
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        unsigned long number;
        while (read(numbers[0], &number, sizeof number) == sizeof number) taken.push_back(number);
        close(numbers[0]);
    }
    // Which child gets which number is left open; only the set is fixed. The file lives across
    // rounds, so 5 rounds of 8 must yield 1 to 40 without gap or repeat, leaving 41.
    std::sort(taken.begin(), taken.end());
    std::vector<unsigned long> expected;
    for (unsigned long n = 1; n <= RUNS * ROUNDS; ++n) expected.push_back(n);
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(ReadFileBytes(path), std::to_string(RUNS * ROUNDS + 1) + "\n");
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
    // The new text "42\n" needs three bytes, so the write breaks off midway.
    SetFileWriteLimit(1);  // the disk fills after one byte
    testing::internal::CaptureStdout();
    EXPECT_EQ(TakeGameNumber(path.c_str()), 41u);
    std::string out = testing::internal::GetCapturedStdout();
    SetFileWriteLimit(-1);
    EXPECT_EQ(out, "Cannot open unique tag file '" + path + "' for write!\n");
    EXPECT_EQ(ReadFileBytes(path), "41\n");
    // A single directory entry means that the failed write left no temporary file beside the old
    // one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

}  // namespace
