#include "learn/treeindex.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// The deepest path the tree holds: a move for a position after at most
// MAX_TREE_PLIES plies, so MAX_TREE_PLIES + 1 moves.
constexpr int MAX_PATH = MAX_TREE_PLIES + 1;
// Paths checked for one position; more would be the same position reached
// by very many move orders, and the first ones tell enough.
constexpr int MAX_PATHS = 16;
// Keys added since the index was built, kept apart until there are this many.
constexpr size_t MAX_RECENT = 65536;

// The board's own hash with the side to move and the castling rights. A
// position it finds is always checked square by square, so a key that two
// positions share costs a replay, never a wrong answer.
uint64_t KeyOf(const ChessBoard& board) {
    return (uint64_t(board.hashCode) << 32) ^ (uint64_t(board.flags & 0x77) << 4) ^
           (board.whiteToMove ? 1u : 2u);
}

bool SamePlace(const ChessBoard& a, const ChessBoard& b) {
    if (a.hashCode != b.hashCode || a.whiteToMove != b.whiteToMove ||
        (a.flags & 0x77) != (b.flags & 0x77))
        return false;
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f)
            if (a.board[OffsetOf(f, r)] != b.board[OffsetOf(f, r)]) return false;
    return true;
}

struct PathLink {
    int32_t parent = -1;  // the record before this one on its path, -1 none
    uint8_t source = 0;
    uint8_t dest = 0;
};

struct Shape {
    uint8_t source, dest;
    int32_t child, sibling;
};

class Index {
public:
    std::mutex mutex;

    // Builds the index when the tree's file is not the one it covers, and
    // takes in what another process appended when it is.
    bool Ensure(LearnTree& tree) {
        const int32_t count = tree.RecordCount();
        if (built && fileName == LearnTreeFileName()) {
            if (count == indexed) return true;
            if (count > indexed && CatchUp(tree)) return true;
        }
        return Build(tree);
    }

    // Every owner (-1 for the initial position) whose chain holds the
    // moves of the board's position, checked by replaying its path.
    int Find(const ChessBoard& board, int32_t found[MAX_PATHS]) {
        const uint64_t key = KeyOf(board);
        int n = 0;
        auto consider = [&](int32_t owner) {
            if (n < MAX_PATHS && Replays(owner, board)) found[n++] = owner;
        };
        for (const auto* keys : {&sorted, &recent}) {
            auto range = std::equal_range(
                keys->begin(), keys->end(), std::make_pair(key, INT32_MIN),
                [](const std::pair<uint64_t, int32_t>& a, const std::pair<uint64_t, int32_t>& b) {
                    return a.first < b.first;
                });
            for (auto it = range.first; it != range.second; ++it) consider(it->second);
        }
        return n;
    }

    // The moves from the initial position to the position after owner's
    // move (none for -1); -1 when the links do not lead back to the root.
    int PathTo(int32_t owner, Move moves[MAX_PATH]) const {
        int n = 0;
        for (int32_t r = owner; r != -1; r = links[size_t(r)].parent) {
            if (r < 0 || size_t(r) >= links.size() || n >= MAX_PATH) return -1;
            moves[n++] = MakeMove(links[size_t(r)].source, links[size_t(r)].dest);
        }
        std::reverse(moves, moves + n);
        return n;
    }

    // Plays the path to owner's position on board (from the initial one);
    // false when a move of it is not legal there.
    bool PlayPath(int32_t owner, ChessBoard& board) const {
        Move moves[MAX_PATH];
        const int n = PathTo(owner, moves);
        if (n < 0) return false;
        board.Reset();
        for (int i = 0; i < n; ++i) {
            Move legal;
            if (!board.FindLegalMove(moves[i], legal)) return false;
            UnmoveInfo info;
            board.MakeMoveForSide(legal, info, true, true);
        }
        return true;
    }

    void Note(LearnTree& tree, const ChessBoard& placed) {
        if (!built || fileName != LearnTreeFileName()) return;
        const int32_t count = tree.RecordCount();
        if (count == indexed) return;
        LearnTree::Walk walk;
        int32_t path[MAX_PATH];
        int found = 0;
        int32_t chain = -1;
        const int plies = std::min(placed.GetPlyCount(), MAX_PATH);
        if (!tree.WalkPath(walk, placed, plies, path, found, chain)) {
            built = false;
            return;
        }
        links.resize(size_t(count));
        ChessBoard& board = *scratch;
        board.Reset();
        for (int i = 0; i < found; ++i) {
            Move legal;
            if (!board.FindLegalMove(placed.GetPastMove(i), legal)) break;
            UnmoveInfo info;
            board.MakeMoveForSide(legal, info, true, true);
            if (path[i] >= indexed && !Placed(links[size_t(path[i])]))
                Take(path[i], i > 0 ? path[i - 1] : -1, legal, board);
        }
        // The replies of the game's last position, one of them perhaps new.
        if (found == plies) {
            const int32_t owner = found > 0 ? path[found - 1] : -1;
            for (int32_t r = chain; r != -1;) {
                LearnBranch branch;
                if (!tree.FollowLink(walk, r, branch)) break;
                if (r >= indexed && !Placed(links[size_t(r)])) {
                    Move legal;
                    if (board.FindLegalMove(branch.move, legal)) {
                        UnmoveInfo info;
                        board.MakeMoveForSide(legal, info, true, true);
                        Take(r, owner, legal, board);
                        board.UnmakeMoveForSide(legal, info);
                    }
                }
                r = branch.sibling;
            }
        }
        std::sort(recent.begin(), recent.end());
        // Records another process appended as well are taken in at the next
        // use (CatchUp), the ones placed here kept.
        bool all = true;
        for (int32_t r = indexed; r < count && all; ++r) all = Placed(links[size_t(r)]);
        if (all) indexed = count;
    }

    // The record still holds the move the index took from it: a file
    // written over by another of the same length does not.
    bool StillHolds(int32_t record, const LearnBranch& branch) const {
        if (record < 0 || size_t(record) >= links.size()) return false;
        const PathLink& link = links[size_t(record)];
        return BranchMatches(branch, MakeMove(link.source, link.dest));
    }

    TreeIndexStats stats;
    bool built = false;

private:
    bool Replays(int32_t owner, const ChessBoard& board) {
        ChessBoard& replay = *scratch;
        return PlayPath(owner, replay) && SamePlace(replay, board);
    }

    static bool Placed(const PathLink& link) { return link.source != 0 || link.dest != 0; }

    // The moves and links of every record, in file order.
    static bool ReadShapes(LearnTree& tree, std::vector<Shape>& shapes) {
        shapes.reserve(size_t(tree.RecordCount()));
        return tree.ReadEveryBranch([&shapes](const LearnBranch& b) {
            shapes.push_back({b.move.source, b.move.dest, b.child, b.sibling});
            return true;
        });
    }

    // Takes in the records another process appended since the index was
    // made, without replaying the paths of the others. A writer appends a
    // record before it links it from an older one (the child of its parent,
    // or the next sibling of the chain's last record), so one pass in file
    // order finds the parent of every new record, and only the new records'
    // paths are played. False when the file does not read as the indexed
    // one grown: an old record holding another move, or a link between old
    // records that does not agree with the paths the index holds (the
    // caller then builds the index again, which trusts nothing).
    bool CatchUp(LearnTree& tree) {
        const int32_t count = tree.RecordCount();
        std::vector<Shape> shapes;
        if (!ReadShapes(tree, shapes) || int32_t(shapes.size()) != count || indexed <= 0)
            return false;
        links.resize(size_t(count));  // the new ones unplaced, but for own writes
        constexpr int32_t UNKNOWN = -2;
        std::vector<int32_t> parents(size_t(count - indexed), UNKNOWN);
        const auto parentOf = [&](int32_t r) {
            return r < indexed || Placed(links[size_t(r)]) ? links[size_t(r)].parent
                                                           : parents[size_t(r - indexed)];
        };
        const auto reached = [&](int32_t r) {
            return Placed(links[size_t(r)]) ||
                   (r >= indexed && parents[size_t(r - indexed)] != UNKNOWN);
        };
        for (int32_t x = 0; x < count; ++x) {
            const Shape& shape = shapes[size_t(x)];
            const PathLink& link = links[size_t(x)];
            if (x < indexed && Placed(link) &&
                ((shape.source & 0x7F) != link.source || shape.dest != link.dest))
                return false;
            // Record 0 begins the chain of the initial position's moves.
            if (!(x == 0 || reached(x))) continue;
            const int32_t parent = x == 0 ? -1 : parentOf(x);
            // The child's parent is this record, the next sibling's is this
            // record's parent: taken for a new record, checked for a placed one.
            const auto agrees = [&](int32_t target, int32_t targetParent) {
                if (target < 0 || target >= count) return true;
                if (Placed(links[size_t(target)]))
                    return links[size_t(target)].parent == targetParent;
                if (target < indexed) return true;
                int32_t& p = parents[size_t(target - indexed)];
                if (p != UNKNOWN && p != targetParent) return false;
                p = targetParent;
                return true;
            };
            if (!agrees(shape.child, x) || !agrees(shape.sibling, parent)) return false;
        }
        // The new records' positions, parents first (they come earlier).
        ChessBoard& board = *scratch;
        for (int32_t r = indexed; r < count; ++r) {
            const int32_t parent = parents[size_t(r - indexed)];
            if (parent == UNKNOWN || Placed(links[size_t(r)])) continue;
            if (parent != -1 && !Placed(links[size_t(parent)])) continue;
            Move path[MAX_PATH];
            const int plies = PathTo(parent, path);
            if (plies < 0 || plies >= MAX_PATH || !PlayPath(parent, board)) continue;
            Move legal;
            const Shape& shape = shapes[size_t(r)];
            if (!board.FindLegalMove(MakeMove(shape.source, shape.dest), legal)) continue;
            UnmoveInfo info;
            board.MakeMoveForSide(legal, info, true, true);
            Take(r, parent, legal, board);
        }
        indexed = count;
        std::sort(recent.begin(), recent.end());
        if (recent.size() > MAX_RECENT) {
            // The added keys join the others, so that a lookup stays two
            // binary searches.
            const size_t middle = sorted.size();
            sorted.insert(sorted.end(), recent.begin(), recent.end());
            std::inplace_merge(sorted.begin(), sorted.begin() + std::ptrdiff_t(middle),
                               sorted.end());
            recent.clear();
        }
        stats.records = indexed;
        ++stats.catchUps;
        return true;
    }

    void Take(int32_t record, int32_t parent, Move move, const ChessBoard& after) {
        links[size_t(record)].parent = parent;
        links[size_t(record)].source = move.source & 0x7F;
        links[size_t(record)].dest = move.dest;
        recent.emplace_back(KeyOf(after), record);
    }

    bool Build(LearnTree& tree) {
        const auto start = std::chrono::steady_clock::now();
        built = false;
        fileName = LearnTreeFileName();
        std::vector<Shape> shapes;
        if (!ReadShapes(tree, shapes)) return false;
        links.assign(shapes.size(), PathLink());
        sorted.clear();
        recent.clear();
        sorted.reserve(shapes.size() + 1);
        std::vector<bool> seen(shapes.size(), false);
        ChessBoard& board = *scratch;
        board.Reset();
        sorted.emplace_back(KeyOf(board), -1);
        if (!shapes.empty()) Walk(shapes, seen, 0, -1, board, 0);
        std::sort(sorted.begin(), sorted.end());
        indexed = int32_t(shapes.size());
        built = true;
        stats.records = indexed;
        stats.positions = int64_t(sorted.size());
        stats.buildSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++stats.builds;
        return true;
    }

    // Depth-first over the chain at index, each move played on board. A
    // link out of the file, a record met twice or a move that is not legal
    // ends that part of the walk: the index holds what is sound.
    void Walk(const std::vector<Shape>& shapes, std::vector<bool>& seen, int32_t index,
              int32_t parent, ChessBoard& board, int depth) {
        if (depth >= MAX_PATH) return;
        for (int32_t r = index; r >= 0 && size_t(r) < shapes.size() && !seen[size_t(r)];
             r = shapes[size_t(r)].sibling) {
            seen[size_t(r)] = true;
            Move legal;
            if (!board.FindLegalMove(MakeMove(shapes[size_t(r)].source, shapes[size_t(r)].dest),
                                     legal))
                continue;
            UnmoveInfo info;
            board.MakeMoveForSide(legal, info, true, true);
            links[size_t(r)] = {parent, uint8_t(legal.source & 0x7F), legal.dest};
            sorted.emplace_back(KeyOf(board), r);
            if (shapes[size_t(r)].child != -1)
                Walk(shapes, seen, shapes[size_t(r)].child, r, board, depth + 1);
            board.UnmakeMoveForSide(legal, info);
        }
    }

public:
    size_t Bytes() const {
        return links.capacity() * sizeof(PathLink) +
               (sorted.capacity() + recent.capacity()) * sizeof(std::pair<uint64_t, int32_t>);
    }
    int64_t Positions() const { return int64_t(sorted.size() + recent.size()); }

private:
    std::string fileName;
    int32_t indexed = 0;
    std::vector<PathLink> links;
    std::vector<std::pair<uint64_t, int32_t>> sorted;
    std::vector<std::pair<uint64_t, int32_t>> recent;  // added since the last build
    std::unique_ptr<ChessBoard> scratch = std::make_unique<ChessBoard>();
};

Index& TheIndex() {
    static Index index;
    return index;
}

void Merge(PositionExperience& out, const LearnBranch& branch, int32_t record) {
    for (int i = 0; i < out.count; ++i) {
        KnownMove& known = out.moves[i];
        if (!BranchMatches(branch, known.move)) continue;
        known.winBalance = AddSaturated(known.winBalance, branch.winBalance);
        known.useCount = AddSaturated(known.useCount, branch.useCount);
        if (branch.searchTime > known.searchTime) {
            known.searchTime = branch.searchTime;
            known.nodesEvaluated = branch.nodesEvaluated;
            known.move = branch.move;
            known.record = record;
        }
        return;
    }
    if (out.count >= MAX_EXPERIENCE_BRANCHES) return;
    KnownMove& known = out.moves[out.count++];
    known.move = branch.move;
    known.searchTime = branch.searchTime;
    known.nodesEvaluated = branch.nodesEvaluated;
    known.winBalance = branch.winBalance;
    known.useCount = branch.useCount;
    known.record = record;
}

}  // namespace

const KnownMove* PositionExperience::Longest() const {
    const KnownMove* best = nullptr;
    for (int i = 0; i < count; ++i)
        if (best == nullptr || moves[i].searchTime > best->searchTime) best = &moves[i];
    return best;
}

namespace tree_index {

bool Gather(LearnTree& tree, const ChessBoard& board, PositionExperience& out) {
    out.count = 0;
    out.paths = 0;
    if (board.editedFlag) return false;
    Index& index = TheIndex();
    std::lock_guard<std::mutex> lock(index.mutex);
    TreeOperation operation(tree);
    if (!tree.OpenForReading() || tree.RecordCount() == 0) return false;
    if (!index.Ensure(tree)) return false;
    int32_t owners[MAX_PATHS];
    const int n = index.Find(board, owners);
    LearnTree::Walk walk;
    for (int i = 0; i < n; ++i) {
        int32_t chain = 0;
        if (owners[i] != -1) {
            LearnBranch owner;
            if (!tree.FollowLink(walk, owners[i], owner)) return false;
            if (!index.StillHolds(owners[i], owner)) {
                // Read again at the next use.
                index.built = false;
                out.count = out.paths = 0;
                return false;
            }
            chain = owner.child;
        }
        if (chain != -1) ++out.paths;
        int taken = 0;
        for (int32_t r = chain; r != -1 && taken < MAX_EXPERIENCE_BRANCHES; ++taken) {
            LearnBranch branch;
            if (!tree.FollowLink(walk, r, branch)) return false;
            Merge(out, branch, r);
            r = branch.sibling;
        }
    }
    return out.count > 0;
}

bool PlaceInTree(LearnTree& tree, const ChessBoard& board, ChessBoard& placed) {
    if (board.editedFlag) return false;
    if (!board.FromFen()) {
        placed = board;
        return true;
    }
    Index& index = TheIndex();
    std::lock_guard<std::mutex> lock(index.mutex);
    int32_t owner = 0;
    {
        TreeOperation operation(tree);
        if (!tree.OpenForReading() || tree.RecordCount() == 0) return false;
        if (!index.Ensure(tree)) return false;
        placed.Reset();
        placed.LoadRootOf(board);
        int32_t owners[MAX_PATHS];
        if (index.Find(placed, owners) == 0) return false;
        owner = owners[0];
    }
    if (!index.PlayPath(owner, placed)) return false;
    const int plies = board.GetPlyCount() < MAX_GAME_PLIES ? board.GetPlyCount() : MAX_GAME_PLIES;
    for (int i = 0; i < plies; ++i) {
        Move legal;
        if (!placed.FindLegalMove(board.GetPastMove(i), legal)) return false;
        UnmoveInfo info;
        placed.MakeMoveForSide(legal, info, true, true);
    }
    return true;
}

void NoteWrite(LearnTree& tree, const ChessBoard& placed) {
    if (placed.OffBookPosition()) return;
    Index& index = TheIndex();
    std::lock_guard<std::mutex> lock(index.mutex);
    if (!index.built) return;
    TreeOperation operation(tree);
    if (!tree.OpenForOperation(false)) return;
    index.Note(tree, placed);
}

bool Prepare(LearnTree& tree) {
    Index& index = TheIndex();
    std::lock_guard<std::mutex> lock(index.mutex);
    TreeOperation operation(tree);
    return tree.OpenForOperation(false) && index.Ensure(tree);
}

TreeIndexStats Stats() {
    Index& index = TheIndex();
    std::lock_guard<std::mutex> lock(index.mutex);
    TreeIndexStats s = index.stats;
    s.positions = index.Positions();
    s.bytes = index.Bytes();
    return s;
}

void Forget() {
    Index& index = TheIndex();
    std::lock_guard<std::mutex> lock(index.mutex);
    index.built = false;
}

}  // namespace tree_index
