// Saving a board's move history as a game file and replaying a game file
// onto a board (record layout in board/gamefile.h).
#pragma once

#include <cstddef>
#include <cstdio>

#include "board/board.h"

// How many plies of the game the board's history holds: the ply count, but
// at most MAX_GAME_PLIES, past which a game goes on without being stored.
int StoredPlies(const ChessBoard& board);

// Writes history entries 0 .. ply count - 1, replacing the file. Only the
// entries the board has stored are written (at most MAX_GAME_PLIES), so a
// very long game is saved as its first MAX_GAME_PLIES plies. False when the
// file cannot be opened for writing.
bool SaveGame(const ChessBoard& board, const char* path);

// Resets the board and replays the file's records: edit records are carried
// out and recorded, moves are made for the side to move. False, with the
// board unchanged, when the file cannot be opened.
//
// Replay stops, keeping the position reached so far and warning on standard
// error with the file name and the record number, at the first record that
// is not a legal move of the side to move, an edit of a square that is not a
// playing square, or an edit with an invalid piece code, and after
// MAX_GAME_PLIES records. A trailing partial record is ignored. *whole, when
// given, tells whether every record was replayed; a game that was not should
// be kept (KeepDamagedGameFile) before its file is replaced.
bool LoadGame(ChessBoard& board, const char* path, bool* whole = nullptr);

// Copies the file's bytes, as they are, to a new file beside it named
// NAME.damaged, or NAME.damaged.1, .2, ... when that name is taken, never
// replacing an earlier copy; the name used goes to keptName. False, with
// errno telling why, when no copy was made; only a regular file is copied
// (ENOTSUP for a device or a fifo).
bool KeepDamagedGameFile(const char* path, char* keptName, size_t size);

// Keeps the file as KeepDamagedGameFile does and says on err what was done:
// where its bytes are kept, or that no copy could be made (then false).
bool KeepDamagedGame(const char* path, FILE* err);
