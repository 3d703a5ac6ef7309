/*
 * Plays short games through MoveUndoPath and checks what undo and redo do to the board and what
 * they print. PlayRecorded makes each move and hands the board to the path; Printed then runs one
 * undo or redo and captures its message. The resulting board is compared with one built by After,
 * which replays moves without touching a path. Successful steps move two plies at a time and print
 * nothing, while refused ones print a line starting with "!!!" and report false.
 */
#include "ui/undopath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/ucimove.h"

namespace {

// Makes a UCI move without recording it. A failed ASSERT leaves only this helper, so the test
// itself goes on with the move unplayed.
void Play(ChessBoard& board, const char* uci) {
    Move move;
    ASSERT_EQ(ParseUciMove(board, uci, move), UciMoveStatus::OK) << uci;
    UnmoveInfo info;
    board.MakeMoveForSide(move, info, true, true);
}

// Plays a move the way the console does: the path records the history that
// ends with the move, then the move is made.
void PlayRecorded(MoveUndoPath& path, ChessBoard& board, const char* uci) {
    Move move;
    ASSERT_EQ(ParseUciMove(board, uci, move), UciMoveStatus::OK) << uci;
    UnmoveInfo info;
    board.MakeMoveForSide(move, info, true, true);
    // RecordHistory comes after the move because it reads the board, whose history must already
    // end with that move.
    path.RecordHistory(board);
}

// Builds the expected board from the starting position, so a comparison does not depend on the
// undo code being tested.
ChessBoard After(std::initializer_list<const char*> moves) {
    ChessBoard board;
    for (const char* m : moves) Play(board, m);
    return board;
}

// Compares more than the squares: a wrong hash, ply counter, last move or repetition table would
// not show in the position but would upset later play. The square loop stops at the first
// difference, while the other checks all report.
void ExpectSameGame(const ChessBoard& a, const ChessBoard& b) {
    for (int o = 0; o < 144; ++o) ASSERT_EQ(a.board[o], b.board[o]) << "square " << o;
    EXPECT_EQ(a.whiteToMove, b.whiteToMove);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.hashCode, b.hashCode);
    EXPECT_EQ(a.plyCount, b.plyCount);
    EXPECT_EQ(a.lastIrreversiblePly, b.lastIrreversiblePly);
    EXPECT_TRUE(a.lastMove.SameMove(b.lastMove));
    EXPECT_EQ(memcmp(a.repetitionTable, b.repetitionTable, sizeof a.repetitionTable), 0);
}

// Runs an undo or redo and returns what it printed.
std::string Printed(bool (MoveUndoPath::*step)(ChessBoard&, FILE*), MoveUndoPath& path,
                    ChessBoard& board, bool* done) {
    char* text = nullptr;
    size_t size = 0;
    // open_memstream allocates the buffer itself. Text and size are final only after fclose, so
    // the string is built after closing, and the buffer must be released with free.
    FILE* out = open_memstream(&text, &size);
    *done = (path.*step)(board, out);
    fclose(out);
    std::string printed(text, size);
    free(text);
    return printed;
}

// Six plies, three by each side, so two undos leave exactly the first two plies.
const char* const GAME[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"};

// The history goes from 6 plies to 4, then 2, and back through 4 to 6. The third redo has nothing
// left to replay and must leave the board as it was.
TEST(MoveUndoPath, UndoTwiceAndRedoTwiceRestoresThePosition) {
    MoveUndoPath path;
    ChessBoard board;
    for (const char* m : GAME) PlayRecorded(path, board, m);
    ChessBoard full(board);
    bool done = false;
    EXPECT_EQ(Printed(&MoveUndoPath::Undo, path, board, &done), "");
    EXPECT_TRUE(done);
    ExpectSameGame(board, After({"e2e4", "e7e5", "g1f3", "b8c6"}));
    EXPECT_EQ(Printed(&MoveUndoPath::Undo, path, board, &done), "");
    ExpectSameGame(board, After({"e2e4", "e7e5"}));
    EXPECT_EQ(Printed(&MoveUndoPath::Redo, path, board, &done), "");
    EXPECT_EQ(Printed(&MoveUndoPath::Redo, path, board, &done), "");
    EXPECT_TRUE(done);
    ExpectSameGame(board, full);
    EXPECT_EQ(Printed(&MoveUndoPath::Redo, path, board, &done), "!!! At end of redo list!\n");
    EXPECT_FALSE(done);
    ExpectSameGame(board, full);
}

// Undo needs two plies, so it is refused with none and again after the single move e2e4. With e7e5
// added there would be enough, and then the edit is what blocks both directions.
TEST(MoveUndoPath, RefusesEarlyAndEditedBoards) {
    MoveUndoPath path;
    ChessBoard board;
    bool done = true;
    EXPECT_EQ(Printed(&MoveUndoPath::Undo, path, board, &done),
              "!!! Cannot undo this early in the game!\n");
    EXPECT_FALSE(done);
    PlayRecorded(path, board, "e2e4");
    EXPECT_EQ(Printed(&MoveUndoPath::Undo, path, board, &done),
              "!!! Cannot undo this early in the game!\n");
    EXPECT_EQ(Printed(&MoveUndoPath::Redo, path, board, &done), "!!! At end of redo list!\n");

    PlayRecorded(path, board, "e7e5");
    board.SetSquareAt(W_QUEEN, 3, 3);
    // Taken after the edit, so the last check proves that the refusals left the added queen in
    // place.
    ChessBoard edited(board);
    EXPECT_EQ(Printed(&MoveUndoPath::Undo, path, board, &done),
              "!!! Cannot undo move because board has been edited!\n");
    EXPECT_EQ(Printed(&MoveUndoPath::Redo, path, board, &done),
              "!!! Cannot redo move because board has been edited!\n");
    EXPECT_FALSE(done);
    ExpectSameGame(board, edited);
}

// Two undos cut 6 plies to 2, and d2d4 becomes the third. Size 3 shows that recording it dropped
// the four undone plies instead of keeping them behind the new move.
TEST(MoveUndoPath, NewMoveAfterUndoEndsTheRedoList) {
    MoveUndoPath path;
    ChessBoard board;
    for (const char* m : GAME) PlayRecorded(path, board, m);
    bool done = false;
    Printed(&MoveUndoPath::Undo, path, board, &done);
    Printed(&MoveUndoPath::Undo, path, board, &done);
    PlayRecorded(path, board, "d2d4");
    EXPECT_EQ(path.Size(), 3);
    EXPECT_EQ(Printed(&MoveUndoPath::Redo, path, board, &done), "!!! At end of redo list!\n");
    ExpectSameGame(board, After({"e2e4", "e7e5", "d2d4"}));
}

// The undo leaves two plies waiting for redo. After the board is reset and the path cleared,
// neither direction may find anything of the old game.
TEST(MoveUndoPath, ClearForgetsTheRecordedGame) {
    MoveUndoPath path;
    ChessBoard board;
    for (const char* m : GAME) PlayRecorded(path, board, m);
    bool done = false;
    Printed(&MoveUndoPath::Undo, path, board, &done);
    board.Reset();
    path.Clear();
    EXPECT_EQ(Printed(&MoveUndoPath::Redo, path, board, &done), "!!! At end of redo list!\n");
    EXPECT_EQ(Printed(&MoveUndoPath::Undo, path, board, &done),
              "!!! Cannot undo this early in the game!\n");
    ExpectSameGame(board, ChessBoard());
}

TEST(MoveUndoPath, RefusedEditInTheHistoryIsReplayedAsAnEdit) {
    // "edit Pe8" is refused by the board but recorded; replaying it must not
    // be taken for a move (which would hand the turn to the other side).
    MoveUndoPath path;
    ChessBoard board;
    PlayRecorded(path, board, "e2e4");
    PlayRecorded(path, board, "e7e5");
    board.SetSquareAt(W_PAWN, 4, 7);
    // SetSquareAt leaves no edited flag here, so the record is added to the history by hand. The
    // ASSERT below confirms that the board refused the pawn on the king's square.
    board.RecordMove(MakeMove(OffsetOf(4, 7), EDIT_RECORD + 1));
    ASSERT_FALSE(board.editedFlag);
    PlayRecorded(path, board, "g1f3");
    PlayRecorded(path, board, "b8c6");
    bool done = false;
    Printed(&MoveUndoPath::Undo, path, board, &done);
    ASSERT_TRUE(done);
    EXPECT_TRUE(board.IsConsistent());
    // The history held five records: two moves, the edit and two knight moves. Undo removes the
    // last two, leaving three, with the edit counted as a ply but not changing the side to move.
    EXPECT_EQ(board.GetPlyCount(), 3);
    EXPECT_TRUE(board.WhiteToMove());
    EXPECT_EQ(board.board[OffsetOf(4, 7)], B_KING);
}

// The four knight moves return to the starting position, so the game can be extended to any length
// with legal moves.
TEST(MoveUndoPath, HistoryLongerThanThePathIsCutAtItsCapacity) {
    MoveUndoPath path;
    ChessBoard board;
    const char* shuffle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < UNDO_CAPACITY + 76; ++i) PlayRecorded(path, board, shuffle[i % 4]);
    EXPECT_EQ(path.Size(), UNDO_CAPACITY);
    bool done = false;
    EXPECT_EQ(Printed(&MoveUndoPath::Redo, path, board, &done), "!!! At end of redo list!\n");
    Printed(&MoveUndoPath::Undo, path, board, &done);
    EXPECT_TRUE(done);
    // Undo counts from the path's cut history, not from the board's longer one: the result is
    // UNDO_CAPACITY - 2 plies, not UNDO_CAPACITY + 74. Redo then returns to UNDO_CAPACITY, and the
    // last 76 plies are not restored.
    EXPECT_EQ(board.GetPlyCount(), UNDO_CAPACITY - 2);
    EXPECT_TRUE(board.IsConsistent());
    Printed(&MoveUndoPath::Redo, path, board, &done);
    EXPECT_TRUE(done);
    EXPECT_EQ(board.GetPlyCount(), UNDO_CAPACITY);
    EXPECT_TRUE(board.WhiteToMove());
}

}  // namespace
