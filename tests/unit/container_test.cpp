// Reading the picture container back from a program file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "container.h"
#include "pixova.h"

namespace {

typedef std::vector<uint8_t> bytes;

// length is kept apart from data.size() so that a test can store a wrong length in the record,
// such as 100000 or -5.
struct picture {
    std::string name;
    bytes data;
    int32_t length;  // as stored in the record
};

// Fills the picture with 0x55 and puts the six-byte GIF signature at its start, so size must be at
// least 6.
picture gif_picture(const std::string &name, size_t size) {
    bytes data(size, 0x55);
    memcpy(data.data(), "GIF87a", 6);
    return {name, data, (int32_t)size};
}

// The record is zeroed first, so every field not set here is 0, and the name is cut to NAME_SIZE -
// 1 bytes so that it stays terminated.
picture_record record_for(const picture &p) {
    picture_record r;
    memset(&r, 0, sizeof r);
    strncpy(r.name, p.name.c_str(), NAME_SIZE - 1);
    r.length = p.length;
    r.mode = MODE_BY_HEIGHT;
    // The tests expect offsets worked out from the layout instead, such as 50994 for a picture
    // right after a 50994-byte stub.
    r.offset = 0x12345678;  // stored offsets are never used
    return r;
}

void append(bytes *file, const void *data, size_t size) {
    const uint8_t *b = (const uint8_t *)data;
    file->insert(file->end(), b, b + size);
}

// Stub, then each picture with its record, then the tail, as the maker writes.
bytes program_file(size_t stub_size, const std::vector<picture> &pictures, int16_t count,
                   const char magic[8] = "PIXOVA3") {
    // The stub is filled with 0x90 bytes, and the pictures follow in the order given, each
    // followed by its record.
    bytes file(stub_size, 0x90);
    for (const picture &p : pictures) {
        append(&file, p.data.data(), p.data.size());
        picture_record r = record_for(p);
        append(&file, &r, sizeof r);
    }
    // count is written as given, not taken from pictures, so tests can claim 0, -1, 3 or 7
    // records.
    container_tail t = {};
    t.count = count;
    // Eight bytes are copied, so the default "PIXOVA3" brings its terminating zero as the eighth
    // byte, and "PIXOVA3!" brings '!'.
    memcpy(t.magic, magic, 8);
    append(&file, &t, sizeof t);
    return file;
}

// The tests read the results from tail, picture_table and self_file; TearDown clears these so that
// the next test starts with none.
class ContainerTest : public ::testing::Test {
  protected:
    // A file of its own: CTest runs the tests of this suite side by side.
    std::string path = ::testing::TempDir() + "container_test_" + std::to_string(getpid()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".exe";

    // Opens the file as the program's own file and reads the container.
    void read_container(const bytes &file) {
        FILE *f = ::fopen(path.c_str(), "wb");
        fwrite(file.data(), 1, file.size(), f);
        ::fclose(f);
        // The file is reopened for reading as self_file, and read_tail runs before read_records,
        // which reads the records below the tail.
        self_file = ::fopen(path.c_str(), "rb");
        // A fatal gtest assertion returns from read_container only, so the reads are skipped but
        // the test goes on.
        ASSERT_NE(self_file, nullptr);
        read_tail();
        read_records();
    }
    void TearDown() override {
        if (self_file) ::fclose(self_file);
        self_file = nullptr;
        // picture_table is released with free, so whatever read_records leaves there must come
        // from malloc.
        free(picture_table);
        picture_table = nullptr;
        unlink(path.c_str());
    }
};

// Redirects the program's messages to the error stream, where death tests look.
void messages_to_stderr() { dup2(2, 1); }

}  // namespace

TEST_F(ContainerTest, WorkedExampleFindsThePictureAfterTheStub) {
    bytes file = program_file(50994, {gif_picture("SUNRISE.GIF", 14888)}, 1);
    // 50994 stub + 14888 picture + 250 record + 16 tail = 66148.
    ASSERT_EQ(file.size(), 66148u);
    // The record starts at 65882, and its length field sits 70 bytes in, little-endian: 0x3A28 is
    // 14888.
    EXPECT_EQ(bytes(file.begin() + 65882 + 70, file.begin() + 65882 + 74),
              (bytes{0x28, 0x3A, 0, 0}));
    read_container(file);
    EXPECT_EQ(tail.count, 1);
    EXPECT_STREQ(picture_table[0].name, "SUNRISE.GIF");
    EXPECT_EQ(+picture_table[0].length, 14888);  // "+": a copy, the record is packed
    EXPECT_EQ(+picture_table[0].offset, 50994);
    // The computed offset points at the picture's GIF signature inside the written file.
    EXPECT_EQ(memcmp(&file[picture_table[0].offset], "GIF87a", 6), 0);
}

// picture_table[0] is the record nearest the tail: C's data starts after 100 + A (30 + 250) + B
// (20 + 250) = 650.
TEST_F(ContainerTest, RecordsReadBackwardsFromTheEnd) {
    read_container(program_file(
        100, {gif_picture("A.GIF", 30), gif_picture("B.GIF", 20), gif_picture("C.GIF", 10)}, 3));
    const char *expected[] = {"C.GIF", "B.GIF", "A.GIF"};
    int32_t offsets[] = {100 + 30 + 250 + 20 + 250, 100 + 30 + 250, 100};
    for (int i = 0; i < 3; i++) {
        EXPECT_STREQ(picture_table[i].name, expected[i]);
        EXPECT_EQ(+picture_table[i].offset, offsets[i]);
    }
}

// Seven records with a count of 7 give a count of 5 and entries '7' down to '3', so the reader
// stops after the five nearest the end.
TEST_F(ContainerTest, CountAboveFiveReadsTheFiveNearestTheEnd) {
    std::vector<picture> pictures;
    for (char c = '1'; c <= '7'; c++)
        pictures.push_back(gif_picture(std::string(1, c) + ".GIF", 12));
    read_container(program_file(64, pictures, 7));
    ASSERT_EQ(tail.count, 5);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(picture_table[i].name[0], '7' - i);
}

TEST_F(ContainerTest, AnyEighthMagicByteIsAccepted) {
    read_container(program_file(64, {gif_picture("X.GIF", 12)}, 1, "PIXOVA3!"));
    EXPECT_EQ(tail.count, 1);
}

TEST_F(ContainerTest, UnterminatedNameIsCutInsideItsField) {
    picture p = gif_picture(std::string(NAME_SIZE, 'N'), 12);
    bytes file = program_file(64, {p}, 1);
    // The record begins right after the 64-byte stub and the 12-byte picture, and its name field
    // is overwritten with no zero byte in it.
    memset(&file[64 + 12], 'N', NAME_SIZE);  // no zero byte in the name field
    read_container(file);
    EXPECT_EQ(strlen(picture_table[0].name), (size_t)NAME_SIZE - 1);
}

struct refusal {
    const char *what;
    bytes file;
    const char *message;
};

TEST_F(ContainerTest, BadContainersAreRefusedWithTheirMessage) {
    picture too_long = gif_picture("X.GIF", 12);
    too_long.length = 100000;
    picture negative = gif_picture("X.GIF", 12);
    negative.length = -5;
    // clang-format off
    const refusal cases[] = {
        {"no container", bytes(300, 0x90), "Corrupt EXE file!"},
        {"file shorter than a tail", bytes(5, 0x90), "Corrupt EXE file!"},
        {"wrong magic", program_file(64, {gif_picture("X.GIF", 12)}, 1, "PIXOVA4"), "Corrupt EXE file!"},
        {"magic in lower case", program_file(64, {gif_picture("X.GIF", 12)}, 1, "pixova3"), "Corrupt EXE file!"},
        {"count zero", program_file(64, {gif_picture("X.GIF", 12)}, 0), "Out of memory!"},
        {"count negative", program_file(64, {gif_picture("X.GIF", 12)}, -1), "Out of memory!"},
        {"length before the file start", program_file(64, {too_long}, 1), "Corrupt EXE file!"},
        {"negative length", program_file(64, {negative}, 1), "Corrupt EXE file!"},
        {"more records than the file holds", program_file(20, {gif_picture("X.GIF", 12)}, 3),
         "Corrupt EXE file!"},
    };
    // clang-format on
    for (const refusal &c : cases) {
        SCOPED_TRACE(c.what);
        // The reads run in a child process that must exit with code 1; the messages are sent to
        // stderr because EXPECT_EXIT matches c.message against that stream.
        EXPECT_EXIT((messages_to_stderr(), read_container(c.file)), ::testing::ExitedWithCode(1),
                    c.message);
    }
}

// Every byte starts as 0xAB, so each field reset_records leaves alone still shows 0xAB, and each
// field it clears shows 0 or MODE_BY_HEIGHT.
TEST(ResetRecords, ClearsTheOptionsAndKeepsNameLengthOffsetAndUntouchedBytes) {
    picture_record table[2];
    memset(table, 0xAB, sizeof table);
    picture_table = table;
    tail.count = 2;
    reset_records();
    for (const picture_record &r : table) {
        EXPECT_EQ(r.mode, MODE_BY_HEIGHT);
        EXPECT_EQ(r.fadein | r.fadeout | r.dissolve | r.autoscale | r.stopkey, 0);
        EXPECT_EQ(+r.delay, 0);
        EXPECT_EQ(r.password, 0);
        EXPECT_EQ(r.bouncein | r.bounceout, 0);
        EXPECT_EQ(r.reserved_150, 0);
        for (uint8_t b : r.reserved_96)
            EXPECT_EQ(b, 0);
        for (uint16_t w : r.reserved_140)
            EXPECT_EQ(w, 0);
        EXPECT_EQ((uint8_t)r.name[0], 0xAB);
        EXPECT_EQ((uint32_t)r.length, 0xABABABABu);
        EXPECT_EQ((uint32_t)r.offset, 0xABABABABu);
        for (uint8_t b : r.reserved_146)
            EXPECT_EQ(b, 0xAB);
        for (uint8_t b : r.reserved_151)
            EXPECT_EQ(b, 0xAB);
    }
    // This is a plain TEST with no TearDown, so the pointer to this stack table is cleared here;
    // otherwise a later fixture's TearDown would pass it to free.
    picture_table = nullptr;
}
