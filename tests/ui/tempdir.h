// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away, so tests never write into the
// directory they were started from.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TempDir {
public:
    TempDir() {
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error) base = "/tmp";
        std::string pattern = (base / "zarvell-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool Ok() const { return !path.empty(); }
    std::string File(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

// Runs the whole test program inside a fresh temporary directory, so files
// the console writes in its current directory (the game log, game files)
// never land where the tests were started. Register it once per program.
class ScratchDirectoryEnvironment : public testing::Environment {
public:
    void SetUp() override {
        char* previous = getcwd(nullptr, 0);
        if (previous) {
            startDirectory = previous;
            free(previous);
        }
        if (scratch.Ok() && chdir(scratch.path.c_str()) != 0) scratch.path.clear();
    }
    void TearDown() override {
        if (startDirectory.empty()) return;
        int ignored = chdir(startDirectory.c_str());
        (void)ignored;
    }

private:
    TempDir scratch;
    std::string startDirectory;
};
