// zarvell-tool tree: the learning tree as an indented list of moves, and
// tree --check, which looks for damage in the file.
//
// The file is opened for reading only and never changed. Records are read
// one at a time through the tree's own record decoder. Both walks keep their
// own stack instead of recursing, mark every record they reach, and never
// follow a link outside the file or to a record already reached, so a
// damaged or hostile file ends the walk early but cannot send it round for
// ever or crash it. Moves are replayed from the initial position, so they
// are shown in SAN and checked for legality.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/filelock.h"
#include "board/san.h"
#include "board/ucimove.h"
#include "learn/lrntree.h"
#include "learn/treecheck.h"
#include "tools/zarvell-tool/tool.h"

namespace {

constexpr const char* DEFAULT_TREE_FILE = "zarvell.tre";
// Beyond this many records the bookkeeping alone would take gigabytes; no
// tree the program grows comes near it.
constexpr int64_t MAX_CHECKED_RECORDS = 100000000;
constexpr int MAX_REPORTED_PROBLEMS = 100;
constexpr int MAX_INDENT_PLIES = 60;
constexpr int LABEL_COLUMNS = 30;  // indentation and move, before the numbers

class TreeFile {
public:
    ~TreeFile() {
        if (file) std::fclose(file);
    }
    bool Open(const char* path) {
        file = std::fopen(path, "rb");
        if (!file) return false;
        // Read under a shared lock, so that no record is read while another
        // process writes it and the links read belong to one state of the
        // file; a writer's whole run is waited for, said once.
        bool busy = false;
        if (!LockFile(fileno(file), false, 0, &busy)) {
            if (!busy) return false;
            char holder[96];
            DescribeLockHolder(fileno(file), holder, sizeof holder);
            ToolError("'%s' is in use by %s; waiting until it is done", path, holder);
            if (!LockFile(fileno(file), false, -1)) return false;
        }
        if (std::fseek(file, 0, SEEK_END) != 0) return false;
        long end = std::ftell(file);
        if (end < 0) return false;
        length = end;
        records = length / LEARN_BRANCH_FILE_SIZE;
        tail = length % LEARN_BRANCH_FILE_SIZE;
        return true;
    }
    bool Read(int32_t index, LearnBranch& branch) {
        if (index < 0 || index >= records) return false;
        if (std::fseek(file, long(index) * LEARN_BRANCH_FILE_SIZE, SEEK_SET) != 0) return false;
        uint8_t bytes[LEARN_BRANCH_FILE_SIZE];
        if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
        DecodeBranch(bytes, branch);
        return true;
    }

    FILE* file = nullptr;
    int64_t length = 0;
    int64_t records = 0;
    int64_t tail = 0;
};

// "12." or "12..." and the move, for the move played at ply depth.
std::string MoveLabel(ChessBoard* board, Move move, int depth) {
    std::string label = std::to_string(depth / 2 + 1) + (depth % 2 == 0 ? ". " : "... ");
    Move legal;
    if (board != nullptr && board->FindLegalMove(move, legal)) {
        char san[SAN_SIZE];
        WriteSan(*board, legal, san);
        return label + san;
    }
    char uci[UCI_MOVE_SIZE];
    WriteUciMove(move, depth % 2 == 0, uci);
    return label + uci + (board != nullptr ? " (illegal)" : "");
}

bool OpenTree(TreeFile& tree, const char* path) {
    if (IsDirectory(path)) {
        ToolError("'%s' is a directory, not a learning tree", path);
        return false;
    }
    errno = 0;
    if (!tree.Open(path)) {
        ToolError("cannot open learning tree '%s': %s", path,
                  errno ? std::strerror(errno) : "cannot tell its length");
        return false;
    }
    if (tree.records > MAX_CHECKED_RECORDS) {
        ToolError("%s: %lld records are more than this tool handles", path,
                  (long long)tree.records);
        return false;
    }
    return true;
}

int DumpTree(const char* path, int maxDepth) {
    TreeFile tree;
    if (!OpenTree(tree, path)) return TOOL_BAD_INPUT;
    std::printf("%s: %lld records\n", path, (long long)tree.records);
    // What the numbers are; the README says more.
    if (tree.records > 0)
        std::printf(
            "columns: move, uses (times stored, improved or chosen), balance (White's wins minus "
            "Black's), time (search limit), score (White's side), #record\n");
    bool damaged = tree.tail != 0;
    if (damaged)
        std::printf("(the last %lld bytes are not a whole record and are not shown)\n",
                    (long long)tree.tail);

    struct Frame {
        int32_t next;  // the next record of this chain, -1 at its end
        int depth;
        bool boardValid;  // the board holds this chain's position
        bool madeMove;    // the move leading here was made and is taken back on leaving
        Move made;
        UnmoveInfo info;
    };
    std::vector<uint8_t> shown(size_t(tree.records), 0);
    auto board = std::make_unique<ChessBoard>();
    std::vector<Frame> stack;
    if (tree.records > 0) stack.push_back(Frame{0, 0, true, false, Move(), UnmoveInfo()});

    while (!stack.empty()) {
        Frame& f = stack.back();
        const int indent = 2 * (f.depth < MAX_INDENT_PLIES ? f.depth : MAX_INDENT_PLIES);
        if (f.next == -1) {
            if (f.madeMove) board->UnmakeMoveForSide(f.made, f.info);
            stack.pop_back();
            continue;
        }
        const int32_t index = f.next;
        f.next = -1;
        LearnBranch b;
        if (index < 0 || index >= tree.records) {
            std::printf("%*s[link to record %d, outside the file]\n", indent, "", index);
            damaged = true;
            continue;
        }
        if (shown[size_t(index)]) {
            std::printf("%*s[record #%d again: a loop or a second link to it; not followed]\n",
                        indent, "", index);
            damaged = true;
            continue;
        }
        shown[size_t(index)] = 1;
        if (!tree.Read(index, b)) {
            std::printf("%*s[record #%d cannot be read]\n", indent, "", index);
            damaged = true;
            continue;
        }
        f.next = b.sibling;

        const bool replay = f.boardValid && f.depth < MAX_GAME_PLIES;
        Move legal;
        const bool isLegal = replay && board->FindLegalMove(b.move, legal);
        if (replay && !isLegal) damaged = true;
        std::string label = MoveLabel(replay ? board.get() : nullptr, b.move, f.depth);
        // The numbers start in one column for the first plies of the tree.
        const int width = indent < LABEL_COLUMNS - 10 ? LABEL_COLUMNS - indent : 10;
        std::printf("%*s%-*s uses %d  balance %+d  time %s  score %+d  #%d\n", indent, "", width,
                    label.c_str(), b.useCount, b.winBalance, Hundredths(b.searchTime).c_str(),
                    b.move.score, index);

        if (b.child != -1 && (maxDepth <= 0 || f.depth + 1 < maxDepth)) {
            Frame child{b.child, f.depth + 1, isLegal, false, Move(), UnmoveInfo()};
            if (isLegal) {
                child.made = legal;
                board->MakeMoveForSide(child.made, child.info, true, true);
                child.madeMove = true;
            }
            stack.push_back(child);  // f is not used after this
        }
    }
    if (damaged) {
        ToolError("%s is damaged; 'zarvell-tool tree --check %s' tells where", path, path);
        return TOOL_BAD_INPUT;
    }
    return TOOL_OK;
}

// The records of the open file, for the check.
class FileRecords : public TreeRecordSource {
public:
    explicit FileRecords(TreeFile& file) : tree(file) {}
    int64_t Count() const override { return tree.records; }
    bool Read(int32_t index, LearnBranch& branch) override { return tree.Read(index, branch); }

private:
    TreeFile& tree;
};

// Each finding on a line of its own, the first hundred of each kind; the
// rest only counted.
class PrintedReport : public TreeCheckReport {
public:
    explicit PrintedReport(const char* name) : path(name) {}
    void Problem(const std::string& text) override { Print(problems, "", text); }
    void Warning(const std::string& text) override { Print(warnings, "warning: ", text); }

    int problems = 0;
    int warnings = 0;

private:
    void Print(int& count, const char* kind, const std::string& text) {
        if (++count <= MAX_REPORTED_PROBLEMS) std::printf("%s: %s%s\n", path, kind, text.c_str());
    }
    const char* path;
};

int CheckTree(TreeFile& tree, const char* path) {
    PrintedReport report(path);
    if (tree.tail != 0)
        report.Problem("the length, " + std::to_string(tree.length) +
                       " bytes, is not a multiple of " + std::to_string(LEARN_BRANCH_FILE_SIZE) +
                       ": the last " + std::to_string(tree.tail) + " bytes are not a whole record");
    FileRecords records(tree);
    const TreeCheckResult result = CheckTreeRecords(records, report);
    const int problems = report.problems;
    const int warnings = report.warnings;
    if (problems > MAX_REPORTED_PROBLEMS)
        std::printf("%s: ... and %d more problems\n", path, problems - MAX_REPORTED_PROBLEMS);
    if (warnings > MAX_REPORTED_PROBLEMS)
        std::printf("%s: ... and %d more warnings\n", path, warnings - MAX_REPORTED_PROBLEMS);
    if (result.unlinked > 0) {
        std::string unlinked;
        for (int64_t index : result.firstUnlinked)
            unlinked += (unlinked.empty() ? "" : ", ") + std::to_string(index);
        std::printf(
            "%s: note: %lld record%s not linked into the tree (%s%s); an interrupted "
            "update leaves such records behind, and they do no harm\n",
            path, (long long)result.unlinked, result.unlinked == 1 ? " is" : "s are",
            unlinked.c_str(),
            result.unlinked > int64_t(result.firstUnlinked.size()) ? ", ..." : "");
    }
    std::printf("%s: %lld records, %lld in the tree, %d plies deep: %s\n", path,
                (long long)tree.records, (long long)result.reached, result.deepest,
                problems == 0 ? "no damage found" : "damaged");
    if (warnings > 0)
        std::printf("%s: %d warning%s: values no run of the program writes\n", path, warnings,
                    warnings == 1 ? "" : "s");
    if (problems > 0) {
        std::printf("%s: %d problem%s found\n", path, problems, problems == 1 ? "" : "s");
        return TOOL_BAD_INPUT;
    }
    return TOOL_OK;
}

}  // namespace

int RunTreeCommand(int argc, char** argv) {
    bool check = false;
    int depth = 0;
    const char* path = nullptr;
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--check") == 0) {
            check = true;
        } else if (std::strcmp(a, "--depth") == 0) {
            if (i + 1 >= argc) {
                ToolError("--depth needs a number of plies");
                return TOOL_USAGE;
            }
            const char* n = argv[++i];
            char* end = nullptr;
            errno = 0;
            long value = std::strtol(n, &end, 10);
            if (*n == 0 || *end != 0 || errno != 0 || value < 1 || value > 100000) {
                ToolError("--depth needs a number of plies from 1 to 100000, not '%.40s'", n);
                return TOOL_USAGE;
            }
            depth = int(value);
        } else if (a[0] == '-' && a[1] != 0) {
            ToolError("unknown option '%.40s' for tree", a);
            PrintUsage(stderr);
            return TOOL_USAGE;
        } else if (path == nullptr) {
            path = a;
        } else {
            ToolError("tree takes one file, not '%.40s' as well", a);
            return TOOL_USAGE;
        }
    }
    if (check && depth != 0) {
        ToolError("--check looks at the whole file; it takes no --depth");
        return TOOL_USAGE;
    }
    if (path == nullptr) path = DEFAULT_TREE_FILE;
    if (!check) return DumpTree(path, depth);
    TreeFile tree;
    if (!OpenTree(tree, path)) return TOOL_BAD_INPUT;
    return CheckTree(tree, path);
}
