/*
 * Turns indented text of opening moves into the flat word array an OpeningBook walks, checks such
 * arrays, and prints them as C++ source. CompileOpeningBook gathers the lines in a pool of nodes,
 * where shared beginnings merge, and EmitNode then flattens the pool depth first.
 * MeasureOpeningBook tests the structure of the words alone. CheckOpeningBookLines runs that test
 * first, because the replay on a board that follows indexes the words without bounds checks.
 */
#include "search/bookcompile.h"

#include <cstdio>

namespace {

// ---------------------------------------------------------------------------
// Source to tree

struct SourceNode {
    int32_t word = 0;           // the move leading here (0 for the root)
    std::vector<int> children;  // indexes into the node pool, in order of appearance
};

// Reads token[at] and token[at + 1] unchecked, so the caller must have tested the length. "e2"
// gives file 4 and rank 1; on failure offset is left as it was.
bool ParseSquare(const std::string& token, size_t at, int& offset) {
    char file = token[at];
    char rank = token[at + 1];
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return false;
    offset = OffsetOf(file - 'a', rank - '1');
    return true;
}

// The only fifth character accepted is the '?' mark, so "e7e8q" is refused: a promotion is written
// "e7e8", which BookDecodeMove reads as promotion to a queen.
bool ParseMoveToken(const std::string& token, int32_t& word) {
    bool avoid = token.size() == 5 && token[4] == '?';
    if (token.size() != 4 && !avoid) return false;
    int source, target;
    if (!ParseSquare(token, 0, source) || !ParseSquare(token, 2, target) || source == target)
        return false;
    word = BookMoveWord(source, target, avoid);
    return true;
}

// The child of `parent` for the word's squares, created when new.
bool FindOrAddChild(std::vector<SourceNode>& pool, int parent, int32_t word, int& child,
                    std::string& message) {
    for (int c : pool[parent].children) {
        // The mark is left out of the comparison, so "e2e4" and "e2e4?" after the same moves meet
        // here and are reported as a conflict instead of becoming two children.
        if ((pool[c].word & ~BOOK_AVOID) != (word & ~BOOK_AVOID)) continue;
        if (pool[c].word != word) {
            message = "move " + BookWordText(word) + " is marked differently on an earlier line";
            return false;
        }
        child = c;
        return true;
    }
    // Growing the pool can move its nodes, which is why they are referred to by index and
    // pool[parent] is looked up afresh after the push.
    pool.push_back(SourceNode());
    pool.back().word = word;
    child = int(pool.size()) - 1;
    pool[parent].children.push_back(child);
    return true;
}

// Appends the node and returns its length in words.
int EmitNode(const std::vector<SourceNode>& pool, int node, std::vector<int32_t>& words) {
    size_t start = words.size();
    words.push_back(int32_t(pool[node].children.size()));
    for (int c : pool[node].children) {
        size_t entry = words.size();
        words.push_back(0);  // size, filled in below
        words.push_back(pool[c].word);
        int childLength = EmitNode(pool, c, words);
        // The size counts itself, the move word and the child's node. A childless node is the
        // single word 0, so its entry has size 3, and a book of one move is 1, 3, move, 0.
        words[entry] = 2 + childLength;
    }
    return int(words.size() - start);
}

// ---------------------------------------------------------------------------
// Walking a tree of words

// Measures the node at `node`; returns the index just after it, or -1 when
// the words do not form a proper node there.
int MeasureNode(const OpeningBook& book, int node, int depth, BookShape& shape) {
    // The bounds test precedes the read of the count, and a negative count is refused. Counts in
    // shape gathered before a failure stay there.
    if (node < 0 || node >= book.size || book.words[node] < 0) return -1;
    ++shape.nodes;
    if (depth > shape.longestLine) shape.longestLine = depth;
    int count = book.words[node];
    int entry = node + 1;
    for (int i = 0; i < count; ++i) {
        // An entry needs at least three words: size, move and the child's own count. This also
        // stops a count too large for the array.
        if (entry + 2 >= book.size) return -1;
        int32_t size = book.words[entry];
        int32_t word = book.words[entry + 1];
        if ((word & ~(BOOK_AVOID | 0x7F7F)) != 0 || !IsPlayingSquare(BookWordSource(word)) ||
            !IsPlayingSquare(BookWordTarget(word)))
            return -1;
        ++shape.moves;
        if (word & BOOK_AVOID) ++shape.avoided;
        int end = MeasureNode(book, entry + 2, depth + 1, shape);
        // The stored size must equal the measured length, since later walks skip from entry to
        // entry by the stored size alone.
        if (end < 0 || end - entry != size) return -1;
        entry = end;
    }
    return entry;
}

bool IsLegalHere(ChessBoard& board, Move move) {
    MoveList legal;
    board.GenMoves(legal, nullptr);
    return legal.ContainsMove(move);
}

// Relies on MeasureNode having accepted the tree. Moves marked '?' must be legal too, and badLine
// receives the whole line up to the first illegal move.
bool CheckNode(const OpeningBook& book, int node, ChessBoard& board, std::string& path,
               std::string& badLine) {
    int count = book.words[node];
    int entry = node + 1;
    for (int i = 0; i < count; ++i) {
        int32_t word = book.words[entry + 1];
        std::string line = path.empty() ? BookWordText(word) : path + " " + BookWordText(word);
        Move move = BookDecodeMove(word, board);
        if (!IsLegalHere(board, move)) {
            badLine = line;
            return false;
        }
        UnmoveInfo info;
        board.MakeMoveForSide(move, info, true, true);
        bool ok = CheckNode(book, entry + 2, board, line, badLine);
        // Taken back before the result is looked at, so the board returns to the caller unchanged
        // on failure as well.
        board.UnmakeMoveForSide(move, info);
        if (!ok) return false;
        entry += book.words[entry];
    }
    return true;
}

}  // namespace

std::string BookWordText(int32_t word) {
    std::string text;
    for (int square : {BookWordSource(word), BookWordTarget(word)}) {
        text += char('a' + FileOf(square));
        text += char('1' + RankOf(square));
    }
    if (word & BOOK_AVOID) text += '?';
    return text;
}

// Stops at the first fault and leaves words untouched then. Text without moves compiles to the
// lone root count 0.
bool CompileOpeningBook(const std::string& text, std::vector<int32_t>& words,
                        BookCompileError& error) {
    std::vector<SourceNode> pool(1);  // the root
    struct Open {
        int indent;
        int node;
    };
    // Indents in this stack strictly increase. With lines indented 0, 4 and 2, the third drops the
    // second and continues the first.
    std::vector<Open> open;  // the lines an indented line may continue
    int lineNumber = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        if (!line.empty() && line.back() == '\r') line.pop_back();

        size_t indent = 0;
        while (indent < line.size() && line[indent] == ' ') ++indent;
        // Tested before blank lines are skipped, so a tab ahead of nothing else is refused too;
        // tabs between moves are accepted.
        if (indent < line.size() && line[indent] == '\t') {
            error = {lineNumber, "tab in indentation; indent with spaces"};
            return false;
        }
        if (line.find_first_not_of(" \t", indent) == std::string::npos)
            continue;  // blank or comment only

        while (!open.empty() && open.back().indent >= int(indent)) open.pop_back();
        if (indent > 0 && open.empty()) {
            error = {lineNumber, "indented line with no line above it to continue"};
            return false;
        }
        int node = open.empty() ? 0 : open.back().node;

        size_t pos = indent;
        while (pos < line.size()) {
            if (line[pos] == ' ' || line[pos] == '\t') {
                ++pos;
                continue;
            }
            size_t stop = line.find_first_of(" \t", pos);
            if (stop == std::string::npos) stop = line.size();
            std::string token = line.substr(pos, stop - pos);
            pos = stop;
            int32_t word;
            if (!ParseMoveToken(token, word)) {
                error = {lineNumber, "not a move in coordinate notation: \"" + token + "\""};
                return false;
            }
            std::string message;
            // The parent is passed by value and the child by reference, so node can serve as both
            // and steps down the line move by move.
            if (!FindOrAddChild(pool, node, word, node, message)) {
                error = {lineNumber, message};
                return false;
            }
        }
        open.push_back({int(indent), node});
    }
    words.clear();
    EmitNode(pool, 0, words);
    return true;
}

BookShape MeasureOpeningBook(const OpeningBook& book) {
    BookShape shape;
    int end = MeasureNode(book, 0, 0, shape);
    // Words left over after the root node make the tree malformed, just as a failed measurement
    // does.
    shape.wellFormed = end == book.size;
    return shape;
}

bool CheckOpeningBookLines(const OpeningBook& book, std::string& badLine) {
    if (!MeasureOpeningBook(book).wellFormed) {
        badLine = "(the tree is not well formed)";
        return false;
    }
    ChessBoard board;
    std::string path;
    return CheckNode(book, 0, board, path, badLine);
}

// The origin lands inside a line comment and must hold no line break. Rows take ten words, so 23
// words print as 10, 10 and 3.
std::string OpeningBookSourceText(const std::vector<int32_t>& words, const char* origin) {
    std::string text;
    text += "// The opening library as constant data. Generated by tools/bookgen from ";
    text += origin;
    text += ";\n// edit that file and run the generator again instead of changing this one.\n";
    text += "#include \"search/book.h\"\n\n";
    text += "// clang-format off\n";
    text += "const int32_t OpeningBookData[" + std::to_string(words.size()) + "] = {\n";
    for (size_t i = 0; i < words.size(); i += 10) {
        text += "   ";
        for (size_t j = i; j < words.size() && j < i + 10; ++j)
            text += " " + std::to_string(words[j]) + ",";
        text += "\n";
    }
    text += "};\n";
    text += "// clang-format on\n";
    return text;
}
