// The whole-file check of a learning tree: every record the links reach from
// the root is visited once, depth first over child and sibling links, and
// its move replayed from the initial position. Damage is a link outside the
// file, a link back to a record that leads to it (a loop), a record reached
// a second time, a record that cannot be read, a move that is not legal in
// its position and a move past the plies the tree keeps; values that no run
// of the program writes are warnings. The cost is linear in the records: each
// is read, replayed and marked once.
//
// zarvell-tool tree --check reports what it finds; a process checks the file
// this way before it first writes into it, and leaves a damaged file alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "learn/lrntree.h"

// The records to check: count of them, read by index.
class TreeRecordSource {
public:
    virtual ~TreeRecordSource() = default;
    virtual int64_t Count() const = 0;
    // False when the record cannot be read.
    virtual bool Read(int32_t index, LearnBranch& branch) = 0;
};

// Told each finding as the walk meets it, in words ("record 12's child link
// points back to record 3, which leads to it: a loop").
class TreeCheckReport {
public:
    virtual ~TreeCheckReport() = default;
    virtual void Problem(const std::string& text) = 0;
    virtual void Warning(const std::string&) {}
    // True to end the walk at once (a caller that needs only the verdict).
    virtual bool Enough() const { return false; }
};

struct TreeCheckResult {
    int problems = 0;
    int warnings = 0;
    int64_t reached = 0;  // records the links reach
    int deepest = 0;      // plies of the longest line
    // Records no link reaches (harmless: an interrupted update leaves them):
    // how many, and the first ten.
    int64_t unlinked = 0;
    std::vector<int64_t> firstUnlinked;
};

TreeCheckResult CheckTreeRecords(TreeRecordSource& records, TreeCheckReport& report);

// A time in hundredths as seconds, the way the reports show it ("12.50s").
std::string Hundredths(int32_t hundredths);
