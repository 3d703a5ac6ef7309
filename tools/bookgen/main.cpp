// bookgen: builds the opening library's constant array from its readable
// source, after checking that every line is legal chess.
//
//   bookgen search/openings.txt search/bookdata.cpp
//
// It prints the tree's shape (nodes, moves, marked moves, longest line and
// the size of each subtree near the root) so that the library can be shaped
// while it is written. Without an output file it only checks and reports.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "search/bookcompile.h"

namespace {

// Prints the first levels of the tree: each move with its subtree's move count.
void ReportLevels(const std::vector<int32_t>& words, int node, int depth, int maxDepth,
                  const std::string& path) {
    int entry = node + 1;
    for (int i = 0; i < words[node]; ++i) {
        std::string line = path + BookWordText(words[entry + 1]) + " ";
        std::printf("%*s%-*s %4d moves\n", 2 * depth, "", 40 - 2 * depth, line.c_str(),
                    words[entry] / 3);
        if (depth + 1 < maxDepth) ReportLevels(words, entry + 2, depth + 1, maxDepth, line);
        entry += words[entry];
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: bookgen SOURCE [OUTPUT.cpp] [LEVELS]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bookgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    std::vector<int32_t> words;
    BookCompileError error;
    if (!CompileOpeningBook(text.str(), words, error)) {
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], error.line, error.message.c_str());
        return 1;
    }
    OpeningBook book{words.data(), int(words.size())};
    BookShape shape = MeasureOpeningBook(book);
    std::printf("%zu words, %d nodes, %d moves (%d marked), longest line %d plies\n", words.size(),
                shape.nodes, shape.moves, shape.avoided, shape.longestLine);
    int levels = argc == 4 ? std::atoi(argv[3]) : 3;
    ReportLevels(words, 0, 0, levels, "");

    std::string badLine;
    if (!CheckOpeningBookLines(book, badLine)) {
        std::fprintf(stderr, "bookgen: illegal move at the end of: %s\n", badLine.c_str());
        return 1;
    }
    if (int(words.size()) != OPENING_BOOK_SIZE)
        std::printf("note: the program expects %d words\n", OPENING_BOOK_SIZE);

    if (argc >= 3 && std::string(argv[2]) != "-") {
        std::ofstream out(argv[2], std::ios::binary);
        out << OpeningBookSourceText(words, "search/openings.txt");
        if (!out) {
            std::fprintf(stderr, "bookgen: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    return 0;
}
