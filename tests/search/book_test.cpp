#include "search/book.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/random.h"
#include "board/ucimove.h"
#include "search/bookcompile.h"
#include "tests/board/board_testutil.h"

namespace {

// Plays a line of UCI moves from the board's position; every move must be legal.
void Play(ChessBoard& board, const std::string& line) {
    std::istringstream in(line);
    std::string text;
    while (in >> text) {
        Move move;
        ASSERT_EQ(ParseUciMove(board, text.c_str(), move), UciMoveStatus::OK) << text;
        UnmoveInfo info;
        board.MakeMoveForSide(move, info, true, true);
    }
}

MoveList Legal(ChessBoard& board) {
    MoveList list;
    board.GenMoves(list, nullptr);
    return list;
}

std::string Uci(const ChessBoard& board, Move move) {
    char text[UCI_MOVE_SIZE];
    WriteUciMove(move, board.WhiteToMove(), text);
    return text;
}

// The library's answer after `line`, as UCI text, or "" when it has none.
std::string LibraryMove(const std::string& line) {
    ChessBoard board;
    Play(board, line);
    MoveList legal = Legal(board);
    Move move;
    if (!LookupOpeningMove(board, legal, move, boardtest::Scratch())) return "";
    EXPECT_EQ(move.score, 0);
    return Uci(board, move);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int32_t Word(const char* squares, bool avoid = false) {
    return BookMoveWord(OffsetOf(squares[0] - 'a', squares[1] - '1'),
                        OffsetOf(squares[2] - 'a', squares[3] - '1'), avoid);
}

// ---------------------------------------------------------------------------
// The built-in library

TEST(OpeningLibrary, HasItsShape) {
    BookShape shape = MeasureOpeningBook(OpeningBook());
    EXPECT_TRUE(shape.wellFormed);
    EXPECT_EQ(shape.nodes, 658);
    EXPECT_EQ(shape.moves, 657);
    EXPECT_EQ(shape.avoided, 27);
    EXPECT_EQ(shape.longestLine, 41);

    // Root with 11 children; 1 e4 (1374 words); its 7 replies; 1...e5
    // (537 words); its 2 replies; 2 Nf3 (249 words).
    const int32_t start[] = {11, 1374, 10818, 7, 537, 26190, 2, 249};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(OpeningBookData[i], start[i]) << "word " << i;
    EXPECT_EQ(OpeningBookData[8], Word("g1f3"));
}

TEST(OpeningLibrary, RootMovesInOrderWithTheirReplies) {
    struct RootCase {
        const char* move;
        bool avoid;
        int replies;
        const char* onlyReply;  // for the marked first moves
    } cases[] = {
        {"e2e4", false, 7, nullptr}, {"d2d4", false, 3, nullptr}, {"c2c4", false, 1, "e7e5"},
        {"b1a3", true, 1, "d7d5"},   {"g1h3", true, 1, "e7e5"},   {"a2a4", true, 1, "e7e5"},
        {"h2h4", true, 1, "e7e5"},   {"b2b4", true, 1, "e7e5"},   {"g2g4", true, 1, "d7d5"},
        {"a2a3", true, 1, "e7e5"},   {"h2h3", true, 1, "e7e5"},
    };
    ASSERT_EQ(OpeningBookData[0], 11);
    int entry = 1;
    for (const RootCase& c : cases) {
        EXPECT_EQ(OpeningBookData[entry + 1], Word(c.move, c.avoid)) << c.move;
        int node = entry + 2;
        EXPECT_EQ(OpeningBookData[node], c.replies) << c.move;
        if (c.onlyReply) {
            EXPECT_EQ(OpeningBookData[node + 2], Word(c.onlyReply)) << c.move;
        }
        entry += OpeningBookData[entry];
    }
    EXPECT_EQ(entry, OPENING_BOOK_SIZE);
}

TEST(OpeningLibrary, EveryLineIsLegalFromTheInitialPosition) {
    std::string badLine;
    EXPECT_TRUE(CheckOpeningBookLines(OpeningBook(), badLine)) << badLine;
}

TEST(OpeningLibrary, IsWhatTheGeneratorMakesFromTheSource) {
    std::string text = ReadFile(std::string(ZARVELL_SOURCE_DIR) + "/search/openings.txt");
    ASSERT_FALSE(text.empty());
    std::vector<int32_t> words;
    BookCompileError error;
    ASSERT_TRUE(CompileOpeningBook(text, words, error)) << error.line << ": " << error.message;
    ASSERT_EQ(int(words.size()), OPENING_BOOK_SIZE);
    for (int i = 0; i < OPENING_BOOK_SIZE; ++i)
        ASSERT_EQ(words[i], OpeningBookData[i]) << "word " << i << "; run bookgen again";
}

// ---------------------------------------------------------------------------
// Decoding move words

TEST(BookDecodeMove, GivesTheGeneratorsCodesForSpecialMoves) {
    struct DecodeCase {
        const char* fen;
        const char* squares;
        int dest;  // expected dest byte
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", CASTLE_KINGSIDE},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", CASTLE_QUEENSIDE},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", CASTLE_KINGSIDE},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", CASTLE_QUEENSIDE},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", OffsetOf(5, 0)},
        {"r1r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8", PROMOTE_AHEAD + PROMOTE_QUEEN},
        {"r1r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7c8", PROMOTE_CAPTURE_EAST + PROMOTE_QUEEN},
        {"r1r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8", PROMOTE_CAPTURE_WEST + PROMOTE_QUEEN},
        {"4k3/8/8/8/8/8/1p6/R1R1K3 b - - 0 1", "b2b1", PROMOTE_AHEAD + PROMOTE_QUEEN},
        {"4k3/8/8/8/8/8/1p6/R1R1K3 b - - 0 1", "b2c1", PROMOTE_CAPTURE_EAST + PROMOTE_QUEEN},
        {"4k3/8/8/8/8/8/1p6/R1R1K3 b - - 0 1", "b2a1", PROMOTE_CAPTURE_WEST + PROMOTE_QUEEN},
        {"4k3/8/8/4Pp2/8/8/8/4K3 w - f6 0 1", "e5f6", EN_PASSANT_EAST},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", EN_PASSANT_WEST},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3", EN_PASSANT_EAST},
        {"4k3/8/8/8/2Pp4/8/8/4K3 b - c3 0 1", "d4c3", EN_PASSANT_WEST},
        // Steps that only look like the special ones.
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", OffsetOf(3, 4)},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", OffsetOf(4, 3)},
        {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", "e7e5", OffsetOf(4, 4)},
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b1c3", OffsetOf(2, 2)},
    };
    for (const DecodeCase& c : cases) {
        ChessBoard board;
        ASSERT_TRUE(board.SetupFromFen(c.fen).ok) << c.fen;
        int32_t word = Word(c.squares);
        Move move = BookDecodeMove(word, board);
        EXPECT_EQ(move.source, BookWordSource(word)) << c.squares;
        EXPECT_EQ(move.dest, c.dest) << c.squares;
        // The decoded move is exactly one the generator makes there.
        EXPECT_TRUE(Legal(board).ContainsMove(move)) << c.fen << " " << c.squares;
        // The mark is not part of the move.
        EXPECT_TRUE(BookDecodeMove(word | BOOK_AVOID, board).SameMove(move)) << c.squares;
    }
}

// ---------------------------------------------------------------------------
// Finding and picking children

TEST(BookFindChild, MatchesTheMoveWhateverItsMarkOrCheckBit) {
    ChessBoard board;
    MoveList legal = Legal(board);
    Move e4;
    ASSERT_EQ(FindUciMove(legal, true, "e2e4", e4), UciMoveStatus::OK);
    EXPECT_EQ(BookFindChild(0, e4, board), 3);  // the first entry's node

    Move a3;
    ASSERT_EQ(FindUciMove(legal, true, "b1a3", a3), UciMoveStatus::OK);
    int node = BookFindChild(0, a3, board);
    ASSERT_NE(node, BOOK_NONE);
    EXPECT_EQ(OpeningBookData[node - 1], Word("b1a3", true));

    Move checked = e4;
    checked.source |= MOVE_CHECK_BIT;
    checked.score = 123;
    EXPECT_EQ(BookFindChild(0, checked, board), 3);

    Move e3;
    ASSERT_EQ(FindUciMove(legal, true, "e2e3", e3), UciMoveStatus::OK);
    EXPECT_EQ(BookFindChild(0, e3, board), BOOK_NONE);
    EXPECT_EQ(BookFindChild(0, Move(), board), BOOK_NONE);
}

TEST(BookPickMove, NeverPlaysAMarkedMoveAnywhereInTheLibrary) {
    // Walks the whole tree; at every node with playable continuations each
    // pick must be one of them, and every one of them must come up.
    struct Walker {
        ChessBoard board;
        int nodesWithChoices = 0;

        void Visit(int node) {
            std::set<int32_t> playable;
            int entry = node + 1;
            for (int i = 0; i < OpeningBookData[node]; ++i) {
                int32_t word = OpeningBookData[entry + 1];
                if (!(word & BOOK_AVOID)) playable.insert(word);
                entry += OpeningBookData[entry];
            }
            std::set<int32_t> picked;
            Move move;
            if (playable.empty()) {
                EXPECT_FALSE(BookPickMove(node, move, board)) << "node " << node;
            }
            for (int draw = 0; draw < 8 * int(playable.size()); ++draw) {
                ASSERT_TRUE(BookPickMove(node, move, board));
                int32_t word = BookMoveWord(move.From(), move.Landing(board.whiteToMove));
                ASSERT_TRUE(playable.count(word)) << "picked " << BookWordText(word);
                picked.insert(word);
            }
            EXPECT_EQ(picked.size(), playable.size()) << "node " << node;
            if (!playable.empty()) ++nodesWithChoices;

            entry = node + 1;
            for (int i = 0; i < OpeningBookData[node]; ++i) {
                Move next = BookDecodeMove(OpeningBookData[entry + 1], board);
                UnmoveInfo info;
                board.MakeMoveForSide(next, info, true, true);
                Visit(entry + 2);
                board.UnmakeMoveForSide(next, info);
                entry += OpeningBookData[entry];
            }
        }
    };
    SetChessRandomSeed(99);
    static Walker walker;
    walker.Visit(0);
    EXPECT_GT(walker.nodesWithChoices, 300);
}

TEST(BookPickMove, ChoosesByTheDrawAmongPlayableMovesInOrder) {
    // From state 1 the draw among three is 346 % 3 = 1: the second playable
    // first move, d2-d4.
    SetChessRandomSeed(1);
    EXPECT_EQ(LibraryMove(""), "d2d4");
    // From state 2 the next state is 45390955, bits 16-30 giving 692, and
    // 692 % 3 = 2: c2-c4.
    SetChessRandomSeed(2);
    EXPECT_EQ(LibraryMove(""), "c2c4");
}

TEST(BookPickMove, FirstMovesAreEquallyLikely) {
    SetChessRandomSeed(2024);
    ChessBoard board;
    int e4 = 0, d4 = 0, c4 = 0;
    for (int i = 0; i < 3000; ++i) {
        Move move;
        ASSERT_TRUE(BookPickMove(0, move, board));
        std::string text = Uci(board, move);
        e4 += text == "e2e4";
        d4 += text == "d2d4";
        c4 += text == "c2c4";
    }
    EXPECT_EQ(e4 + d4 + c4, 3000);
    for (int count : {e4, d4, c4}) {
        EXPECT_GT(count, 850);
        EXPECT_LT(count, 1150);
    }
}

// ---------------------------------------------------------------------------
// Looking up the game so far

TEST(LookupOpeningMove, AnswersFromTheLibrary) {
    struct LookupCase {
        const char* line;
        const char* answer;  // "" for no library move
    } cases[] = {
        // Each marked first move has one sound reply.
        {"b1a3", "d7d5"},
        {"g1h3", "e7e5"},
        {"a2a4", "e7e5"},
        {"h2h4", "e7e5"},
        {"b2b4", "e7e5"},
        {"g2g4", "d7d5"},
        {"a2a3", "e7e5"},
        {"h2h3", "e7e5"},
        // 2...f6 is never played by the library, but answered, and so is
        // the next marked move in that line.
        {"e2e4 e7e5 g1f3 f7f6", "f3e5"},
        {"e2e4 e7e5 g1f3 f7f6 f3e5 f6e5", "d1h5"},
        // The end of a line, and moves the library does not know.
        {"b1a3 d7d5", ""},
        {"e2e3", ""},
        {"e2e3 e7e5 d2d4", ""},
        {"e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6", ""},
    };
    for (const LookupCase& c : cases) EXPECT_EQ(LibraryMove(c.line), c.answer) << c.line;
}

TEST(LookupOpeningMove, CastlingAndEnPassantAreTheMovesTheGeneratorMakes) {
    struct SpecialCase {
        const char* line;
        int dest;
    } cases[] = {
        {"e2e4 e7e5 g1f3 b8c6 f1b5 g8f6", CASTLE_KINGSIDE},
        {"e2e4 e7e5 b1c3 g8f6 f2f4 d7d5 f4e5 f6e4 g1f3 f8e7 d2d4 e8g8 f1d3 f7f5", EN_PASSANT_EAST},
    };
    for (const SpecialCase& c : cases) {
        ChessBoard board;
        Play(board, c.line);
        MoveList legal = Legal(board);
        Move move;
        ASSERT_TRUE(LookupOpeningMove(board, legal, move, boardtest::Scratch())) << c.line;
        EXPECT_EQ(move.dest, c.dest) << c.line;
    }
}

TEST(LookupOpeningMove, OnlyTheExactSequenceCounts) {
    // The Queen's Gambit Declined position after 3...Nf6, reached in the
    // library's order and with the Nimzo-Indian's first moves.
    ChessBoard direct, transposed;
    Play(direct, "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6");
    Play(transposed, "d2d4 g8f6 c2c4 e7e6 b1c3 d7d5");
    for (int o = 0; o < 144; ++o) ASSERT_EQ(direct.board[o], transposed.board[o]) << "square " << o;

    MoveList legal = Legal(direct);
    Move move;
    EXPECT_TRUE(LookupOpeningMove(direct, legal, move, boardtest::Scratch()));
    EXPECT_FALSE(LookupOpeningMove(transposed, legal, move, boardtest::Scratch()));
}

TEST(LookupOpeningMove, EditedOrImportedPositionsNeverUseTheLibrary) {
    // Each board holds a library position (White to move at the start, or
    // after 1 b1-a3 with d7-d5 the only answer).
    ChessBoard edited;
    edited.SetSquare(W_PAWN, OffsetOf(4, 1));  // e2 holds what it held
    ChessBoard fromFen;
    ASSERT_TRUE(
        fromFen.SetupFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1").ok);
    ChessBoard editedLater;
    Play(editedLater, "b1a3");
    editedLater.SetSquare(B_PAWN, OffsetOf(3, 6));  // d7
    // A position from FEN whose own history looks like 1 e2-e4: replayed
    // from the initial position it would be taken for a library line.
    ChessBoard fenThenMove;
    ASSERT_TRUE(
        fenThenMove.SetupFromFen("rnbqkbnr/ppppppp1/8/8/8/8/PPPPPPP1/RNBQKBNR w KQkq - 0 1").ok);
    Play(fenThenMove, "e2e4");

    for (ChessBoard* board : {&edited, &fromFen, &editedLater, &fenThenMove}) {
        ASSERT_TRUE(board->OffBookPosition());
        MoveList legal = Legal(*board);
        Move move = MakeMove(1, 2, 3);
        EXPECT_FALSE(LookupOpeningMove(*board, legal, move, boardtest::Scratch()));
        EXPECT_EQ(move.source, 1);  // untouched
    }
}

TEST(LookupOpeningMove, RefusesAMoveThatIsNotAmongTheLegalMoves) {
    ChessBoard board;
    Play(board, "b1a3");
    MoveList legal = Legal(board);
    Move d5;
    ASSERT_EQ(FindUciMove(legal, false, "d7d5", d5), UciMoveStatus::OK);

    MoveList without;  // every legal move but the library's only answer
    for (int i = 0; i < legal.count; ++i)
        if (!legal.m[i].SameMove(d5)) without.AddMove(legal.m[i]);
    Move move;
    EXPECT_FALSE(LookupOpeningMove(board, without, move, boardtest::Scratch()));

    // With the move present the answer is the bare move, score 0.
    MoveList scored;
    scored.AddMove(MakeMove(d5.source, d5.dest, 250));
    ASSERT_TRUE(LookupOpeningMove(board, scored, move, boardtest::Scratch()));
    EXPECT_TRUE(move.SameMove(d5));
    EXPECT_EQ(move.score, 0);
}

// ---------------------------------------------------------------------------
// Small libraries built from source text

OpeningBook BookOf(const std::vector<int32_t>& words) {
    return OpeningBook{words.data(), int(words.size())};
}

TEST(CompileOpeningBook, BuildsTheTreeWithSharedPrefixesAndMarks) {
    const char* source =
        "# a comment line\n"
        "e2e4 e7e5   # trailing comment\n"
        "    g1f3\n"
        "    f1c4?\n"
        "\n"
        "d2d4\r\n"
        "e2e4 c7c5\n";
    std::vector<int32_t> words;
    BookCompileError error;
    ASSERT_TRUE(CompileOpeningBook(source, words, error)) << error.message;
    const std::vector<int32_t> expected = {
        2,                    // root: e4, d4
        15, Word("e2e4"), 2,  // 1 e4: e5, c5
        9,  Word("e7e5"), 2,  // 1...e5: Nf3, Bc4?
        3,  Word("g1f3"), 0, 3, Word("f1c4", true), 0, 3, Word("c7c5"), 0, 3, Word("d2d4"), 0,
    };
    EXPECT_EQ(words, expected);
    BookShape shape = MeasureOpeningBook(BookOf(words));
    EXPECT_TRUE(shape.wellFormed);
    EXPECT_EQ(shape.moves, 6);
    EXPECT_EQ(shape.avoided, 1);
    EXPECT_EQ(shape.longestLine, 3);
}

TEST(CompileOpeningBook, ReportsTheLineOfBadSource) {
    struct BadCase {
        const char* source;
        int line;
    } cases[] = {
        {"e2e4 e7e5\ne2e4 e7e9\n", 2},   // off the board
        {"e2e4 Nf3\n", 1},               // not coordinate notation
        {"e2e4 e7e5x\n", 1},             // junk after the move
        {"e2e4 e7e7\n", 1},              // no move at all
        {"    e2e4\n", 1},               // nothing to continue
        {"e2e4\n\te7e5\n", 2},           // tabs make indents ambiguous
        {"e2e4 e7e5\ne2e4 e7e5?\n", 2},  // marked differently
        {"e2e4 e7e5?\n    g1f3\ne2e4 e7e5\n", 3},
    };
    for (const BadCase& c : cases) {
        std::vector<int32_t> words;
        BookCompileError error;
        EXPECT_FALSE(CompileOpeningBook(c.source, words, error)) << c.source;
        EXPECT_EQ(error.line, c.line) << c.source;
        EXPECT_FALSE(error.message.empty()) << c.source;
    }
}

TEST(CheckOpeningBookLines, FindsTheFirstIllegalMove) {
    struct LineCase {
        const char* source;
        const char* badLine;  // "" when every line is legal
    } cases[] = {
        {"e2e4 e7e5 g1f3 b8c6 f1b5 g8f6 e1g1\n", ""},
        {"e2e4 e7e5 e1e3\n", "e2e4 e7e5 e1e3"},                 // no such king move
        {"e2e4 e7e5\n    g1f3\n    e2e4\n", "e2e4 e7e5 e2e4"},  // square empty
        {"e2e4 e7e5 e1g1\n", "e2e4 e7e5 e1g1"},                 // castling through pieces
        {"e2e4 d7d5 e4d5 e7e5 d5e6\n", ""},                     // en passant at once
        {"e2e4 d7d5 e4d5 e7e5 g1f3 b8c6 d5e6\n",                // and a move too late
         "e2e4 d7d5 e4d5 e7e5 g1f3 b8c6 d5e6"},
        {"e2e4 e7e5 d1h5 e8e7 h5e5 e7e6\n",  // the king stays in check
         "e2e4 e7e5 d1h5 e8e7 h5e5 e7e6"},
    };
    for (const LineCase& c : cases) {
        std::vector<int32_t> words;
        BookCompileError error;
        ASSERT_TRUE(CompileOpeningBook(c.source, words, error)) << c.source;
        std::string badLine;
        bool ok = CheckOpeningBookLines(BookOf(words), badLine);
        EXPECT_EQ(ok, std::string(c.badLine).empty()) << c.source;
        if (!ok) {
            EXPECT_EQ(badLine, c.badLine) << c.source;
        }
    }
}

TEST(MeasureOpeningBook, RejectsDamagedTrees) {
    std::vector<int32_t> good;
    BookCompileError error;
    ASSERT_TRUE(CompileOpeningBook("e2e4 e7e5\nd2d4\n", good, error));
    ASSERT_TRUE(MeasureOpeningBook(BookOf(good)).wellFormed);

    struct Damage {
        int index;
        int32_t value;
    } damages[] = {
        {0, 3},                       // more children than there are
        {1, 5},                       // entry size too small
        {1, 90},                      // entry size beyond the end
        {2, Word("e2e4") | 0x80000},  // stray bit in a move word
        {2, BookMoveWord(0, 66)},     // source off the board
        {3, -1},                      // negative count
    };
    for (const Damage& d : damages) {
        std::vector<int32_t> words = good;
        words[d.index] = d.value;
        EXPECT_FALSE(MeasureOpeningBook(BookOf(words)).wellFormed) << d.index;
        // Walking a damaged tree stays inside it.
        ChessBoard board;
        Move move;
        BookPickMove(0, move, board, BookOf(words));
        BookFindChild(0, BookDecodeMove(Word("d2d4"), board), board, BookOf(words));
        std::string badLine;
        EXPECT_FALSE(CheckOpeningBookLines(BookOf(words), badLine));
    }
}

TEST(LookupOpeningMove, NodeWithOnlyMarkedContinuationsGivesNothing) {
    std::vector<int32_t> words;
    BookCompileError error;
    ASSERT_TRUE(CompileOpeningBook("e2e4 e7e5? g1f3\ne2e4 c7c5?\n", words, error));
    ChessBoard board;
    Play(board, "e2e4");
    MoveList legal = Legal(board);
    Move move;
    EXPECT_FALSE(LookupOpeningMove(board, legal, move, boardtest::Scratch(), BookOf(words)));
    Play(board, "e7e5");
    legal = Legal(board);
    ASSERT_TRUE(LookupOpeningMove(board, legal, move, boardtest::Scratch(), BookOf(words)));
    EXPECT_EQ(Uci(board, move), "g1f3");
}

}  // namespace
