// Shared pieces of the search tests: a user interface that records what the
// computer player tells it, positions from FEN, and moves by UCI name.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/ucimove.h"
#include "computer/computer.h"
#include "play/silentui.h"
#include "search/transtable.h"

// Lets a test run a real computer player and look afterwards at what it reported. The recording
// user interface appends reported values to vectors in call order, and the player fixture joins it
// to a table and a player whose search state the tests can reach. Free helpers set up positions,
// play moves by name and build the colour-swapped twin of a position or move. The recordings are
// not cleared between searches, so a test that counts entries of a second search must clear those
// vectors first.
class RecordingUI : public SilentUI {
public:
    void ReportChosenMove(const ChessBoard&, Move move) override { chosen.push_back(move); }
    void ShowMessage(const char* text) override { messages.push_back(text); }
    void ReportComputerStats(int, uint32_t visited, uint32_t evaluated, uint32_t generated,
                             int depth, const uint32_t*, const uint32_t*) override {
        stats.push_back({visited, evaluated, generated, depth});
    }
    void DisplayCurrentMove(const ChessBoard&, Move, int depth) override {
        currentMoveLevels.push_back(depth);
    }
    void DisplayBestMoveSoFar(const ChessBoard&, Move, int depth) override {
        bestSoFarLevels.push_back(depth);
    }
    void DisplayBestPath(const ChessBoard&, const BestPath& path) override {
        paths.push_back(path);
    }
    void ReportMateIn(int n) override { mateIn.push_back(n); }
    void TraceSearchMove(int ply, const ChessBoard& board, Move move) override {
        // Grows by one for each top-level move searched in each iteration: four iterations over
        // all n legal moves leave 4n entries.
        if (ply == 0) rootTrace.push_back(move);
        // Runs in the middle of the search, at every traced ply and after the recording above.
        // Tests use it to request a stop or change the player's clock at a chosen move, so a
        // callback must test the ply itself.
        if (onTraceMove) onTraceMove(ply, board, move);
    }
    void TraceSearchScore(int ply, const ChessBoard&, Score score) override {
        scoreTrace.push_back({ply, score});
    }
    void ReportOvertime(int depth, Score previous, Score current) override {
        overtimes.push_back({depth, previous, current});
    }

    struct Stats {
        uint32_t visited, evaluated, generated;
        int depth;
    };
    // Entries with ply 0 come once per iteration, which is how tests count the iterations run.
    struct ScoreAt {
        int ply;
        Score score;
    };
    std::vector<Move> chosen;
    std::vector<std::string> messages;
    std::vector<Stats> stats;
    std::vector<int> currentMoveLevels, bestSoFarLevels, mateIn;
    std::vector<BestPath> paths;
    std::vector<Move> rootTrace;
    std::vector<ScoreAt> scoreTrace;
    struct Overtime {
        int depth;
        Score previous, current;
    };
    std::vector<Overtime> overtimes;
    // Empty unless a test sets it; calling an empty std::function throws, hence the check before
    // the call.
    std::function<void(int, const ChessBoard&, Move)> onTraceMove;
};

// A board set up from FEN; the test fails if the text is refused.
inline std::unique_ptr<ChessBoard> BoardFromFen(const char* fen) {
    auto board = std::make_unique<ChessBoard>();
    FenResult result = board->SetupFromFen(fen);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a refusal the caller still gets a board and the test runs on.
    EXPECT_TRUE(result.ok) << fen << ": " << result.message;
    return board;
}

// The legal move of the side to move with the given UCI name.
inline Move UciMove(ChessBoard& board, const char* text) {
    Move move;
    // The text is read against the current position, so the board must already stand where the
    // move is to be played. A failure is recorded, and the move is returned all the same.
    EXPECT_EQ(ParseUciMove(board, text, move), UciMoveStatus::OK) << text;
    return move;
}

inline std::string UciName(Move move, bool white) {
    char text[UCI_MOVE_SIZE];
    WriteUciMove(move, white, text);
    // The buffer is converted to a string here, before it goes out of scope.
    return text;
}

// Moves must be given in game order, since each is looked up in the position left by the one
// before. The undo information is dropped, so the caller cannot take the move back.
inline void PlayMove(ChessBoard& board, const char* text) {
    Move move = UciMove(board, text);
    UnmoveInfo info;
    board.MakeMoveForSide(move, info, true, true);
}

// The inputs of a move picker, all empty until a test sets them.
struct PickerInputs {
    int ply = 0;
    bool follow = false;
    Move tableMove;
    BestPath followed;
    BestPath lines[MAX_PATH_MOVES];
    std::vector<Score> whiteHistory = std::vector<Score>(HISTORY_SIZE);
    std::vector<Score> blackHistory = std::vector<Score>(HISTORY_SIZE);
    MovePicker Picker() const {
        return MovePicker(ply, follow, tableMove, followed, lines, whiteHistory.data(),
                          blackHistory.data());
    }
};

// A computer player, its searcher, the table they search in and the user
// interface they report to.
struct PlayerFixture {
    PlayerFixture() {
        auto own = std::make_unique<Searcher>(ui, table);
        searcher = own.get();
        computer = std::make_unique<ComputerChessPlayer>(ui, std::move(own));
    }
    TranspositionTable table;
    RecordingUI ui;
    Searcher* searcher = nullptr;  // the computer's own
    std::unique_ptr<ComputerChessPlayer> computer;
};

// The colour-mirrored position: ranks reversed, colours and side to move
// swapped, castling rights and the en passant square mirrored.
inline std::string MirrorFen(const std::string& fen) {
    std::vector<std::string> fields;
    size_t start = 0;
    // With <= even an empty text yields one empty field, so fields[0] below exists. After the last
    // field, start is one past the size and the loop ends.
    while (start <= fen.size()) {
        size_t end = fen.find(' ', start);
        if (end == std::string::npos) end = fen.size();
        fields.push_back(fen.substr(start, end - start));
        start = end + 1;
    }
    auto swapCase = [](std::string s) {
        // Digits, the counts of empty squares, pass through unchanged.
        for (char& c : s) c = char(std::isupper(c) ? std::tolower(c) : std::toupper(c));
        return s;
    };
    std::vector<std::string> ranks;
    start = 0;
    const std::string& placement = fields[0];
    while (true) {
        size_t end = placement.find('/', start);
        // For the last rank end is npos, and substr cuts the huge count down to the rest of the
        // text. The break has to come after this push or that rank would be lost.
        ranks.push_back(swapCase(placement.substr(start, end - start)));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::string out;
    // The test comes before the decrement, so the unsigned index runs from the last rank to 0
    // without wrapping. For example 8/P7 becomes p7/8, with no slash after the final rank.
    for (size_t i = ranks.size(); i-- > 0;) out += ranks[i] + (i ? "/" : "");
    // A missing side field counts as Black to move and gives w.
    out += fields.size() > 1 && fields[1] == "w" ? " b" : " w";
    std::string castling = fields.size() > 2 ? fields[2] : "-";
    if (castling != "-") {
        std::string mirrored;
        // Walking the letters in this order keeps the result in the usual KQkq order: Kq becomes
        // Qk, not kQ.
        for (char c : std::string("KQkq"))
            if (castling.find(char(std::isupper(c) ? std::tolower(c) : std::toupper(c))) !=
                std::string::npos)
                mirrored += c;
        castling = mirrored;
    }
    out += " " + castling;
    std::string ep = fields.size() > 3 ? fields[3] : "-";
    // The file stays and the rank is reflected: for e3, '8' - '3' is 5 and '1' + 5 gives e6.
    if (ep != "-") ep[1] = char('1' + ('8' - ep[1]));
    out += " " + ep;
    // The move counters do not depend on colour and are copied as they stand.
    for (size_t i = 4; i < fields.size(); ++i) out += " " + fields[i];
    return out;
}

// A move's mirror image: the same files, ranks reversed, the same code.
inline Move MirrorMove(Move m) {
    auto flip = [](int o) { return OffsetOf(FileOf(o), 7 - RankOf(o)); };
    Move r = m;
    // The check mark shares this byte with the square, so it is put back after the square is
    // flipped. The score comes along from the copy with its sign unchanged.
    r.source = uint8_t(flip(m.From()) | (m.source & MOVE_CHECK_BIT));
    // In a special move dest holds a code instead of a square, and flipping it would turn it into
    // something else.
    if (!m.IsSpecial()) r.dest = uint8_t(flip(m.dest));
    return r;
}

// The score takes no part in the match, so the entry found may carry another score than the move
// asked for. The pointer leads into the list itself and is null when the move is absent; it must
// not be used after the list is gone or refilled.
inline const Move* FindMove(const MoveList& list, Move move) {
    for (int i = 0; i < list.count; ++i)
        if (list.m[i].SameMove(move)) return &list.m[i];
    return nullptr;
}
