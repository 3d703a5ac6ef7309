// Game files: a game's move history stored as 4-byte records and nothing
// else, one record per history entry in the order the entries were made.
//
//   byte 0  source byte (square in bits 0-6, bit 7 the check mark), or for
//           an edit record the edited square, 0 meaning "empty every square
//           except the two kings"
//   byte 1  destination square or special-move code; 0xF0 + piece code for
//           an edit record
//   byte 2  low byte of the 16-bit signed score
//   byte 3  high byte of the score
//
// Records are read and written byte by byte, so the format is the same on
// every machine. This header holds the plain record layer, shared by the
// console, the learning tree and the tools; replaying a file onto a board is
// LoadGame (ui/gameload.h).
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/board.h"

constexpr int GAME_RECORD_BYTES = 4;

void EncodeGameRecord(Move record, uint8_t bytes[GAME_RECORD_BYTES]);
Move DecodeGameRecord(const uint8_t bytes[GAME_RECORD_BYTES]);

// Reads a game file one record at a time. A trailing partial record (a file
// whose length is not a multiple of four) is not a record and is skipped.
class GameFileReader {
public:
    explicit GameFileReader(const char* path);
    ~GameFileReader();
    GameFileReader(const GameFileReader&) = delete;
    GameFileReader& operator=(const GameFileReader&) = delete;

    // False when the file cannot be opened or cannot be read at all (a folder).
    bool IsOpen() const { return file != nullptr; }
    // The next whole record; false at the end of the file (or when not open).
    bool Next(Move& record);
    // Whole records returned so far.
    int RecordsRead() const { return recordsRead; }
    // True once Next has met an end of file inside a record.
    bool EndedInsideRecord() const { return partialTail; }

private:
    FILE* file = nullptr;
    int recordsRead = 0;
    bool partialTail = false;
};

// Reads up to maxRecords records of the file into records; *count receives
// the number read. False (and *count 0) when the file cannot be opened.
// Records beyond maxRecords are left unread; *truncated, when given, tells
// whether there were any.
bool ReadGameFileRecords(const char* path, Move* records, int maxRecords, int* count,
                         bool* truncated = nullptr);

// Writes count records, replacing the file as one step (board/safefile.h).
// False, with errno telling why and the old file as it was, when the file
// cannot be written.
bool WriteGameFileRecords(const char* path, const Move* records, int count);
