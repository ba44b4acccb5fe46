// The pack reader on hostile packs (tests/packs/make_hostile_packs.py):
// overlapping members never inflated, a stream's members read through once
// at open and never walked again for their last bytes, a stored member's
// last bytes read without inflating, names that cannot fail, a spoilt
// directory giving way to the stream, files that would make a reader wait.
#include "pc/packs/zip_pack.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

class Packs : public ::testing::Test {
  protected:
    static std::string folder;
    zip_pack pack = {};
    int fd = -1;

    static void SetUpTestSuite() {
        char pattern[] = "/tmp/zip_pack_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::string command = "python3 " MAKE_HOSTILE_PACKS " " + folder;
        ASSERT_EQ(system(command.c_str()), 0);
    }
    static void TearDownTestSuite() {
        std::string command = "rm -rf " + folder;
        ASSERT_EQ(system(command.c_str()), 0);
    }
    void TearDown() override {
        zip_pack_close(&pack);
        if (fd >= 0) close(fd);
    }

    void open_pack(const char *name) {
        std::string path = folder + "/" + name;
        struct stat info;
        fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0) << path;
        ASSERT_TRUE(zip_file_ready(fd));
        ASSERT_EQ(fstat(fd, &info), 0);
        ASSERT_TRUE(zip_pack_open(&pack, fd, info.st_size)) << path;
    }

    int member(const char *name) {
        for (int i = 0; i < pack.count; i++)
            if (strcmp(pack.members[i].name, name) == 0) return i;
        return -1;
    }

    // A member of at most 1 MiB as text, or the error number the read gave.
    std::string member_text(int index) {
        uint8_t *bytes;
        size_t size;
        int error = zip_member_read(&pack, index, 1 << 20, &bytes, &size);
        if (error != 0) return "error " + std::to_string(error);
        std::string text((char *)bytes, size);
        free(bytes);
        return text;
    }
};
std::string Packs::folder;

TEST_F(Packs, OverlappingMembersAreNeverInflated) {
    open_pack("overlap.zip");
    ASSERT_EQ(pack.count, 20);
    EXPECT_FALSE(pack.streamed);
    for (int i = 0; i < pack.count; i++) {
        EXPECT_TRUE(pack.members[i].overlapping) << i;
        uint8_t *bytes;
        size_t size;
        EXPECT_EQ(zip_member_read(&pack, i, 64 << 20, &bytes, &size), EIO) << i;
    }
    EXPECT_EQ(pack.inflated, 0u);
}

TEST_F(Packs, MembersApartAreReadEachFromItsOwnHeader) {
    open_pack("inflate.zip");
    ASSERT_EQ(pack.count, 21);
    uint8_t *bytes;
    size_t size;
    // The last member first: nothing before it is inflated on the way.
    ASSERT_EQ(zip_member_read(&pack, 19, 64 << 20, &bytes, &size), 0);
    EXPECT_EQ(size, 64u << 20);
    EXPECT_EQ(pack.inflated, 64u << 20);
    free(bytes);
    EXPECT_EQ(zip_member_read(&pack, 3, (64 << 20) - 1, &bytes, &size), EFBIG);
    EXPECT_EQ(pack.inflated, 64u << 20);  // refused by its declared size
}

TEST_F(Packs, AStoredMembersLastBytesAreReadWithoutInflating) {
    open_pack("inflate.zip");
    int sauced = member("SAUCED.ANS");
    ASSERT_GE(sauced, 0);
    const uint8_t *tail;
    int length;
    ASSERT_TRUE(zip_member_tail(&pack, sauced, &tail, &length));
    ASSERT_EQ(length, ZIP_TAIL_BYTES);
    EXPECT_EQ(memcmp(tail, "SAUCE00Stored title", 19), 0);
    EXPECT_FALSE(zip_member_tail(&pack, 0, &tail, &length));  // deflated, not read yet
    EXPECT_EQ(pack.inflated, 0u);
}

TEST_F(Packs, AStreamIsReadThroughOnceAndItsLastBytesKept) {
    open_pack("stream.zip");
    ASSERT_TRUE(pack.streamed);
    ASSERT_EQ(pack.count, 7);
    uint64_t at_open = pack.inflated;
    EXPECT_EQ(at_open, 6 * ((4u << 20) + 1 + ZIP_TAIL_BYTES) + 7);  // 1Ah, then SAUCE
    for (int i = pack.count - 1; i >= 0; i--) {
        const uint8_t *tail;
        int length;
        ASSERT_TRUE(zip_member_tail(&pack, i, &tail, &length)) << i;
        if (i < 6) {
            EXPECT_EQ(memcmp(tail, "SAUCE00", 7), 0) << i;
        }
    }
    EXPECT_EQ(pack.inflated, at_open);
    EXPECT_EQ(member_text(6), "small\r\n");
}

// Members whose sizes follow their data are read through at open past the
// budget of the others: passing over them would inflate them as much, and
// a listing then never walks the stream again for them.
TEST_F(Packs, AStreamsMembersOfUnknownSizeAreAllReadThroughOnce) {
    open_pack("described.zip");
    ASSERT_TRUE(pack.streamed);
    ASSERT_EQ(pack.count, 81);
    EXPECT_EQ(pack.inflated, 80u * (4 << 20));  // END.TXT, past the budget, passed over
    for (int i = 0; i < 80; i++) {
        const uint8_t *tail;
        int length;
        EXPECT_EQ(pack.members[i].size, 4 << 20) << i;
        EXPECT_TRUE(zip_member_tail(&pack, i, &tail, &length)) << i;
    }
}

TEST_F(Packs, ASpoiltDirectoryGivesWayToTheStream) {
    open_pack("spoilt.zip");
    EXPECT_TRUE(pack.streamed);
    ASSERT_EQ(pack.count, 20);
    EXPECT_EQ(member_text(19), "\x1b[1;33mpiece 19\r\n");
}

TEST_F(Packs, NamesAreReadWithoutFailing) {
    open_pack("names.zip");
    ASSERT_EQ(pack.count, 2);
    EXPECT_STREQ(pack.members[0].name, "r\xc3\xa9sum\xc3\xa9.ans");
    EXPECT_FALSE(pack.members[0].renamed);
    EXPECT_STREQ(pack.members[1].name, "bad_.ans");
    EXPECT_TRUE(pack.members[1].renamed);
}

TEST_F(Packs, OnlyRegularFilesReadyToReadAreRead) {
    std::string fifo = folder + "/pipe.zip";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int pipe_fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(pipe_fd, 0);
    EXPECT_FALSE(zip_file_ready(pipe_fd));
    close(pipe_fd);
    int empty = open((folder + "/names.zip").c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_TRUE(zip_file_ready(empty));
    close(empty);
}

}  // namespace
