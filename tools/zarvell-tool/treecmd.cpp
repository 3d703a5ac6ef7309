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
#include <cstdarg>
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
#include "tools/zarvell-tool/tool.h"

namespace {

constexpr const char* DEFAULT_TREE_FILE = "zarvell.tre";
// Beyond this many records the bookkeeping alone would take gigabytes; no
// tree the program grows comes near it.
constexpr int64_t MAX_CHECKED_RECORDS = 100000000;
constexpr int MAX_REPORTED_PROBLEMS = 100;
// More games or uses than any run of this program comes near: a record's
// win balance and use count grow by at most one a game, and even zarvell-tool
// learn, the fastest way in, takes days for a hundred million games.
constexpr int32_t MAX_PLAUSIBLE_COUNT = 100000000;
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

std::string Hundredths(int32_t t) {
    int64_t v = t;
    const char* sign = v < 0 ? "-" : "";
    if (v < 0) v = -v;
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02llds", sign, (long long)(v / 100),
                  (long long)(v % 100));
    return text;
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

// The damage check: a depth-first walk over both kinds of link, in which a
// record stays "open" until everything behind its child and sibling links
// has been walked. A link to an open record closes a loop; a link to a
// finished one reaches that record a second time.
class TreeChecker {
public:
    TreeChecker(TreeFile& checked, const char* treePath) : tree(checked), path(treePath) {}
    int Run();

private:
    enum State : uint8_t { UNSEEN, OPEN, DONE };
    struct Frame {
        int32_t index;
        LearnBranch branch;
        int stage;        // 0 the child link is next, 1 the sibling link, 2 done
        int depth;        // plies before this record's move
        bool boardValid;  // the board holds the position this move is played in
        bool legal;
        bool madeMove;
        Move made;
        UnmoveInfo info;
        char san[SAN_SIZE];
    };

    void Problem(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Report(int& count, const char* kind, const char* format, std::va_list args);
    void CheckValues(int32_t index, const LearnBranch& b, int depth);
    std::string LinkText(int32_t from, bool child) const;
    std::string PathText() const;
    void Visit(int32_t target, int32_t from, bool child, int depth, bool boardValid);

    TreeFile& tree;
    const char* path;
    std::vector<uint8_t> state;
    std::vector<int64_t> reachedBy;  // 2 * record + (0 child, 1 sibling); -1 the root
    std::vector<Frame> stack;
    std::unique_ptr<ChessBoard> board = std::make_unique<ChessBoard>();
    int problems = 0;
    int warnings = 0;
    int deepest = 0;
};

void TreeChecker::Problem(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    Report(problems, "", format, args);
    va_end(args);
}

// A value that no run of the program writes, though the file's links are
// sound: reported, and the check still passes.
void TreeChecker::Warning(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    Report(warnings, "warning: ", format, args);
    va_end(args);
}

// One line of the report, counted; after the first hundred of a kind only
// counted.
void TreeChecker::Report(int& count, const char* kind, const char* format, std::va_list args) {
    ++count;
    if (count > MAX_REPORTED_PROBLEMS) return;
    std::printf("%s: %s", path, kind);
    std::vprintf(format, args);
    std::printf("\n");
}

// The counters of a record against what the program can have written there.
// A record is made with use count 1 by a search or a game file (time and
// evaluations 0), or with use count 0 as a step on the way to a searched
// position; a search that improves it adds 1 and sets a positive time limit
// and its evaluations together. No position after the first
// MAX_TREE_PLIES + 1 plies is stored.
void TreeChecker::CheckValues(int32_t index, const LearnBranch& b, int depth) {
    if (b.searchTime < 0)
        Warning("record %d: search time %s is negative", index, Hundredths(b.searchTime).c_str());
    if (b.useCount < 0) Warning("record %d: use count %d is negative", index, b.useCount);
    if (b.searchTime > 0 && b.useCount == 0)
        Warning("record %d: searched for %s but never used (use count 0)", index,
                Hundredths(b.searchTime).c_str());
    if (b.nodesEvaluated > 0 && b.searchTime == 0)
        Warning("record %d: %d positions evaluated by a search without a time limit", index,
                b.nodesEvaluated);
    if (b.winBalance > MAX_PLAUSIBLE_COUNT || b.winBalance < -MAX_PLAUSIBLE_COUNT)
        Warning("record %d: win balance %+d is more games than any run plays", index, b.winBalance);
    if (b.useCount > MAX_PLAUSIBLE_COUNT)
        Warning("record %d: use count %d is more than any run reaches", index, b.useCount);
    if (depth > MAX_TREE_PLIES)
        Warning("record %d: a move at ply %d, past the %d plies the tree keeps", index, depth + 1,
                MAX_TREE_PLIES + 1);
}

std::string TreeChecker::LinkText(int32_t from, bool child) const {
    if (from < 0) return "the root";
    return "record " + std::to_string(from) + (child ? "'s child link" : "'s sibling link");
}

std::string TreeChecker::PathText() const {
    std::string text;
    int ply = 0;
    for (const Frame& f : stack) {
        if (!f.madeMove) continue;
        if (ply == 60) return text + " ...";
        if (ply % 2 == 0) text += (ply ? " " : "") + std::to_string(ply / 2 + 1) + ".";
        text += std::string(" ") + f.san;
        ++ply;
    }
    return ply == 0 ? "the initial position" : "the position after " + text;
}

void TreeChecker::Visit(int32_t target, int32_t from, bool child, int depth, bool boardValid) {
    const std::string link = LinkText(from, child);
    if (target < 0 || target >= tree.records) {
        Problem("%s points to record %d, outside the file (records 0 to %lld)", link.c_str(),
                target, (long long)tree.records - 1);
        return;
    }
    if (state[size_t(target)] == OPEN) {
        Problem("%s points back to record %d, which leads to it: a loop", link.c_str(), target);
        return;
    }
    if (state[size_t(target)] == DONE) {
        int64_t first = reachedBy[size_t(target)];
        Problem("%s reaches record %d a second time (first reached through %s)", link.c_str(),
                target, LinkText(int32_t(first < 0 ? -1 : first / 2), first % 2 == 0).c_str());
        return;
    }
    Frame f{};
    f.index = target;
    if (!tree.Read(target, f.branch)) {
        Problem("record %d cannot be read", target);
        return;
    }
    CheckValues(target, f.branch, depth);
    state[size_t(target)] = OPEN;
    reachedBy[size_t(target)] = from < 0 ? -1 : 2 * int64_t(from) + (child ? 0 : 1);
    f.depth = depth;
    f.boardValid = boardValid && depth < MAX_GAME_PLIES;
    if (depth + 1 > deepest) deepest = depth + 1;
    if (f.boardValid) {
        f.legal = board->FindLegalMove(f.branch.move, f.made);
        if (!f.legal) {
            char uci[UCI_MOVE_SIZE];
            WriteUciMove(f.branch.move, board->WhiteToMove(), uci);
            Problem(
                "record %d: the move %s (bytes %02X %02X) is not legal in %s; the records "
                "below it are not checked for legality",
                target, uci, f.branch.move.source, f.branch.move.dest, PathText().c_str());
        }
    }
    stack.push_back(f);
}

int TreeChecker::Run() {
    if (tree.tail != 0)
        Problem(
            "the length, %lld bytes, is not a multiple of %d: the last %lld bytes are not a "
            "whole record",
            (long long)tree.length, LEARN_BRANCH_FILE_SIZE, (long long)tree.tail);
    state.assign(size_t(tree.records), UNSEEN);
    reachedBy.assign(size_t(tree.records), -1);
    if (tree.records > 0) Visit(0, -1, true, 0, true);

    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.stage == 0) {
            f.stage = 1;
            if (f.branch.child == -1) continue;
            bool valid = f.boardValid && f.legal;
            if (valid) {
                WriteSan(*board, f.made, f.san);
                board->MakeMoveForSide(f.made, f.info, true, true);
                f.madeMove = true;
            }
            Visit(f.branch.child, f.index, true, f.depth + 1, valid);  // may move the stack
        } else if (f.stage == 1) {
            f.stage = 2;
            if (f.madeMove) {
                board->UnmakeMoveForSide(f.made, f.info);
                f.madeMove = false;
            }
            if (f.branch.sibling == -1) continue;
            Visit(f.branch.sibling, f.index, false, f.depth, f.boardValid);
        } else {
            state[size_t(f.index)] = DONE;
            stack.pop_back();
        }
    }

    int64_t reached = 0;
    std::string unlinked;
    int64_t unlinkedCount = 0;
    for (int64_t i = 0; i < tree.records; ++i) {
        if (state[size_t(i)] != UNSEEN) {
            ++reached;
        } else if (++unlinkedCount <= 10) {
            unlinked += (unlinkedCount > 1 ? ", " : "") + std::to_string(i);
        }
    }
    if (problems > MAX_REPORTED_PROBLEMS)
        std::printf("%s: ... and %d more problems\n", path, problems - MAX_REPORTED_PROBLEMS);
    if (warnings > MAX_REPORTED_PROBLEMS)
        std::printf("%s: ... and %d more warnings\n", path, warnings - MAX_REPORTED_PROBLEMS);
    if (unlinkedCount > 0)
        std::printf(
            "%s: note: %lld record%s not linked into the tree (%s%s); an interrupted "
            "update leaves such records behind, and they do no harm\n",
            path, (long long)unlinkedCount, unlinkedCount == 1 ? " is" : "s are", unlinked.c_str(),
            unlinkedCount > 10 ? ", ..." : "");
    std::printf("%s: %lld records, %lld in the tree, %d plies deep: %s\n", path,
                (long long)tree.records, (long long)reached, deepest,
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
    TreeChecker checker(tree, path);
    return checker.Run();
}
