/*
 * Checks the four-byte game record and the code that moves such records between memory and a file.
 * The first test pins the byte layout in both directions. The others work in a fresh temporary
 * folder and use plain streams on one side where exact bytes matter, so that a mistake made alike
 * in writing and reading would still show. They cover a full disk, a file that ends inside a
 * record, one longer than the caller's array, an empty one and a missing one.
 */
#include "board/gamefile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/safefile.h"
#include "tests/ui/tempdir.h"

namespace {

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The score is a signed 16-bit number stored low byte first: 300 is 0x012C and becomes 2C 01, -2
// is 0xFFFE and becomes FE FF. Both ends of the range are among the cases, so a loss of sign or
// width shows.
TEST(GameRecord, EncodesSourceDestAndLittleEndianSignedScore) {
    struct Case {
        Move move;
        uint8_t bytes[4];
    } cases[] = {
        {MakeMove(38, 62, 0), {38, 62, 0x00, 0x00}},
        {MakeMove(38 | MOVE_CHECK_BIT, CASTLE_KINGSIDE, 300), {38 | 0x80, 0xB0, 0x2C, 0x01}},
        {MakeMove(100, 0x84, -2), {100, 0x84, 0xFE, 0xFF}},
        {MakeMove(0, EDIT_RECORD, -32768), {0, 0xF0, 0x00, 0x80}},
        {MakeMove(52, EDIT_RECORD + 2, 32767), {52, 0xF2, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        uint8_t bytes[4];
        EncodeGameRecord(c.move, bytes);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[i], c.bytes[i]) << "byte " << i;
        Move back = DecodeGameRecord(c.bytes);
        EXPECT_EQ(back.source, c.move.source);
        EXPECT_EQ(back.dest, c.move.dest);
        EXPECT_EQ(back.score, c.move.score);
    }
}

TEST(GameFileRecords, WrittenFileHoldsFourBytesPerRecordAndReadsBack) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::string path = dir.File("game.gam");
    Move moves[] = {MakeMove(38, 62, 12), MakeMove(98, 74, -7), MakeMove(0, 0xF0, 0)};
    ASSERT_TRUE(WriteGameFileRecords(path.c_str(), moves, 3));
    EXPECT_EQ(ReadBytes(path),
              (std::vector<uint8_t>{38, 62, 12, 0, 98, 74, 0xF9, 0xFF, 0, 0xF0, 0, 0}));

    Move back[8];
    int count = -1;
    bool truncated = true;
    ASSERT_TRUE(ReadGameFileRecords(path.c_str(), back, 8, &count, &truncated));
    ASSERT_EQ(count, 3);
    EXPECT_FALSE(truncated);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(back[i].SameMove(moves[i]));
        EXPECT_EQ(back[i].score, moves[i].score);
    }
}

TEST(GameFileRecords, FailedWriteKeepsTheOldGame) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::string path = dir.File("game.gam");
    WriteBytes(path, {38, 62, 0, 0});
    Move moves[] = {MakeMove(38, 62, 0), MakeMove(98, 74, 0)};
    SetFileWriteLimit(6);  // the disk fills in the middle of the second record
    bool ok = WriteGameFileRecords(path.c_str(), moves, 2);
    // The limit is not tied to one file, so it is reset before the checks; left in place, it would
    // also cut short the writes of later tests.
    SetFileWriteLimit(-1);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{38, 62, 0, 0}));
}

TEST(GameFileRecords, PartialTailIsIgnoredAndLongFilesStopAtTheLimit) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::string path = dir.File("odd.gam");
    WriteBytes(path, {38, 62, 0, 0, 98, 74});  // one record and two stray bytes
    GameFileReader reader(path.c_str());
    ASSERT_TRUE(reader.IsOpen());
    Move record;
    EXPECT_TRUE(reader.Next(record));
    EXPECT_FALSE(reader.Next(record));
    // Asking again after the end must give false once more and leave the count at 1.
    EXPECT_FALSE(reader.Next(record));
    EXPECT_EQ(reader.RecordsRead(), 1);
    EXPECT_TRUE(reader.EndedInsideRecord());

    std::vector<uint8_t> many;
    for (int i = 0; i < 10; ++i) many.insert(many.end(), {uint8_t(26 + i), 50, 0, 0});
    WriteBytes(path, many);
    Move records[4];
    int count = 0;
    bool truncated = false;
    ASSERT_TRUE(ReadGameFileRecords(path.c_str(), records, 4, &count, &truncated));
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(truncated);
    // The sources run upwards from 26, so 29 is the fourth record: the start of the file is kept,
    // not its end.
    EXPECT_EQ(records[3].source, 29);
}

TEST(GameFileRecords, MissingFileAndEmptyFile) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    Move records[2];
    // Starting at 5 shows that a failed read sets the count to 0 rather than leaving it untouched.
    int count = 5;
    EXPECT_FALSE(ReadGameFileRecords(dir.File("absent.gam").c_str(), records, 2, &count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(GameFileReader(dir.File("absent.gam").c_str()).IsOpen());

    std::string empty = dir.File("empty.gam");
    WriteBytes(empty, {});
    count = 5;
    EXPECT_TRUE(ReadGameFileRecords(empty.c_str(), records, 2, &count));
    EXPECT_EQ(count, 0);

    EXPECT_FALSE(WriteGameFileRecords(dir.File("no/such/dir.gam").c_str(), records, 0));
}
