/*
 * Converts moves to fixed-size byte records and back, and loads or stores whole files of them.
 * Loading pulls records one at a time through the reader until the data or the caller's array runs
 * out; storing encodes everything in memory first and hands it over in one call.
 */
#include "board/gamefile.h"

#include <vector>

#include "board/safefile.h"

void EncodeGameRecord(Move record, uint8_t bytes[GAME_RECORD_BYTES]) {
    uint16_t score = uint16_t(record.score);
    bytes[0] = record.source;
    bytes[1] = record.dest;
    // Low byte first on every host: a score of -2 is 0xFFFE, stored as FE then FF.
    bytes[2] = uint8_t(score & 0xFF);
    bytes[3] = uint8_t(score >> 8);
}

Move DecodeGameRecord(const uint8_t bytes[GAME_RECORD_BYTES]) {
    Move record;
    record.source = bytes[0];
    record.dest = bytes[1];
    record.score = Score(uint16_t(bytes[2] | (bytes[3] << 8)));
    return record;
}

GameFileReader::GameFileReader(const char* path) {
    if (path) file = fopen(path, "rb");
    if (!file) return;
    // Some systems open a folder like a file and fail only at the first
    // read; a file that cannot be read is a file that cannot be opened, so
    // that loading it never replaces a game with an empty one.
    int c = fgetc(file);
    if (c == EOF && ferror(file)) {
        fclose(file);
        file = nullptr;
    } else if (c != EOF) {
        // Puts the probed byte back so the first record starts with it; an empty file stays open
        // and yields no records.
        ungetc(c, file);
    }
}

GameFileReader::~GameFileReader() {
    if (file) fclose(file);
}

bool GameFileReader::Next(Move& record) {
    if (!file || partialTail) return false;
    uint8_t bytes[GAME_RECORD_BYTES];
    for (int i = 0; i < GAME_RECORD_BYTES; ++i) {
        int c = fgetc(file);
        if (c == EOF) {
            // Ending between records is a normal end; ending inside one sets partialTail and
            // leaves the caller's record untouched.
            partialTail = i > 0;
            return false;
        }
        bytes[i] = uint8_t(c);
    }
    record = DecodeGameRecord(bytes);
    ++recordsRead;
    return true;
}

bool ReadGameFileRecords(const char* path, Move* records, int maxRecords, int* count,
                         bool* truncated) {
    *count = 0;
    if (truncated) *truncated = false;
    GameFileReader reader(path);
    if (!reader.IsOpen()) return false;
    Move record;
    while (*count < maxRecords && reader.Next(record)) records[(*count)++] = record;
    // A full array alone does not mean truncation, so one more complete record must follow.
    if (truncated && *count == maxRecords) *truncated = reader.Next(record);
    return true;
}

bool WriteGameFileRecords(const char* path, const Move* records, int count) {
    std::vector<uint8_t> bytes(size_t(count > 0 ? count : 0) * GAME_RECORD_BYTES);
    for (int i = 0; i < count; ++i)
        EncodeGameRecord(records[i], &bytes[size_t(i) * GAME_RECORD_BYTES]);
    return WriteFileAtomically(path, bytes.data(), bytes.size());
}
