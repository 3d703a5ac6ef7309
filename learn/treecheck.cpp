#include "learn/treecheck.h"

#include <cstdio>
#include <memory>

#include "board/san.h"
#include "board/textformat.h"
#include "board/ucimove.h"

namespace {

// More games or uses than any run of this program comes near: a record's
// win balance and use count grow by at most one a game, and even zarvell-tool
// learn, the fastest way in, takes days for a hundred million games.
constexpr int32_t MAX_PLAUSIBLE_COUNT = 100000000;
constexpr int MAX_LISTED_UNLINKED = 10;

// A depth-first walk over both kinds of link, in which a record stays "open"
// until everything behind its child and sibling links has been walked. A
// link to an open record closes a loop; a link to a finished one reaches
// that record a second time.
class TreeChecker {
public:
    TreeChecker(TreeRecordSource& source, TreeCheckReport& findings)
        : records(source), report(findings) {}
    TreeCheckResult Run();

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

    void Problem(const std::string& text) {
        ++result.problems;
        report.Problem(text);
    }
    void Warning(const std::string& text) {
        ++result.warnings;
        report.Warning(text);
    }
    void CheckValues(int32_t index, const LearnBranch& b, int depth);
    std::string LinkText(int32_t from, bool child) const;
    std::string PathText() const;
    void Visit(int32_t target, int32_t from, bool child, int depth, bool boardValid);

    TreeRecordSource& records;
    TreeCheckReport& report;
    int64_t count = 0;
    std::vector<uint8_t> state;
    std::vector<int64_t> reachedBy;  // 2 * record + (0 child, 1 sibling); -1 the root
    std::vector<Frame> stack;
    std::unique_ptr<ChessBoard> board = std::make_unique<ChessBoard>();
    TreeCheckResult result;
};

// The counters of a record against what the program can have written there.
// A record is made with use count 1 by a search or a game file (time and
// evaluations 0), or with use count 0 as a step on the way to a searched
// position; a search that improves it adds 1 and sets a positive time limit
// and its evaluations together. No position after the first
// MAX_TREE_PLIES + 1 plies is stored, so a record deeper than that can only
// be reached through a link that points where no writer put it.
void TreeChecker::CheckValues(int32_t index, const LearnBranch& b, int depth) {
    if (depth > MAX_TREE_PLIES)
        Problem(FormatText("record %d: a move at ply %d, past the %d plies the tree keeps", index,
                           depth + 1, MAX_TREE_PLIES + 1));
    if (b.searchTime < 0)
        Warning(FormatText("record %d: search time %s is negative", index,
                           Hundredths(b.searchTime).c_str()));
    if (b.useCount < 0)
        Warning(FormatText("record %d: use count %d is negative", index, b.useCount));
    if (b.searchTime > 0 && b.useCount == 0)
        Warning(FormatText("record %d: searched for %s but never used (use count 0)", index,
                           Hundredths(b.searchTime).c_str()));
    if (b.nodesEvaluated > 0 && b.searchTime == 0)
        Warning(FormatText("record %d: %d positions evaluated by a search without a time limit",
                           index, b.nodesEvaluated));
    if (b.winBalance > MAX_PLAUSIBLE_COUNT || b.winBalance < -MAX_PLAUSIBLE_COUNT)
        Warning(FormatText("record %d: win balance %+d is more games than any run plays", index,
                           b.winBalance));
    if (b.useCount > MAX_PLAUSIBLE_COUNT)
        Warning(
            FormatText("record %d: use count %d is more than any run reaches", index, b.useCount));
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
    if (target < 0 || target >= count) {
        Problem(FormatText("%s points to record %d, outside the file (records 0 to %lld)",
                           link.c_str(), target, (long long)count - 1));
        return;
    }
    if (state[size_t(target)] == OPEN) {
        Problem(FormatText("%s points back to record %d, which leads to it: a loop", link.c_str(),
                           target));
        return;
    }
    if (state[size_t(target)] == DONE) {
        int64_t first = reachedBy[size_t(target)];
        Problem(FormatText("%s reaches record %d a second time (first reached through %s)",
                           link.c_str(), target,
                           LinkText(int32_t(first < 0 ? -1 : first / 2), first % 2 == 0).c_str()));
        return;
    }
    Frame f{};
    f.index = target;
    if (!records.Read(target, f.branch)) {
        Problem(FormatText("record %d cannot be read", target));
        return;
    }
    CheckValues(target, f.branch, depth);
    state[size_t(target)] = OPEN;
    reachedBy[size_t(target)] = from < 0 ? -1 : 2 * int64_t(from) + (child ? 0 : 1);
    f.depth = depth;
    f.boardValid = boardValid && depth < MAX_GAME_PLIES;
    if (depth + 1 > result.deepest) result.deepest = depth + 1;
    if (f.boardValid) {
        f.legal = board->FindLegalMove(f.branch.move, f.made);
        if (!f.legal) {
            char uci[UCI_MOVE_SIZE];
            WriteUciMove(f.branch.move, board->WhiteToMove(), uci);
            Problem(FormatText(
                "record %d: the move %s (bytes %02X %02X) is not legal in %s; the "
                "records below it are not checked for legality",
                target, uci, f.branch.move.source, f.branch.move.dest, PathText().c_str()));
        }
    }
    stack.push_back(f);
}

TreeCheckResult TreeChecker::Run() {
    count = records.Count();
    state.assign(size_t(count), UNSEEN);
    reachedBy.assign(size_t(count), -1);
    if (count > 0) Visit(0, -1, true, 0, true);

    while (!stack.empty() && !report.Enough()) {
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

    for (int64_t i = 0; i < count; ++i) {
        if (state[size_t(i)] != UNSEEN) {
            ++result.reached;
        } else if (++result.unlinked <= MAX_LISTED_UNLINKED) {
            result.firstUnlinked.push_back(i);
        }
    }
    return result;
}

}  // namespace

std::string Hundredths(int32_t t) {
    int64_t v = t;
    const char* sign = v < 0 ? "-" : "";
    if (v < 0) v = -v;
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02llds", sign, (long long)(v / 100),
                  (long long)(v % 100));
    return text;
}

TreeCheckResult CheckTreeRecords(TreeRecordSource& records, TreeCheckReport& report) {
    TreeChecker checker(records, report);
    return checker.Run();
}
