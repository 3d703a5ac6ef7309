// King safety: castling room, corner and shelter, and the opposition; each
// case checks White's term and, in the flipped position, Black's.
#include "eval/kingsafety.h"

#include <gtest/gtest.h>

#include "evalfixture.h"

using namespace classic;

namespace {

struct SafetyCase {
    const char* what;
    const char* fen;
    int white;  // White's term
    int black;  // Black's term (each from its own side's point of view)
};

template <size_t N>
void ExpectKingSafety(const SafetyCase (&cases)[N]) {
    for (const SafetyCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " | " + c.fen);
        auto board = BoardFromFen(c.fen);
        EXPECT_EQ(EvalKingSafety<true>(*board), c.white) << "White";
        EXPECT_EQ(EvalKingSafety<false>(*board), c.black) << "Black";
        auto flipped = BoardFromFen(FlipFen(c.fen));
        EXPECT_EQ(EvalKingSafety<false>(*flipped), c.white) << "flipped, Black";
        EXPECT_EQ(EvalKingSafety<true>(*flipped), c.black) << "flipped, White";
    }
}

}  // namespace

TEST(EvalKingSafety, UnmovedKingCountsItsCastlingRoom) {
    // Both rooks at home with the squares between occupied.
    constexpr int HOME = CASTLE_BOTH;
    const SafetyCase cases[] = {
        {"initial position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", HOME,
         HOME},
        {"f1 and g1 empty, both rooks unmoved",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w KQkq - 0 1", 2 * CASTLE_SHORT_ROOM + HOME,
         HOME},
        {"f1 and g1 empty, a1 rook moved", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w Kkq - 0 1",
         2 * CASTLE_SHORT_ROOM + CASTLE_SHORT_ONLY, HOME},
        {"only the a1 rook unmoved, b1 to d1 empty", "r3k2r/8/8/8/8/8/8/R3K2R w Q - 0 1",
         CASTLE_LONG_ONLY + 3 * CASTLE_LONG_ROOM, 0},
        {"both sides open", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
         2 * CASTLE_SHORT_ROOM + CASTLE_BOTH + 3 * CASTLE_LONG_ROOM,
         2 * CASTLE_SHORT_ROOM + CASTLE_BOTH + 3 * CASTLE_LONG_ROOM},
        {"only the a1 rook unmoved, b1 to d1 occupied",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w Qkq - 0 1", CASTLE_LONG_ONLY, HOME},
    };
    ExpectKingSafety(cases);
}

TEST(EvalKingSafety, CastledKingCornerAndShelter) {
    // A full shelter: pawns just ahead on all three files.
    constexpr int FULL = 2 * SHELTER_SIDE_PAWN + SHELTER_FRONT_PAWN;
    constexpr int SIDE = SHELTER_SIDE_PAWN, FRONT = SHELTER_FRONT_PAWN;
    constexpr int HEAVY = SHELTER_HEAVY_ON_FILE;
    constexpr int OPEN_ALL = SHELTER_OPEN_LEFT + SHELTER_OPEN_FRONT + SHELTER_OPEN_RIGHT;
    // Black keeps a queen and a knight: it has attacking material.
    const SafetyCase cases[] = {
        {"castled short, full shelter", "3qk1n1/8/8/8/8/8/5PPP/5RK1 w - - 0 1", FULL, 0},
        {"with a knight on f3", "3qk1n1/8/8/8/8/5N2/5PPP/5RK1 w - - 0 1", FULL + CORNER_KNIGHT, 0},
        {"no g-pawn in front", "3qk1n1/8/8/8/8/8/5P1P/5RK1 w - - 0 1",
         SIDE + SHELTER_OPEN_FRONT + SIDE, 0},
        {"the g-pawn on g3", "3qk1n1/8/8/8/8/6P1/5P1P/5RK1 w - - 0 1",
         SIDE + SIDE + SHELTER_SECOND_FRONT, 0},
        {"the g-pawn on g4", "3qk1n1/8/8/8/6P1/8/5P1P/5RK1 w - - 0 1", SIDE + SIDE, 0},
        // The walk up the f-file starts on f1 and stops on the own rook.
        {"no f-pawn, rook on f1", "3qk1n1/8/8/8/8/8/6PP/5RK1 w - - 0 1",
         SHELTER_OPEN_LEFT + FRONT + SIDE, 0},
        {"no f-pawn, Black rook on the open f-file", "3qkrn1/8/8/8/8/8/6PP/6K1 w - - 0 1",
         SHELTER_OPEN_LEFT + HEAVY + FRONT + SIDE, 0},
        {"queen and rook on the open f-file", "4krn1/5q2/8/8/8/8/6PP/6K1 w - - 0 1",
         SHELTER_OPEN_LEFT + 2 * HEAVY + FRONT + SIDE, 0},
        // g1 with rooks on h1 and h2 shut in; the h-file has no pawn in
        // front, and its walk stops on the own rook at once.
        {"rooks on h1 and h2 shut in", "3qk1n1/8/8/8/8/8/5PPR/6KR w - - 0 1",
         2 * CORNER_ROOK + SIDE + FRONT + SHELTER_OPEN_RIGHT, 0},
        // b1 with rooks on a1 and a2; no pawns at all (the a-file walk stops
        // on the own rook).
        {"queen side corner with two rooks", "3qk1n1/8/8/8/8/8/R7/RK6 w - - 0 1",
         2 * CORNER_ROOK + OPEN_ALL, 0},
        {"castled long", "3qk1n1/8/8/8/8/8/1PPP4/2K5 w - - 0 1", FULL, 0},
        {"moved king on d1 gets nothing", "3qk1n1/8/8/8/8/8/2PPP3/3K4 w - - 0 1", 0, 0},
        {"moved king on e1 gets nothing", "3qk1n1/8/8/8/8/8/3PPP2/4K3 w - - 0 1", 0, 0},
        // On the h-file the missing file to the right is charged; on the
        // a-file the missing file to the left is not.
        {"king on h1 behind g2 and h2", "3qk1n1/8/8/8/8/8/6PP/7K w - - 0 1",
         SIDE + FRONT + SHELTER_OPEN_RIGHT, 0},
        {"king on a1 behind a2 and b2", "3qk1n1/8/8/8/8/8/PP6/K7 w - - 0 1", FRONT + SIDE, 0},
        // Pawns two ranks ahead.
        {"pawns two ranks ahead", "3qk1n1/8/8/8/8/5PPP/8/6K1 w - - 0 1",
         2 * SHELTER_SECOND_SIDE + SHELTER_SECOND_FRONT, 0},
        // Above the fourth rank the open files are not charged.
        {"king on the fifth rank", "3qk1n1/8/8/6K1/8/8/8/8 w - - 0 1", 0, 0},
        {"king on the fourth rank", "3qk1n1/8/8/8/6K1/8/8/8 w - - 0 1", OPEN_ALL, 0},
    };
    ExpectKingSafety(cases);
}

TEST(EvalKingSafety, OppositionOfTheSideToMove) {
    const SafetyCase cases[] = {
        {"one square between on a file, White to move", "8/p7/4k3/8/4K3/8/P7/8 w - - 0 1",
         OPPOSITION, 0},
        {"one square between on a file, Black to move", "8/p7/4k3/8/4K3/8/P7/8 b - - 0 1", 0,
         OPPOSITION},
        {"one square between on a rank", "8/p7/8/8/2k1K3/8/P7/8 w - - 0 1", OPPOSITION, 0},
        {"two squares between", "8/p3k3/8/8/4K3/8/P7/8 w - - 0 1", 0, 0},
        {"diagonal", "8/p7/5k2/8/3K4/8/P7/8 w - - 0 1", 0, 0},
        // With attacking material against it the king is judged by its
        // shelter instead: no pawns, and the queen on d8 is on the d-file.
        {"attacking material turns it off", "2nq4/8/4k3/8/4K3/8/8/8 w - - 0 1",
         SHELTER_OPEN_LEFT + SHELTER_HEAVY_ON_FILE + SHELTER_OPEN_FRONT + SHELTER_OPEN_RIGHT, 0},
    };
    ExpectKingSafety(cases);
}
