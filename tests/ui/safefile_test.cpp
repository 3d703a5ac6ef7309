/*
 * Tries WriteFileAtomically and CreateNewFile on real files, links and pipes. Most tests make a
 * temporary folder, write through the code under test, then read back the bytes and list the
 * folder, where a leftover temporary file would show. SetFileWriteLimit plays the full disk, and
 * the WriteLimit guard confines it to a scope. Regular files are expected to change completely or
 * not at all, while a pipe is written in place and can receive part of the text. errno tells why a
 * write failed.
 */
#include "board/safefile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/ui/tempdir.h"

namespace fs = std::filesystem;

namespace {

// Sets up files without the code under test; the stream closes on return, so the bytes are there
// for the next step.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A missing file reads as an empty string here, so tests for absence look at Names instead.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in a folder, sorted, so that a temporary file left behind shows.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The iterator gives names in no fixed order; sorting lets the tests compare them with a
    // written list.
    std::sort(names.begin(), names.end());
    return names;
}

// The size goes along with the data, so zero bytes in a game are written too.
bool Write(const std::string& path, const std::string& bytes) {
    return WriteFileAtomically(path.c_str(), bytes.data(), bytes.size());
}

// Lifts the test limit whatever the test did.
struct WriteLimit {
    explicit WriteLimit(long bytes) { SetFileWriteLimit(bytes); }
    ~WriteLimit() { SetFileWriteLimit(-1); }
};

TEST(SafeFile, CreatesAndReplacesFilesKeepingTheirPermissions) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::string path = dir.File("game.gam");
    ASSERT_TRUE(Write(path, std::string("\x2a\x42\0\0", 4)));
    EXPECT_EQ(ReadText(path), std::string("\x2a\x42\0\0", 4));

    // 0640 differs from the common mode of a new file, so a replacement that took the default
    // would show.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(Write(path, "longer contents"));
    EXPECT_EQ(ReadText(path), "longer contents");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    ASSERT_TRUE(Write(path, ""));  // an empty game is a file of no bytes
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"game.gam"});
}

TEST(SafeFile, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string contents = "0123456789abcdef";
    // The disk fills before the first byte, in the middle and at the last byte.
    for (long allowed : {0L, 1L, 8L, long(contents.size()) - 1}) {
        std::string path = dir.File("kept.gam");
        WriteText(path, "the old game");
        bool ok;
        {
            WriteLimit limit(allowed);
            ok = Write(path, contents);
        }
        // Saved before the checks, whose file calls may change errno. The guard has already lifted
        // the limit, so SetFileWriteLimit must leave errno alone.
        int error = errno;
        EXPECT_FALSE(ok) << allowed;
        EXPECT_EQ(error, ENOSPC) << allowed;
        EXPECT_EQ(ReadText(path), "the old game") << allowed;
        EXPECT_EQ(Names(dir.path), std::vector<std::string>{"kept.gam"}) << allowed;

        // A name that did not exist yet is not created by a failed write.
        fs::remove(path);
        {
            WriteLimit limit(allowed);
            EXPECT_FALSE(Write(path, contents)) << allowed;
        }
        EXPECT_TRUE(Names(dir.path).empty()) << allowed;
    }
    // Exactly enough room succeeds.
    std::string path = dir.File("kept.gam");
    WriteLimit limit(long(contents.size()));
    EXPECT_TRUE(Write(path, contents));
    EXPECT_EQ(ReadText(path), contents);
}

TEST(SafeFile, MissingFolderFailsWithoutCreatingAnything) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    EXPECT_FALSE(Write(dir.File("no/such/game.gam"), "x"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(Write(dir.path, "x"));  // a folder is neither replaced nor written
    EXPECT_TRUE(fs::is_directory(dir.path));
    EXPECT_TRUE(Names(dir.path).empty());
}

TEST(SafeFile, SymbolicLinkIsFollowedAndStaysALink) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    fs::create_directory(dir.File("real"));
    fs::create_directory(dir.File("links"));
    WriteText(dir.File("real/game.gam"), "old");
    struct Case {
        const char* link;
        const char* target;  // as stored in the link
        const char* realFile;
    } cases[] = {
        {"links/absolute.gam", nullptr, "real/game.gam"},
        {"links/relative.gam", "../real/game.gam", "real/game.gam"},
        {"links/chain.gam", "relative.gam", "real/game.gam"},
        {"links/dangling.gam", "../real/new.gam", "real/new.gam"},
    };
    for (const Case& c : cases) {
        // The absolute target depends on the temporary folder and is built here. Relative ones
        // count from the link's folder: ../real/game.gam in links means real/game.gam. The order
        // of cases matters, as chain.gam passes through relative.gam, which the case before it
        // creates.
        std::string target = c.target ? c.target : dir.File(c.realFile);
        fs::create_symlink(target, dir.File(c.link));
        std::string contents = std::string("through ") + c.link;
        ASSERT_TRUE(Write(dir.File(c.link), contents)) << c.link;
        // Renaming a new file onto the link's own name would turn the link into a plain file.
        EXPECT_TRUE(fs::is_symlink(dir.File(c.link))) << c.link;
        EXPECT_EQ(fs::read_symlink(dir.File(c.link)).string(), target) << c.link;
        EXPECT_EQ(ReadText(dir.File(c.realFile)), contents) << c.link;
    }
    EXPECT_EQ(Names(dir.File("real")), (std::vector<std::string>{"game.gam", "new.gam"}));
    EXPECT_EQ(Names(dir.File("links")), (std::vector<std::string>{"absolute.gam", "chain.gam",
                                                                  "dangling.gam", "relative.gam"}));

    // A failure through a link leaves the file it names as it was.
    WriteLimit limit(2);
    EXPECT_FALSE(Write(dir.File("links/absolute.gam"), "never"));
    // The chain case was the last to write game.gam; the dangling one made new.gam.
    EXPECT_EQ(ReadText(dir.File("real/game.gam")), "through links/chain.gam");
    EXPECT_EQ(Names(dir.File("real")), (std::vector<std::string>{"game.gam", "new.gam"}));
}

// a.gam and b.gam point at each other and self.gam at itself, so following them never reaches a
// file; the write has to give up with ELOOP and not put a file in a link's place.
TEST(SafeFile, LoopOfLinksNamesNoFileAndStaysAsItIs) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    fs::create_symlink("b.gam", dir.File("a.gam"));
    fs::create_symlink("a.gam", dir.File("b.gam"));
    fs::create_symlink("self.gam", dir.File("self.gam"));
    for (const char* name : {"a.gam", "b.gam", "self.gam"}) {
        EXPECT_FALSE(Write(dir.File(name), "lost")) << name;
        EXPECT_EQ(errno, ELOOP) << name;
    }
    EXPECT_EQ(fs::read_symlink(dir.File("a.gam")).string(), "b.gam");
    EXPECT_EQ(fs::read_symlink(dir.File("b.gam")).string(), "a.gam");
    EXPECT_EQ(fs::read_symlink(dir.File("self.gam")).string(), "self.gam");
    EXPECT_EQ(Names(dir.path), (std::vector<std::string>{"a.gam", "b.gam", "self.gam"}));
}

TEST(SafeFile, PipeBehindALinkIsWrittenInPlace) {
    // /dev/stdout of a program whose output goes into a pipe: the link's
    // text ("pipe:[...]") names no file, but the system reaches the pipe.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string name = "/proc/self/fd/" + std::to_string(ends[1]);
    // The sixteen bytes fit in the pipe's buffer, so the write can finish before anybody reads.
    bool ok = Write(name, "through the pipe");
    // With the write end closed, read reports the end of the data instead of waiting if nothing
    // was written.
    close(ends[1]);
    char received[64];
    ssize_t n = read(ends[0], received, sizeof received);
    close(ends[0]);
    EXPECT_TRUE(ok);
    ASSERT_GE(n, 0);
    EXPECT_EQ(std::string(received, size_t(n)), "through the pipe");
}

TEST(SafeFile, FifoIsWrittenInPlaceWithEveryWriteChecked) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::string path = dir.File("pipe");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Nobody reads it: refused at once rather than waiting for a reader.
    EXPECT_FALSE(Write(path, "lost"));
    EXPECT_EQ(errno, ENXIO);
    for (long allowed : {-1L, 3L}) {
        // Opened before the write, because a FIFO without a reader refuses a non-blocking writer
        // with ENXIO. O_NONBLOCK lets this open return without a writer.
        int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        bool ok;
        {
            WriteLimit limit(allowed);
            ok = Write(path, "through the pipe");
        }
        char received[64];
        ssize_t n = read(reader, received, sizeof received);
        close(reader);
        ASSERT_GE(n, 0);
        struct stat info;
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << allowed;
        EXPECT_EQ(ok, allowed < 0);
        // What went into a FIFO cannot be taken back: with a limit of 3 the reader gets "thr"
        // although the write reports failure.
        EXPECT_EQ(std::string(received, size_t(n)), allowed < 0 ? "through the pipe" : "thr");
    }
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"pipe"});
}

TEST(SafeFile, NameAtTheLengthLimitIsStillReplaced) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    // A temporary name made by adding to this one would exceed 255 characters, so it has to be
    // formed some other way.
    std::string name(251, 'g');
    name += ".gam";  // 255 characters, the most a folder entry may have
    ASSERT_TRUE(Write(dir.File(name), "first"));
    ASSERT_TRUE(Write(dir.File(name), "second"));
    EXPECT_EQ(ReadText(dir.File(name)), "second");
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{name});
}

TEST(SafeFile, NewFileNeverReplacesAnExistingOne) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::string path = dir.File("copy");
    ASSERT_TRUE(CreateNewFile(path.c_str(), "kept", 4));
    EXPECT_EQ(ReadText(path), "kept");
    EXPECT_FALSE(CreateNewFile(path.c_str(), "other", 5));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadText(path), "kept");

    std::string fresh = dir.File("fresh");
    {
        WriteLimit limit(1);
        EXPECT_FALSE(CreateNewFile(fresh.c_str(), "abc", 3));
    }
    // fresh is absent as well: a creation that fails after its first byte must not leave a partial
    // file.
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"copy"});
}

}  // namespace
