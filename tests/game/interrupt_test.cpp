// Ctrl+C (the interrupt signal) must not end the console program.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tests/game/transcript.h"
#include "tests/ui/tempdir.h"

namespace {

TEST(ConsoleProgram, InterruptSignalIsHarmless) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::string outPath = dir.File(".stdout");
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (chdir(dir.path.c_str()) != 0) _exit(127);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_WRONLY);
        dup2(input[0], 0);
        dup2(out, 1);
        dup2(null, 2);
        close(input[1]);
        alarm(60);
        execl(ProgramPath().c_str(), "zarvell", (char*)nullptr);
        _exit(127);
    }
    close(input[0]);
    // Wait (at most about ten seconds) until the program asks its first
    // question, so that the signal reaches it after start-up.
    bool asked = false;
    for (int i = 0; i < 1000 && !asked; ++i) {
        asked = ReadFileBytes(outPath).find("(h,c)? ") != std::string::npos;
        if (!asked) usleep(10000);
    }
    EXPECT_TRUE(asked);
    kill(child, SIGINT);
    kill(child, SIGINT);
    const char answers[] = "h\nh\nquit\n";
    EXPECT_EQ(write(input[1], answers, sizeof answers - 1), ssize_t(sizeof answers - 1));
    close(input[1]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string out = ReadFileBytes(outPath);
    EXPECT_EQ(out.substr(out.size() - 12), "White move> ");
}

}  // namespace
