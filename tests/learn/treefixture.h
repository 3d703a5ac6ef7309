// Shared fixture of the learning-tree tests: a scratch directory holding the
// tree file, raw access to its bytes, and boards set up by coordinate moves.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "board/board.h"
#include "learn/lrntree.h"
#include "learn/treeindex.h"

using Bytes = std::vector<uint8_t>;

// The records as the bytes of a tree file.
inline Bytes Encode(const std::vector<LearnBranch>& records) {
    Bytes bytes;
    for (const LearnBranch& r : records) {
        uint8_t one[LEARN_BRANCH_FILE_SIZE];
        EncodeBranch(r, one);
        bytes.insert(bytes.end(), one, one + LEARN_BRANCH_FILE_SIZE);
    }
    return bytes;
}

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zarvell-tree-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        treePath = dir + "/zarvell.tre";
        SetLearnTreeFileName(treePath.c_str());
        tree_index::Forget();
    }
    void TearDown() override {
        SetLearnTreeFileName("zarvell.tre");
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    bool TreeExists() const { return std::filesystem::exists(treePath); }

    Bytes ReadFile(const std::string& path) const {
        Bytes bytes;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            int c;
            while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
            std::fclose(f);
        }
        return bytes;
    }
    void WriteFile(const std::string& path, const Bytes& bytes) const {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        // Faster than the file's modification time ticks; and a file
        // written over is no tree the index knows.
        if (path == treePath) {
            ForgetTreeLinkCheck();
            tree_index::Forget();
        }
    }
    Bytes TreeBytes() const { return ReadFile(treePath); }
    void WriteTree(const Bytes& bytes) const { WriteFile(treePath, bytes); }

    // Writes the records as a tree file.
    void WriteRecords(const std::vector<LearnBranch>& records) const { WriteTree(Encode(records)); }
    // Decodes every whole record of the tree file.
    std::vector<LearnBranch> Records() const {
        Bytes bytes = TreeBytes();
        std::vector<LearnBranch> records;
        for (size_t at = 0; at + LEARN_BRANCH_FILE_SIZE <= bytes.size();
             at += LEARN_BRANCH_FILE_SIZE) {
            LearnBranch r;
            DecodeBranch(bytes.data() + at, r);
            records.push_back(r);
        }
        return records;
    }

    // Every record reachable from the root, as the path of coordinate moves
    // that leads through it, in chain order (depth first). Fails the test on
    // a link out of range or a record reached twice.
    std::vector<std::string> Paths() const {
        const auto r = Records();
        std::vector<std::string> paths;
        std::vector<bool> seen(r.size(), false);
        Walk(r, r.empty() ? -1 : 0, "", seen, paths);
        return paths;
    }

    std::string dir;
    std::string treePath;

private:
    static std::string Name(Move m) {
        std::string s;
        for (int o : {m.From(), int(m.dest)}) {
            s += char('a' + FileOf(o));
            s += char('1' + RankOf(o));
        }
        return s;
    }
    static void Walk(const std::vector<LearnBranch>& r, int32_t chain, const std::string& prefix,
                     std::vector<bool>& seen, std::vector<std::string>& paths) {
        for (int32_t i = chain; i != -1; i = r[i].sibling) {
            ASSERT_TRUE(i >= 0 && size_t(i) < r.size()) << "link " << i;
            ASSERT_FALSE(seen[i]) << "record " << i << " reached twice";
            seen[i] = true;
            const std::string path =
                prefix.empty() ? Name(r[i].move) : prefix + " " + Name(r[i].move);
            paths.push_back(path);
            Walk(r, r[i].child, path, seen, paths);
        }
    }
};

inline int Square(const char* name) { return OffsetOf(name[0] - 'a', name[1] - '1'); }

// "e2e4" as an ordinary move (no special code), with an optional score.
inline Move Mv(const char* text, int score = 0) {
    return MakeMove(Square(text), Square(text + 2), score);
}

// A record for a move, the rest as given.
inline LearnBranch Branch(const char* move, int searchTime = 0, int winBalance = 0, int child = -1,
                          int sibling = -1, int score = 0) {
    LearnBranch b;
    b.move = Mv(move, score);
    b.searchTime = searchTime;
    b.winBalance = winBalance;
    b.child = child;
    b.sibling = sibling;
    b.useCount = 1;
    return b;
}

// Plays blank-separated coordinate moves from the board's position; each must
// be a legal move of the side to move. The played move keeps the generator's
// check mark.
inline bool PlayMoves(ChessBoard& board, const std::string& moves) {
    size_t at = 0;
    while (at < moves.size()) {
        while (at < moves.size() && moves[at] == ' ') ++at;
        if (at >= moves.size()) break;
        std::string word = moves.substr(at, 4);
        at += 4;
        MoveList legal;
        board.GenMoves(legal, nullptr);
        Move wanted = Mv(word.c_str());
        bool played = false;
        for (int i = 0; i < legal.count && !played; ++i) {
            if (legal.m[i].SameMove(wanted)) {
                UnmoveInfo info;
                Move m = legal.m[i];
                board.MakeMoveForSide(m, info, true, true);
                played = true;
            }
        }
        if (!played) return false;
    }
    return true;
}

// The board after blank-separated coordinate moves from the initial position.
inline ChessBoard BoardAfter(const std::string& moves) {
    ChessBoard board;
    EXPECT_TRUE(PlayMoves(board, moves)) << moves;
    return board;
}
