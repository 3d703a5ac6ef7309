// A game's history as one PGN game: the seven standard tags, the moves in
// standard algebraic notation with check and mate marks, and the result when
// the final position shows one (mate, stalemate or a draw by rule; "*"
// otherwise, since a history cannot tell a resignation from an unfinished
// game). A history that contains edit records is written from the position
// after the last edit, as a SetUp/FEN start: that is the first position the
// moves alone can no longer explain.
//
// The same writer serves the console's "pgn" command and zarvell-tool pgn,
// so a game written either way is the same text.
#pragma once

#include <ctime>
#include <string>

#include "board/board.h"

struct PgnTags {
    std::string date = "????.??.??";  // "YYYY.MM.DD"
    // The game file the game comes from; the GameFile tag names it without
    // its folder. No tag when empty.
    std::string gameFile;
};

// The local date of a moment as PGN writes dates.
std::string PgnDate(time_t when);

// Appends the game of count records (game-file records, replayed from the
// initial position) to pgn, ending with a newline. False, with the reason in
// error and pgn as it was, when a record is not a legal move where it stands
// or not a valid edit, or when the position after the last edit cannot start
// a PGN game.
bool WritePgnGame(const Move* records, int count, const PgnTags& tags, std::string& pgn,
                  std::string& error);
