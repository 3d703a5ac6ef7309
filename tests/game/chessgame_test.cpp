/*
 * Plays whole games between scripted players and compares the exact order of what the game told
 * the interface and the players. Both players write into the event list of the recording
 * interface, so one list shows how drawing, asking, displaying and ending interleave. Later tests
 * also read back the auto-saved or saved file, and the last one feeds typed text to human players
 * instead of scripts.
 */
#include "game/chessgame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/gamefile.h"
#include "board/safefile.h"
#include "board/ucimove.h"
#include "play/silentui.h"
#include "tests/board/board_testutil.h"
#include "tests/ui/console.h"
#include "tests/ui/tempdir.h"
#include "ui/gameload.h"
#include "ui/human.h"

namespace {

// Everything the game tells the interface, in order, as short words.
class RecordingUI : public SilentUI {
public:
    // Returning null leaves a game that was built without players with none, which the
    // missing-player test relies on. Side 1 is White and side 2 is Black, here and in the resign
    // events.
    ChessPlayer* CreatePlayer(int side) override {
        events.push_back("create " + std::to_string(side));
        return nullptr;
    }
    void ReportEndOfGame(int result) override { events.push_back("end " + std::to_string(result)); }
    void ReportResignation(int side, int reason) override {
        events.push_back("resign " + std::to_string(side) + " " + std::to_string(reason));
    }
    void DisplayMove(ChessBoard& board, Move move, int thinkTime) override {
        char uci[UCI_MOVE_SIZE];
        WriteUciMove(move, board.WhiteToMove(), uci);
        events.push_back(std::string("display ") + uci + " " + std::to_string(thinkTime));
    }
    void DrawBoard(const ChessBoard&) override { events.push_back("draw"); }
    void ReportWarning(const char* text) override { events.push_back(std::string("warn ") + text); }

    std::vector<std::string> events;
};

// A player that plays a fixed list of answers: UCI moves, "edit" for an
// edit record (a white queen on a3, or "empty edit" emptying a3), "new" for a replaced game, "give
// up" to resign.
class ScriptedPlayer : public ChessPlayer {
public:
    // The log is kept by reference, so the event list handed in must outlive the player.
    ScriptedPlayer(ChessUI& ui, std::vector<std::string> moves, std::vector<std::string>& played,
                   const char* playerName)
        : ChessPlayer(ui), script(std::move(moves)), log(played), name(playerName) {}
    // Returning false is how a player resigns. A script that has run out does the same as "give
    // up", so an empty script resigns as soon as its side is asked. The fixed think time of 42
    // reappears in the display events.
    bool GetMove(ChessBoard& board, Move& move, int& thinkTime) override {
        log.push_back(name + " asked");
        if (next >= script.size() || script[next] == "give up") return false;
        const std::string& answer = script[next++];
        thinkTime = 42;
        if (answer == "edit" || answer == "empty edit") {
            PieceWord piece = answer == "edit" ? W_QUEEN : EMPTY_SQUARE;
            // An edit record has the edited square as its origin and EDIT_RECORD plus the piece
            // code as its target. The player changes the board and records the edit itself, which
            // is why the tests count one ply for it although the game makes no move.
            move = MakeMove(OffsetOf(0, 2), EDIT_RECORD + PieceCodeFromWord(piece));
            board.SetSquareAt(piece, 0, 2);
            board.RecordMove(move);
        } else if (answer == "new") {
            // A move from 0 to 0 stands for the replaced game. Board and history stay untouched,
            // so it adds no ply.
            move = MakeMove(0, 0);
        } else {
            // An EXPECT is used because gtest's ASSERT macros return without a value, which does
            // not compile in a function returning bool.
            EXPECT_EQ(ParseUciMove(board, answer.c_str(), move), UciMoveStatus::OK) << answer;
            move.score = 0;
        }
        return true;
    }
    void InformResignation() override { log.push_back(name + " told of resignation"); }
    void InformGameOver(const ChessBoard&) override { log.push_back(name + " told game over"); }
    int QueryResignReason() override { return 7; }

    std::vector<std::string> script;
    std::vector<std::string>& log;
    std::string name;
    size_t next = 0;
};

// Members are initialised in declaration order, so the interface and the board must stay above the
// players and the game, which are built from them.
struct Game {
    Game(std::vector<std::string> white, std::vector<std::string> black)
        : whitePlayer(new ScriptedPlayer(ui, std::move(white), ui.events, "white")),
          blackPlayer(new ScriptedPlayer(ui, std::move(black), ui.events, "black")),
          game(board, ui, whitePlayer, blackPlayer) {}
    RecordingUI ui;
    ChessBoard board;
    ScriptedPlayer* whitePlayer;
    ScriptedPlayer* blackPlayer;
    ChessGame game;
};

using Events = std::vector<std::string>;

// The mating move is still displayed and drawn before the end is reported. White, who would be
// next to move, is told, and the result 2 names Black as the winner.
TEST(ChessGame, MateEndsWithTheWinnerAndToldToTheMatedSide) {
    Game g({"f2f3", "g2g4"}, {"e7e5", "d8h4"});
    g.game.Play();
    EXPECT_EQ(g.ui.events,
              (Events{"draw", "white asked", "display f2f3 42", "draw", "black asked",
                      "display e7e5 42", "draw", "white asked", "display g2g4 42", "draw",
                      "black asked", "display d8h4 42", "draw", "white told game over", "end 2"}));
    EXPECT_EQ(g.board.GetPlyCount(), 4);
}

TEST(ChessGame, GivingUpTellsTheOpponentAndReportsTheSide) {
    Game g({"e2e4"}, {"give up"});
    g.game.Play();
    EXPECT_EQ(g.ui.events, (Events{"draw", "white asked", "display e2e4 42", "draw", "black asked",
                                   "white told of resignation", "resign 2 7"}));
}

// Neither answer produces a display event, and Black is not asked in between. Only the final "give
// up" ends the game.
TEST(ChessGame, PseudoMovesAreNotMadeAndTheSameSideIsAskedAgain) {
    Game g({"edit", "new", "give up"}, {});
    g.game.Play();
    EXPECT_EQ(g.ui.events, (Events{"draw", "white asked", "draw", "white asked", "draw",
                                   "white asked", "black told of resignation", "resign 1 7"}));
    EXPECT_EQ(g.board.GetPlyCount(), 1);  // only the edit record
}

TEST(ChessGame, DrawIsFoundOnlyAfterARealMove) {
    // Kings alone: drawn from the start, but the game goes on until a move
    // has been made, and an edit in between does not count as one.
    Game g({"empty edit", "e1e2"}, {});
    g.board.ClearAllButKings();
    // Makes sure the position is already drawn before play. The empty edit clears a square that is
    // empty anyway, so it stays drawn, and a draw check after the edit would lose the second
    // "white asked".
    ASSERT_TRUE(g.board.IsDefiniteDraw(boardtest::Scratch()));
    g.game.Play();
    EXPECT_EQ(g.ui.events, (Events{"draw", "white asked", "draw", "white asked", "display e1e2 42",
                                   "draw", "black told game over", "end 0"}));
}

TEST(ChessGame, StalemateIsADrawToldToTheStalematedSide) {
    Game g({}, {"b5b6"});
    // After the queen goes from b5 to b6 the king on a8 is not in check, but a7, b7 and b8 are all
    // covered. Black moves first, so White's empty script is never asked.
    ASSERT_TRUE(g.board.SetupFromFen("K7/8/8/1q6/8/8/8/7k b - - 0 1").ok);
    g.game.Play();
    EXPECT_EQ(g.ui.events, (Events{"draw", "black asked", "display b5b6 42", "draw",
                                   "white told game over", "end 0"}));
}

TEST(ChessGame, MissingPlayerIsReportedAndNobodyIsAsked) {
    RecordingUI ui;
    ChessBoard board;
    ChessGame game(board, ui);
    EXPECT_EQ(ui.events, (Events{"create 1", "create 2"}));
    testing::internal::CaptureStdout();
    game.Play();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "told through the interface only";
    EXPECT_EQ(ui.events, (Events{"create 1", "create 2", "warn Chess player(s) not initialized!"}));
}

TEST(ChessGame, AutoSaveHoldsTheHistoryBeforeEveryMove) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::string path = dir.File("auto.gam");
    Game g({"e2e4", "give up"}, {"e7e5"});
    EXPECT_TRUE(g.game.SetAutoSave(path.c_str()));
    EXPECT_STREQ(g.game.AutoSaveName(), path.c_str());
    g.game.Play();
    Move records[8];
    int count = 0;
    ASSERT_TRUE(ReadGameFileRecords(path.c_str(), records, 8, &count));
    // White's e2e4 and Black's e7e5 are both in the file because it was saved again before White
    // was asked the second time. Files and ranks count from 0, so the second record runs from (4,
    // 6) to (4, 4), which is e7 to e5.
    ASSERT_EQ(count, 2);
    EXPECT_TRUE(records[1].SameMove(MakeMove(OffsetOf(4, 6), OffsetOf(4, 4))));
    // A null name switches auto-saving off, and the name then reads back as null.
    EXPECT_TRUE(g.game.SetAutoSave(nullptr));
    EXPECT_EQ(g.game.AutoSaveName(), nullptr);
}

TEST(ChessGame, FailingAutoSaveWarnsOnceKeepsTheLastSavedGameAndPlaysOn) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::string path = dir.File("auto.gam");
    Game g({"e2e4", "g1f3", "give up"}, {"e7e5", "b8c6"});
    ASSERT_TRUE(g.game.SetAutoSave(path.c_str()));
    // Room for the empty game and the one record after e2e4, then the disk is full.
    SetFileWriteLimit(4);
    testing::internal::CaptureStderr();
    g.game.Play();
    std::string err = testing::internal::GetCapturedStderr();
    // The limit is set outside the game object, so it is lifted before an ASSERT can leave the
    // test and carry it into later ones.
    SetFileWriteLimit(-1);
    // Comparing the whole text proves there was a single warning, although more moves followed the
    // failed save.
    EXPECT_EQ(err, "*** Warning:  Cannot auto-save the game to file '" + path +
                       "' (No space left on device); the file keeps the game as last saved.\n");
    EXPECT_EQ(g.board.GetPlyCount(), 4);  // every move was still played
    Move records[8];
    int count = 0;
    ASSERT_TRUE(ReadGameFileRecords(path.c_str(), records, 8, &count));
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(records[0].SameMove(MakeMove(OffsetOf(4, 1), OffsetOf(4, 3))));
}

TEST(ChessGame, FortyThousandEditsAndAMoveKeepTheCountAndTheStoredGame) {
    // Far more records than a 16-bit count holds; only the first
    // MAX_GAME_PLIES are stored, the rest are counted.
    const int edits = 40000;
    // Nothing is left for Black after g1f3, so play stops with 40001 records. In a signed 16-bit
    // count that would wrap to -25535.
    std::string input;
    for (int i = 0; i < edits; ++i) input += "edit Ne4\n";
    input += "g1f3\n";
    Console console(input);
    ChessBoard board;
    ChessGame game(board, *console.ui, new HumanChessPlayer(*console.ui),
                   new HumanChessPlayer(*console.ui));
    game.Play();
    EXPECT_EQ(board.GetPlyCount(), edits + 1);
    EXPECT_TRUE(board.IsConsistent());
    // The knight on f3 shows that the last move took effect on the board even though its record is
    // beyond those stored.
    EXPECT_EQ(board.GetSquareAt(5, 2), W_KNIGHT);
    EXPECT_EQ(board.GetSquareAt(4, 3), W_KNIGHT);

    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::string path = dir.File("long.gam");
    ASSERT_TRUE(SaveGame(board, path.c_str()));
    // One slot more than the limit, so a file holding a record too many cannot pass for one that
    // is exactly full.
    std::vector<Move> records(MAX_GAME_PLIES + 1);
    int count = 0;
    ASSERT_TRUE(ReadGameFileRecords(path.c_str(), records.data(), MAX_GAME_PLIES + 1, &count));
    ASSERT_EQ(count, MAX_GAME_PLIES);
    const Move edit = MakeMove(OffsetOf(4, 3), EDIT_RECORD + PieceCodeFromWord(W_KNIGHT));
    // The closing g1f3 was counted but not stored, so each stored record must be the same knight
    // edit on e4.
    for (int i = 0; i < count; ++i) ASSERT_TRUE(records[size_t(i)].SameMove(edit)) << i;
}

}  // namespace
