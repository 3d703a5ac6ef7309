// Saving a board's move history as a game file and replaying a game file
// onto a board (record layout in board/gamefile.h).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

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

// Sets the board up as a new game that starts from the FEN's position, held
// the way a game file holds a set-up position: edit records (and, where the
// side to move or an en-passant right needs them, one or two real moves of
// the initial position played before them), so that saving, loading and the
// PGN writer all see the same position. The FEN's halfmove clock and move
// number are not kept: the edited game counts both from its own start. On
// failure the board is as it was and the answer names what is wrong.
FenResult SetUpFenAsEdits(ChessBoard& board, const char* fen);

// Whether "load" reads the file as PGN: its name ends in ".pgn" (in any
// case), or it begins, after line ends, with a tag, a comment or a move
// number, which no game file does (its first record would be no legal move
// and no edit).
bool IsPgnFile(const char* path);

enum class PgnLoad {
    LOADED,       // the board holds the game
    CANNOT_OPEN,  // no such file, or a folder
    REFUSED,      // the file holds no such game, or it cannot be read
};

// Game number (1 for the first) of a PGN file as a new game on the board:
// its moves, after the edit records of its set-up when it has a FEN tag.
// On failure the board is as it was and why says what is wrong.
PgnLoad LoadPgnGame(ChessBoard& board, const char* path, int number, std::string& why);

// Copies the file's bytes, as they are, to a new file beside it named
// NAME.damaged, or NAME.damaged.1, .2, ... when that name is taken, never
// replacing an earlier copy; the name used goes to keptName. False, with
// errno telling why, when no copy was made; only a regular file is copied
// (ENOTSUP for a device or a fifo).
bool KeepDamagedGameFile(const char* path, char* keptName, size_t size);

// Keeps the file as KeepDamagedGameFile does and says on err what was done:
// where its bytes are kept, or that no copy could be made (then false).
bool KeepDamagedGame(const char* path, FILE* err);
