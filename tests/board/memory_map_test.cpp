// The memory map: RAM, the video window, the ROM, BIOS data area ticks,
// pinned program data and the DOS arena.
#include <gtest/gtest.h>
#include <string.h>

#include "pc/host/board.h"
#include "pc/pc.h"

namespace {

class MemoryMap : public ::testing::Test {
  protected:
    void SetUp() override { board_reset(""); }
};

TEST_F(MemoryMap, ConventionalAndTextMemoryKeepWhatIsWritten) {
    far_write_word(0x2000, 0x0010, 0xBEEF);
    far_write_byte(0xB800, 0x0000, 'A');
    EXPECT_EQ(far_read_word(0x2000, 0x0010), 0xBEEF);
    EXPECT_EQ(far_read_byte(0x2001, 0x0000), 0xEF);  // same linear address
    int columns, rows;
    EXPECT_EQ(board_text_screen(&columns, &rows)[0], 'A');
}

TEST_F(MemoryMap, BlockOperationsSpanRegions) {
    uint8_t out[8];
    far_fill(0x3000, 0x0100, 0x5A, 4);
    far_copy(0x3000, 0x0200, 0x3000, 0x0100, 4);
    far_read(out, 0x3000, 0x01FE, 8);
    const uint8_t expected[8] = {0, 0, 0x5A, 0x5A, 0x5A, 0x5A, 0, 0};
    EXPECT_EQ(memcmp(out, expected, 8), 0);
}

TEST_F(MemoryMap, WindowShowsVideoMemoryFromItsBase) {
    const uint8_t pixels[3] = {1, 2, 3};
    far_write(0xA000, 0xFFFD, pixels, 3);
    EXPECT_EQ(board_video_memory()[0xFFFD], 1);
    EXPECT_EQ(board_video_memory()[0xFFFF], 3);
    EXPECT_EQ(board_window_base(), 0u);
    EXPECT_EQ(board_video_memory_size(), 2048u * 1024);
}

TEST_F(MemoryMap, RomIsReadOnlyAndCarriesTheBoardSignature) {
    EXPECT_EQ(far_read_word(0xC000, 0x0000), 0xAA55);
    uint8_t sum = 0;
    for (uint32_t off = 0; off < far_read_byte(0xC000, 2) * 512u; off++)
        sum = (uint8_t)(sum + far_read_byte(0xC000, (uint16_t)off));
    EXPECT_EQ(sum, 0);
    char signature[20];
    far_read(signature, 0xC000, 6, sizeof signature);
    EXPECT_STREQ(signature, "PC BOARD VIDEO BIOS");
    far_write_byte(0xC000, 0x0040, '3');
    EXPECT_EQ(far_read_word(0xC000, 0x0040), 0);
}

TEST_F(MemoryMap, TimerTicksCountFromTheClock) {
    // The last two lie many days on: the count wraps at midnight.
    const struct {
        uint64_t ns;
        uint32_t ticks;
    } cases[] = {
        {0, 0},
        {54925000, 0},
        {54926000, 1},
        {1000000000, 18},
        {10000000000ull, 182},
        {3600000000000ull, 65543},
        {1000000000123456789ull, 147493},
        {UINT64_MAX, 543501},
    };
    for (const auto &c : cases) {
        board_set_clock_ns(c.ns);
        uint32_t ticks = far_read_word(0x0040, 0x006C) | (uint32_t)far_read_word(0x0040, 0x006E)
                                                             << 16;
        EXPECT_EQ(ticks, c.ticks) << c.ns;
    }
}

TEST_F(MemoryMap, PinnedDataIsReachableThroughItsSegment) {
    uint8_t first[4] = {1, 2, 3, 4}, second[4] = {5, 6, 7, 8};
    far_ptr a = far_address_of(first), b = far_address_of(second);
    EXPECT_NE(a.seg, b.seg);
    EXPECT_EQ(far_read_byte(a.seg, (uint16_t)(a.off + 3)), 4);
    far_write_byte(b.seg, b.off, 0x55);
    EXPECT_EQ(second[0], 0x55);
    EXPECT_EQ(far_address_of(first).seg, a.seg);  // same data, same slot
}

TEST_F(MemoryMap, PinnedSlotsAreRecycledRoundRobin) {
    static uint8_t buffers[17][2];
    far_ptr first = far_address_of(buffers[0]);
    for (int i = 1; i < 16; i++)
        EXPECT_NE(far_address_of(buffers[i]).seg, first.seg);
    EXPECT_EQ(far_address_of(buffers[16]).seg, first.seg);
}

TEST_F(MemoryMap, DosHandsOutFirstFitAndMergesFreedBlocks) {
    uint16_t a = dos_alloc(0x1000), b = dos_alloc(0x1000), c = dos_alloc(0x1000);
    EXPECT_NE(a, 0);
    EXPECT_EQ(b, a + 0x1000);
    EXPECT_EQ(c, b + 0x1000);
    dos_free(a);
    dos_free(b);
    EXPECT_EQ(dos_alloc(0x1800), a);  // the merged hole fits
    EXPECT_EQ(dos_alloc(0x0800), a + 0x1800);
    EXPECT_EQ(dos_alloc(0xFFFF), 0);  // more than conventional memory
}

TEST_F(MemoryMap, DosRunsOutOfMemory) {
    int blocks = 0;
    while (dos_alloc(0x1000) != 0)  // 64 KiB each, four VELMORA banks need 4
        blocks++;
    EXPECT_GE(blocks, 6);
    EXPECT_LE(blocks, 10);
}

TEST_F(MemoryMap, AccessPastTheSegmentEndStopsTheBoard) {
    uint8_t out[2];
    EXPECT_EXIT(far_read(out, 0x2000, 0xFFFF, 2), ::testing::ExitedWithCode(2),
                "board: far access of 2 bytes at 2000:FFFF crosses the segment end");
    EXPECT_EXIT(far_read_word(0x2000, 0xFFFF), ::testing::ExitedWithCode(2), "crosses");
}

}  // namespace
