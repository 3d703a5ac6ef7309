/*
 * Builds boards from FEN text, colour-flips such text and evaluates a board for whichever side is
 * to move. FlipFen works on the text alone, so a test can load a position and its mirror through
 * BoardFromFen and compare their scores.
 */
#include "evalfixture.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "eval/evaluate.h"

std::unique_ptr<ChessBoard> BoardFromFen(const std::string& fen) {
    auto board = std::make_unique<ChessBoard>();
    // A rejected FEN is recorded as a test failure, but the board is still returned and the test
    // runs on.
    FenResult result = board->SetupFromFen(fen.c_str());
    EXPECT_TRUE(result.ok) << fen << ": " << result.message;
    return board;
}

int Sq(const char* name) { return OffsetOf(name[0] - 'a', name[1] - '1'); }

int MirrorSquare(int offset) { return OffsetOf(FileOf(offset), 7 - RankOf(offset)); }

namespace {

char SwapCase(char c) {
    if (std::isupper(static_cast<unsigned char>(c))) return char(std::tolower(c));
    if (std::islower(static_cast<unsigned char>(c))) return char(std::toupper(c));
    return c;
}

}  // namespace

std::string FlipFen(const std::string& fen) {
    std::istringstream in(fen);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    // Text that cannot be flipped gives an empty string.
    if (fields.size() != 4 && fields.size() != 6) return "";

    std::vector<std::string> ranks;
    std::string rank;
    for (char c : fields[0]) {
        if (c == '/') {
            ranks.push_back(rank);
            rank.clear();
        } else {
            rank += SwapCase(c);
        }
    }
    // No slash follows the last rank, so the loop has not stored it yet.
    ranks.push_back(rank);
    if (ranks.size() != 8) return "";
    std::string out;
    for (int i = 7; i >= 0; --i) out += ranks[i] + (i > 0 ? "/" : "");

    if (fields[1] != "w" && fields[1] != "b") return "";
    out += fields[1] == "w" ? " b " : " w ";

    // Rights are written in the order K Q k q.
    std::string rights;
    // Walking the output order keeps the rights sorted: "Kq" becomes "Qk".
    for (char c : std::string("KQkq"))
        if (fields[2].find(SwapCase(c)) != std::string::npos) rights += c;
    out += rights.empty() ? "-" : rights;

    std::string ep = fields[3];
    // Mirrors the rank digit, so e6 becomes e3; a lone dash is left as it is.
    if (ep.size() == 2) ep[1] = char('1' + ('8' - ep[1]));
    out += " " + ep;
    if (fields.size() == 6) out += " " + fields[4] + " " + fields[5];
    return out;
}

std::string FenOf(const ChessBoard& board) {
    char text[128];
    board.WriteFen(text, sizeof text);
    return text;
}

Score EvaluateSideToMove(ChessBoard& board, int ply, Score alpha, Score beta) {
    EvalCounter counter;
    return board.WhiteToMove() ? EvaluateWhiteToMove(counter, board, ply, alpha, beta)
                               : EvaluateBlackToMove(counter, board, ply, alpha, beta);
}
