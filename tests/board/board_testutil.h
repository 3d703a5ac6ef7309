// Helpers shared by the board tests: positions from FEN, move sets in UCI
// text, colour-mirrored positions, whole-state comparison and an attack
// test written independently of the board's own.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/ucimove.h"

namespace boardtest {

inline const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A board on which the draw test and the repetition count replay games.
inline ChessBoard& Scratch() {
    static ChessBoard board;
    return board;
}

// The blank-separated words of a text, such as a list of moves.
inline std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// True when the sanitizer build runs the tests: deep loops are cut down.
inline bool Sanitized() { return std::getenv("ZARVELL_SANITIZED") != nullptr; }

inline void SetFen(ChessBoard& board, const std::string& fen) {
    FenResult r = board.SetupFromFen(fen.c_str());
    ASSERT_TRUE(r.ok) << fen << ": " << r.message;
}

inline std::string Fen(const ChessBoard& board) {
    char text[128];
    board.WriteFen(text, sizeof text);
    return text;
}

inline std::string Uci(Move m, bool white) {
    char text[UCI_MOVE_SIZE];
    WriteUciMove(m, white, text);
    return text;
}

inline std::set<std::string> MoveSet(ChessBoard& board) {
    MoveList list;
    int n = board.GenMoves(list, nullptr);
    std::set<std::string> out;
    for (int i = 0; i < n; ++i) out.insert(Uci(list.m[i], board.WhiteToMove()));
    return out;
}

// Plays UCI moves; fails the test at the first that is not legal.
inline void Play(ChessBoard& board, const std::string& moves) {
    for (const std::string& word : Words(moves)) {
        Move m;
        ASSERT_EQ(ParseUciMove(board, word.c_str(), m), UciMoveStatus::OK) << word;
        UnmoveInfo info;
        board.MakeMoveForSide(m, info, true, true);
    }
}

// The square of file/rank mirrored across the middle of the board.
inline int MirrorOffset(int o) { return OffsetOf(FileOf(o), 7 - RankOf(o)); }

inline std::string MirrorUci(const std::string& m) {
    std::string out = m;
    if (out.size() >= 4) {
        out[1] = char('1' + '8' - out[1]);
        out[3] = char('1' + '8' - out[3]);
    }
    return out;
}

inline std::set<std::string> MirrorSet(const std::set<std::string>& moves) {
    std::set<std::string> out;
    for (const std::string& m : moves) out.insert(MirrorUci(m));
    return out;
}

// Ranks flipped, colours and side to move swapped, castling rights and the
// en-passant square carried across.
inline std::string MirrorFen(const std::string& fen) {
    std::string fields[6];
    int n = 0;
    size_t at = 0;
    while (at < fen.size() && n < 6) {
        size_t end = fen.find(' ', at);
        if (end == std::string::npos) end = fen.size();
        fields[n++] = fen.substr(at, end - at);
        at = end + 1;
    }
    std::string ranks[8];
    int r = 0;
    for (char c : fields[0]) {
        if (c == '/') {
            ++r;
            continue;
        }
        ranks[r] += std::isupper(static_cast<unsigned char>(c))
                        ? char(std::tolower(static_cast<unsigned char>(c)))
                        : char(std::toupper(static_cast<unsigned char>(c)));
    }
    std::string out;
    for (int i = 7; i >= 0; --i) out += ranks[i] + (i > 0 ? "/" : "");
    out += fields[1] == "w" ? " b " : " w ";
    std::string castle;
    for (char c : std::string("kqKQ"))
        if (fields[2].find(c) != std::string::npos)
            castle += std::isupper(static_cast<unsigned char>(c))
                          ? char(std::tolower(static_cast<unsigned char>(c)))
                          : char(std::toupper(static_cast<unsigned char>(c)));
    out += castle.empty() ? "-" : castle;
    out += ' ';
    if (fields[3] == "-")
        out += "-";
    else
        out += std::string(1, fields[3][0]) + char('1' + '8' - fields[3][1]);
    for (int i = 4; i < n; ++i) out += " " + fields[i];
    return out;
}

// Every field a make/unmake pair or a refused operation must leave alone;
// history entries at or beyond plyCount are free to differ.
inline void ExpectSameState(const ChessBoard& a, const ChessBoard& b, const std::string& where) {
    for (int o = 0; o < 144; ++o) ASSERT_EQ(a.board[o], b.board[o]) << where << " square " << o;
    EXPECT_EQ(a.flags, b.flags) << where;
    EXPECT_EQ(a.whiteMaterial, b.whiteMaterial) << where;
    EXPECT_EQ(a.blackMaterial, b.blackMaterial) << where;
    EXPECT_EQ(a.whiteKingOffset, b.whiteKingOffset) << where;
    EXPECT_EQ(a.blackKingOffset, b.blackKingOffset) << where;
    EXPECT_EQ(a.whiteToMove, b.whiteToMove) << where;
    for (int i = 0; i < PIECE_INDEX_COUNT; ++i)
        EXPECT_EQ(a.pieceCount[i], b.pieceCount[i]) << where << " count " << i;
    EXPECT_EQ(std::memcmp(&a.lastMove, &b.lastMove, sizeof(Move)), 0) << where;
    EXPECT_EQ(a.plyCount, b.plyCount) << where;
    int stored = a.plyCount < MAX_GAME_PLIES ? a.plyCount : MAX_GAME_PLIES;
    if (stored > 0) {
        EXPECT_EQ(std::memcmp(a.gameHistory, b.gameHistory, size_t(stored) * sizeof(Move)), 0)
            << where;
    }
    EXPECT_EQ(a.editedFlag, b.editedFlag) << where;
    EXPECT_EQ(a.lastIrreversiblePly, b.lastIrreversiblePly) << where;
    EXPECT_EQ(a.hashCode, b.hashCode) << where;
    EXPECT_EQ(a.occupied[0], b.occupied[0]) << where;
    EXPECT_EQ(a.occupied[1], b.occupied[1]) << where;
    for (int k = 0; k < 6; ++k) EXPECT_EQ(a.kinds[k], b.kinds[k]) << where << " kind " << k;
    EXPECT_EQ(std::memcmp(a.repetitionTable, b.repetitionTable, sizeof a.repetitionTable), 0)
        << where;
    EXPECT_EQ(a.fenRoot, b.fenRoot) << where;
}

// Attack test from file and rank geometry, independent of the mailbox
// scans: does a piece of the given colour attack (file, rank)?
inline bool ReferenceAttacked(const ChessBoard& b, int file, int rank, bool byWhite) {
    auto at = [&](int f, int r) { return b.GetSquareAt(f, r); };
    auto own = [&](PieceWord w, PieceWord white, PieceWord black) {
        return w == (byWhite ? white : black);
    };
    // Pawns capture forward: a white pawn attacks from one rank below.
    int pawnRank = byWhite ? rank - 1 : rank + 1;
    for (int df = -1; df <= 1; df += 2)
        if (own(at(file + df, pawnRank), W_PAWN, B_PAWN)) return true;
    static const int knight[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                     {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (const auto& k : knight)
        if (own(at(file + k[0], rank + k[1]), W_KNIGHT, B_KNIGHT)) return true;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && own(at(file + df, rank + dr), W_KING, B_KING)) return true;
    for (int df = -1; df <= 1; ++df) {
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            bool diagonal = df && dr;
            for (int f = file + df, r = rank + dr; f >= 0 && f < 8 && r >= 0 && r < 8;
                 f += df, r += dr) {
                PieceWord w = at(f, r);
                if (w == EMPTY_SQUARE) continue;
                if (own(w, W_QUEEN, B_QUEEN)) return true;
                if (diagonal ? own(w, W_BISHOP, B_BISHOP) : own(w, W_ROOK, B_ROOK)) return true;
                break;
            }
        }
    }
    return false;
}

// Starting positions for random games that meet castling, en passant,
// promotions, pins and checks early.
inline const char* const GAME_STARTS[] = {
    START_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/1P4p1/8/3pP3/8/8/1p4P1/4K3 w - d6 0 1",
    "8/8/3k4/2pP4/8/8/8/4K2R w K c6 0 1",
};

// Plays a legal move of the side to move picked by rng; false, with rng not
// drawn from, when there is none.
inline bool PlayRandomMove(ChessBoard& b, std::mt19937& rng) {
    MoveList list;
    const int n = b.GenMoves(list, nullptr);
    if (n == 0) return false;
    UnmoveInfo info;
    b.MakeMoveForSide(list.m[rng() % n], info, true, true);
    return true;
}

// A random edited position: the kings anywhere (side by side included) and
// a handful of random pieces, so that the side not to move is often in check.
inline void RandomEdit(ChessBoard& b, std::mt19937& rng) {
    static const PieceWord PIECES[] = {W_PAWN, W_KNIGHT, W_BISHOP, W_ROOK, W_QUEEN,
                                       B_PAWN, B_KNIGHT, B_BISHOP, B_ROOK, B_QUEEN};
    b.Reset();
    b.ClearAllButKings();
    b.SetSquare(W_KING, OffsetOf(int(rng() % 8), int(rng() % 8)));
    b.SetSquare(B_KING, OffsetOf(int(rng() % 8), int(rng() % 8)));
    const int pieces = 3 + int(rng() % 12);
    for (int i = 0; i < pieces; ++i)
        b.SetSquare(PIECES[rng() % std::size(PIECES)], OffsetOf(int(rng() % 8), int(rng() % 8)));
    ASSERT_TRUE(b.IsConsistent());
}

}  // namespace boardtest
