// zarvell-tool tree and tree --check on learning trees built byte by byte.
#include <gtest/gtest.h>

#include <functional>

#include "tests/tools/toolrun.h"

namespace {

// One node of the tree in plain integers, converted to bytes only by TreeBytes, so a test can
// damage a single link or value before the file is built. The links child and sibling are record
// indexes counted from 0, and -1 ends a chain. Field order matters, because the tests fill records
// by position.
struct Record {
    int from, to;  // board offsets
    int score, searchTime, winBalance, child, sibling, nodes, useCount;
};

// Appends the low byte first. The value goes through uint32_t so that shifting a negative number
// is well defined: -1 becomes FF FF FF FF and -7 becomes F9 FF FF FF.
void PutInt32(std::vector<uint8_t>& bytes, int32_t value) {
    uint32_t u = uint32_t(value);
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(u >> (8 * i)));
}

// The 36 bytes of each record, little-endian, in file order.
std::vector<uint8_t> TreeBytes(const std::vector<Record>& records) {
    std::vector<uint8_t> bytes;
    // The layout adds up to 36 bytes: two for the squares, two for the score and eight 32-bit
    // fields.
    for (const Record& r : records) {
        bytes.push_back(uint8_t(r.from));
        bytes.push_back(uint8_t(r.to));
        // The score takes only 16 bits, in two's complement: -20 becomes 0xFFEC, stored as EC FF.
        // A score outside the 16-bit range would lose its upper bits here.
        bytes.push_back(uint8_t(uint16_t(r.score) & 0xFF));
        bytes.push_back(uint8_t(uint16_t(r.score) >> 8));
        PutInt32(bytes, r.searchTime);
        PutInt32(bytes, r.winBalance);
        PutInt32(bytes, r.child);
        PutInt32(bytes, r.sibling);
        PutInt32(bytes, r.nodes);
        PutInt32(bytes, r.useCount);
        // The last two fields have no counterpart in Record and are written as zero. They must
        // stay, or later records would start at the wrong offset.
        PutInt32(bytes, 0);
        PutInt32(bytes, 0);
    }
    return bytes;
}

// Turns a square name into a board offset: "e2" becomes OffsetOf(4, 1). The text is not checked,
// so it must hold a file letter a to h and then a rank digit 1 to 8.
constexpr int Sq(const char* s) { return OffsetOf(s[0] - 'a', s[1] - '1'); }

// 1. e4 (e5 2. Nf3, c5) and 1. d4: the root chain is #0 e4, #1 d4; e4's
// replies #2 e5 then #4 c5; e5's reply #3 Nf3.
std::vector<Record> SmallTree() {
    // The file order differs from the order of the walk. Following the child before the sibling
    // visits #0, #2, #3, #4, #1, and the tests below count on that order and on these indexes.
    // Search times are in hundredths of a second, so 1234 is shown as 12.34s.
    return {
        {Sq("e2"), Sq("e4"), 30, 500, 1, 2, 1, 40000, 3},
        {Sq("d2"), Sq("d4"), 0, 0, 0, -1, -1, 0, 1},
        {Sq("e7"), Sq("e5"), -20, 250, 1, 3, 4, 20000, 2},
        {Sq("g1"), Sq("f3"), 15, 1000, -1, -1, -1, 12345, 1},
        {Sq("c7"), Sq("c5"), -5, 1234, 0, -1, -1, 999, 1},
    };
}

class TreeTool : public ToolTest {
protected:
    // Writes into the folder that RunTool changes to, so the tests can pass the bare file name to
    // the tool.
    void Save(const std::string& name, const std::vector<Record>& records) {
        WriteBytes(dir.File(name), TreeBytes(records));
    }
};

TEST_F(TreeTool, ShowsTheTreeAsAnIndentedListOfMoves) {
    Save("zarvell.tre", SmallTree());
    // Two blanks of indentation per ply; the numbers start in column 31.
    const std::string e4 =
        "1. e4                          uses 3  balance +1  time 5.00s  score +30  #0\n";
    const std::string e5 =
        "  1... e5                      uses 2  balance +1  time 2.50s  score -20  #2\n";
    const std::string nf3 =
        "    2. Nf3                     uses 1  balance -1  time 10.00s  score +15  #3\n";
    const std::string c5 =
        "  1... c5                      uses 1  balance +0  time 12.34s  score -5  #4\n";
    const std::string d4 =
        "1. d4                          uses 1  balance +0  time 0.00s  score +0  #1\n";
    // The header names the columns and the side balance and score count from.
    const std::string head =
        "zarvell.tre: 5 records\n"
        "columns: move, uses (times stored, improved or chosen), balance (White's wins minus "
        "Black's), time (search limit), score (White's side), #record\n";
    struct Case {
        const char* arguments;
        std::string expected;
    };
    // A depth counts plies, not full moves: depth 2 drops only 2. Nf3, and depth 1 keeps just the
    // two root moves. The first case also shows that zarvell.tre is read when no file is named,
    // and the last ones that the option may stand before or after the name.
    const Case cases[] = {
        {"tree", head + e4 + e5 + nf3 + c5 + d4},
        {"tree zarvell.tre", head + e4 + e5 + nf3 + c5 + d4},
        {"tree --depth 2", head + e4 + e5 + c5 + d4},
        {"tree --depth 1 zarvell.tre", head + e4 + d4},
        {"tree zarvell.tre --depth 3", head + e4 + e5 + nf3 + c5 + d4},
    };
    for (const Case& c : cases) {
        ToolRun run = RunTool(dir, c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments << ": " << run.err;
        EXPECT_EQ(run.out, c.expected) << c.arguments;
    }
    // Black's moves and a mate, as SAN from the replayed positions.
    Save("mate.tre", {
                         {Sq("f2"), Sq("f3"), 0, 0, -1, 1, -1, 0, 1},
                         {Sq("e7"), Sq("e5"), 0, 0, -1, 2, -1, 0, 1},
                         {Sq("g2"), Sq("g4"), 0, 0, -1, 3, -1, 0, 1},
                         {Sq("d8"), Sq("h4"), 0, 0, -1, -1, -1, 0, 1},
                     });
    ToolRun run = RunTool(dir, "tree mate.tre");
    EXPECT_EQ(run.status, 0);
    // The leading newline pins the indentation: the mate is ply 4, so three steps of two blanks
    // come before it.
    EXPECT_NE(run.out.find("\n      2... Qh4#                uses 1  balance -1"),
              std::string::npos)
        << run.out;
}

TEST_F(TreeTool, ADamagedTreeIsShownAsFarAsItCanBeAndReported) {
    std::vector<Record> tree = SmallTree();
    // Three kinds of damage in one file: a link out of range at #3, a sibling chain #2, #4, #2
    // that closes on itself, and below a root move that White cannot play. The rest of the tree
    // must still be printed.
    tree[3].child = 99;
    tree[4].sibling = 2;
    tree[1].from = Sq("e7");
    tree[1].to = Sq("e5");
    Save("bad.tre", tree);
    ToolRun run = RunTool(dir, "tree bad.tre");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("    2. Nf3 "), std::string::npos) << run.out;
    // The note stands where the missing reply to 2. Nf3 would be, at ply 4, hence six blanks.
    EXPECT_NE(run.out.find("      [link to record 99, outside the file]\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("  [record #2 again: a loop or a second link to it; not followed]\n"),
              std::string::npos)
        << run.out;
    // A move that is illegal in its position has no SAN, so it is expected in coordinates.
    EXPECT_NE(run.out.find("1. e7e5 (illegal)"), std::string::npos) << run.out;
    // The listing stays on standard output, while the advice to run the check goes to standard
    // error.
    EXPECT_NE(run.err.find("bad.tre is damaged; 'zarvell-tool tree --check bad.tre' tells where"),
              std::string::npos)
        << run.err;
}

TEST_F(TreeTool, CheckReportsEachKindOfDamagePrecisely) {
    struct Case {
        const char* what;
        std::function<void(std::vector<Record>&)> damage;
        int extraBytes;
        int status;
        const char* report;
    };
    // Each row damages a new copy of SmallTree in one way, so the report must name exactly that
    // record and link. Only -1 ends a chain, which makes -7 damage and not an end. In the row
    // where #1 also links to #3, the first link reported is the one from #2, because the walk goes
    // through #0's children before its sibling #1.
    const Case cases[] = {
        {"a sound tree", [](std::vector<Record>&) {}, 0, 0,
         "t.tre: 5 records, 5 in the tree, 3 plies deep: no damage found\n"},
        {"a partial record", [](std::vector<Record>&) {}, 1, 1,
         "the length, 181 bytes, is not a multiple of 36: the last 1 bytes are not a whole "
         "record"},
        {"a child link past the end", [](std::vector<Record>& t) { t[3].child = 99; }, 0, 1,
         "record 3's child link points to record 99, outside the file (records 0 to 4)"},
        {"a negative sibling link", [](std::vector<Record>& t) { t[1].sibling = -7; }, 0, 1,
         "record 1's sibling link points to record -7, outside the file"},
        {"a child link back to the root", [](std::vector<Record>& t) { t[3].child = 0; }, 0, 1,
         "record 3's child link points back to record 0, which leads to it: a loop"},
        {"a sibling chain that closes", [](std::vector<Record>& t) { t[4].sibling = 2; }, 0, 1,
         "record 4's sibling link points back to record 2, which leads to it: a loop"},
        {"a record that is its own sibling", [](std::vector<Record>& t) { t[1].sibling = 1; }, 0, 1,
         "record 1's sibling link points back to record 1, which leads to it: a loop"},
        {"a record reached twice", [](std::vector<Record>& t) { t[1].child = 3; }, 0, 1,
         "record 1's child link reaches record 3 a second time (first reached through record "
         "2's child link)"},
        {"an illegal reply",
         [](std::vector<Record>& t) {
             // After 1. e4 the square e2 is empty, so the same move cannot be played again at ply
             // 3.
             t[3].from = Sq("e2");
             t[3].to = Sq("e4");
         },
         0, 1, "record 3: the move e2e4 (bytes 2A 42) is not legal in the position after 1. e4 e5"},
        {"an illegal root move",
         [](std::vector<Record>& t) {
             t[1].from = Sq("e7");
             t[1].to = Sq("e5");
         },
         0, 1, "record 1: the move e7e5 (bytes 66 4E) is not legal in the initial position"},
        {"a record linked nowhere",
         [](std::vector<Record>& t) {
             // The new record gets index 5, and no link leads to it. That earns a note but is not
             // damage, so the status stays 0.
             t.push_back({Sq("a2"), Sq("a3"), 0, 0, 0, -1, -1, 0, 1});
         },
         0, 0, "t.tre: note: 1 record is not linked into the tree (5)"},
    };
    for (const Case& c : cases) {
        std::vector<Record> tree = SmallTree();
        c.damage(tree);
        std::vector<uint8_t> bytes = TreeBytes(tree);
        // Adds bytes after the last whole record: with one extra, 5 * 36 + 1 gives the 181 bytes
        // in the expected report.
        bytes.resize(bytes.size() + size_t(c.extraBytes), 0xAB);
        WriteBytes(dir.File("t.tre"), bytes);
        ToolRun run = RunTool(dir, "tree --check t.tre");
        EXPECT_EQ(run.status, c.status) << c.what << ":\n" << run.out << run.err;
        EXPECT_NE(run.out.find(c.report), std::string::npos) << c.what << ":\n" << run.out;
        // "no damage found" does not contain "damaged", so the two verdicts cannot be mistaken for
        // each other.
        EXPECT_NE(run.out.find(c.status == 0 ? "no damage found" : "damaged"), std::string::npos)
            << c.what;
    }
}

TEST_F(TreeTool, CheckWarnsOfValuesNoRunWritesAndStillPasses) {
    struct Case {
        const char* what;
        std::function<void(std::vector<Record>&)> change;
        const char* warning;  // null: none
    };
    // The links and moves stay sound in these rows, so the status must be 0 whatever the values
    // are. A balance of -2000000 passes and -100000001 draws a warning, so the limit on that side
    // lies between them.
    const Case cases[] = {
        {"a sound tree", [](std::vector<Record>&) {}, nullptr},
        // a step on the way to a searched position: use count 0 is normal
        {"an unsearched step", [](std::vector<Record>& t) { t[1].useCount = 0; }, nullptr},
        {"a negative search time", [](std::vector<Record>& t) { t[2].searchTime = -250; },
         "record 2: search time -2.50s is negative"},
        {"a searched record never used", [](std::vector<Record>& t) { t[4].useCount = 0; },
         "record 4: searched for 12.34s but never used (use count 0)"},
        {"a negative use count", [](std::vector<Record>& t) { t[3].useCount = -2; },
         "record 3: use count -2 is negative"},
        {"evaluations without a search", [](std::vector<Record>& t) { t[1].nodes = 777; },
         "record 1: 777 positions evaluated by a search without a time limit"},
        {"an absurd win balance",
         [](std::vector<Record>& t) {
             // Both values are changed, yet exactly one warning is expected below: the huge search
             // time must not add a second.
             t[0].winBalance = 560293729;
             t[0].searchTime = 1651663200;
         },
         "record 0: win balance +560293729 is more games than any run plays"},
        {"a big collection learned", [](std::vector<Record>& t) { t[3].winBalance = -2000000; },
         nullptr},
        {"an absurd loss balance", [](std::vector<Record>& t) { t[3].winBalance = -100000001; },
         "record 3: win balance -100000001 is more games than any run plays"},
        {"an absurd use count", [](std::vector<Record>& t) { t[2].useCount = 100000001; },
         "record 2: use count 100000001 is more than any run reaches"},
    };
    for (const Case& c : cases) {
        std::vector<Record> tree = SmallTree();
        c.change(tree);
        Save("t.tre", tree);
        ToolRun run = RunTool(dir, "tree --check t.tre");
        EXPECT_EQ(run.status, 0) << c.what << ":\n" << run.out << run.err;
        EXPECT_NE(run.out.find("5 in the tree, 3 plies deep: no damage found\n"), std::string::npos)
            << c.what << ":\n"
            << run.out;
        if (c.warning == nullptr) {
            EXPECT_EQ(run.out.find("warning"), std::string::npos) << c.what << ":\n" << run.out;
            continue;
        }
        EXPECT_NE(run.out.find(std::string("t.tre: warning: ") + c.warning + "\n"),
                  std::string::npos)
            << c.what << ":\n"
            << run.out;
        EXPECT_NE(run.out.find("t.tre: 1 warning: values no run of the program writes\n"),
                  std::string::npos)
            << c.what << ":\n"
            << run.out;
    }

    // The tree keeps the first 31 plies of a game: a 33-ply line has two
    // records past them, which only a link no writer made can reach, so they
    // are damage. Warnings come with damage as well.
    const char* moves[4][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
    std::vector<Record> line;
    // The four knight moves lead back to the initial position, so the line can be repeated to any
    // length with legal moves. Record i is the move at ply i + 1.
    for (int i = 0; i < 33; ++i)
        line.push_back(
            {Sq(moves[i % 4][0]), Sq(moves[i % 4][1]), 0, 0, 0, i + 1 < 33 ? i + 1 : -1, -1, 0, 1});
    line[0].searchTime = -1;
    // The third problem, besides records 31 and 32 lying too deep. The negative time on record 0
    // is counted apart, as a warning.
    line[32].child = 99;
    Save("line.tre", line);
    ToolRun run = RunTool(dir, "tree --check line.tre");
    EXPECT_EQ(run.status, 1) << run.out;
    for (const char* text : {"line.tre: warning: record 0: search time -0.01s is negative\n",
                             "line.tre: record 31: a move at ply 32, past the 31 plies the tree "
                             "keeps\n",
                             "line.tre: record 32: a move at ply 33, past the 31 plies the tree "
                             "keeps\n",
                             "line.tre: 1 warning: values no run of the program writes\n",
                             "line.tre: 3 problems found\n"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    // Record 30 is ply 31, the last one allowed, so it must not be reported.
    EXPECT_EQ(run.out.find("record 30: a move"), std::string::npos) << run.out;
}

TEST_F(TreeTool, EmptyMissingAndHostileFiles) {
    WriteBytes(dir.File("zarvell.tre"), {});
    ToolRun run = RunTool(dir, "tree --check");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("zarvell.tre: 0 records, 0 in the tree"), std::string::npos);
    run = RunTool(dir, "tree");
    EXPECT_EQ(run.status, 0);
    // Compared whole: an empty tree gets no line of column names.
    EXPECT_EQ(run.out, "zarvell.tre: 0 records\n");

    // Shorter than a single record, so the file holds nothing but a partial one.
    WriteBytes(dir.File("short.tre"), std::vector<uint8_t>(20, 0));
    run = RunTool(dir, "tree --check short.tre");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("the length, 20 bytes, is not a multiple of 36"), std::string::npos);

    run = RunTool(dir, "tree --check missing.tre");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot open learning tree 'missing.tre'"), std::string::npos);
    // The tool runs inside the test folder, so "." is that folder.
    run = RunTool(dir, "tree .");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("'.' is a directory, not a learning tree"), std::string::npos);

    // A line of knight moves back and forth, far deeper than any game: the
    // walks keep their own stacks, and replay stops where a game would end.
    const char* moves[4][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
    std::vector<Record> line;
    const int deep = 100000;
    for (int i = 0; i < deep; ++i)
        line.push_back({Sq(moves[i % 4][0]), Sq(moves[i % 4][1]), 0, 0, 0,
                        i + 1 < deep ? i + 1 : -1, -1, 0, 1});
    Save("deep.tre", line);
    // Every record past the 31st ply is damage (no writer puts one there),
    // told a hundred times and then counted.
    run = RunTool(dir, "tree --check deep.tre");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("100000 records, 100000 in the tree, 100000 plies deep: damaged"),
              std::string::npos)
        << run.out;
    // 100000 records less the 31 allowed plies leave 99969 problems; after the hundred told, 99869
    // remain.
    EXPECT_NE(run.out.find("deep.tre: ... and 99869 more problems\n"), std::string::npos);
    run = RunTool(dir, "tree --depth 8 deep.tre");
    // The same file fails --check, but a listing cut at 8 plies succeeds.
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("\n              4... Ng8         uses 1"), std::string::npos)
        << run.out;

    // Random bytes: whatever they say, an answer and no crash.
    std::vector<uint8_t> junk(36 * 500);
    // A fixed seed and wrapping unsigned arithmetic give the same bytes on every run, so a failure
    // can be repeated. The length is a whole number of records, so the partial-record complaint
    // plays no part.
    uint32_t seed = 7;
    for (uint8_t& b : junk) {
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 24);
    }
    WriteBytes(dir.File("junk.tre"), junk);
    for (const char* arguments : {"tree junk.tre", "tree --check junk.tre"}) {
        run = RunTool(dir, arguments);
        // Status 1 is the tool's own answer to a damaged file. A sanitizer fault would show as 86
        // or 87, as set in RunTool, and so fail here.
        EXPECT_EQ(run.status, 1) << arguments;
    }
}

TEST_F(TreeTool, BadArgumentsAreRefused) {
    // Status 2 is for a wrong command line, in contrast to 1 for a file that is damaged or cannot
    // be read. No file needs to exist here. The number must be at least 1 with nothing after it,
    // and --depth does not go with --check.
    for (const char* arguments :
         {"tree --depth", "tree --depth 0", "tree --depth x", "tree --depth 5x", "tree --bogus",
          "tree a.tre b.tre", "tree --check --depth 3"}) {
        ToolRun run = RunTool(dir, arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.err.find("zarvell-tool: "), std::string::npos) << arguments;
    }
}

}  // namespace
