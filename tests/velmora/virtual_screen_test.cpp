// The virtual screen's layout, overlap copy and timing helpers on the board.
#include <gtest/gtest.h>

#include "pc/host/board.h"
#include "pc/pc.h"
#include "virtual_screen.h"

namespace {

class VirtualScreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        board_reset("");
        ASSERT_TRUE(allocate_virtual_screen());
    }
    static void TearDownTestSuite() { free_virtual_screen(); }
    void SetUp() override { clear_virtual_screen(); }
};

// Every line gets its number in each cell: character = low byte, attribute =
// high byte of the line number.
void fill_numbered_lines() {
    for (int line = 1; line <= VS_LINES; line++)
        for (int column = 1; column <= VS_COLUMNS; column++)
            store_cell((uint8_t)line, (int16_t)line, (int16_t)column, (uint8_t)(line >> 8));
}

TEST_F(VirtualScreen, CellAddressing) {
    const struct {
        int line, column, bank;
        uint16_t offset;
    } cases[] = {
        {1, 1, 0, 0},   {1, 80, 0, 158},     {250, 80, 0, 39998},
        {251, 1, 1, 0}, {500, 2, 1, 39842},  {501, 1, 2, 0},
        {751, 3, 3, 4}, {1000, 1, 3, 39840}, {1000, 80, 3, 39998},
    };
    for (const auto &c : cases) {
        store_cell('Q', (int16_t)c.line, (int16_t)c.column, 0x5A);
        uint16_t seg = vscreen.bank_seg[c.bank];
        EXPECT_EQ(far_read_byte(seg, c.offset), 'Q') << c.line << "," << c.column;
        EXPECT_EQ(far_read_byte(seg, (uint16_t)(c.offset + 1)), 0x5A) << c.line << "," << c.column;
    }
}

TEST_F(VirtualScreen, ClearZeroesBanksAndLineCount) {
    fill_numbered_lines();
    vscreen.line_count = 700;
    clear_virtual_screen();
    EXPECT_EQ(vscreen.line_count, 0);
    uint8_t line[VS_LINE_BYTES];
    for (int index : {0, 249, 250, 999}) {
        read_line((int16_t)index, line);
        for (int b = 0; b < VS_LINE_BYTES; b++)
            ASSERT_EQ(line[b], 0) << index;
    }
    for (int k = 0; k < VS_BANKS; k++)
        EXPECT_EQ(far_read_byte(vscreen.bank_seg[k], VS_BANK_BYTES - 1), 0);
}

TEST_F(VirtualScreen, ReadLineByIndex) {
    fill_numbered_lines();
    uint8_t line[VS_LINE_BYTES];
    for (int index : {0, 249, 250, 749, 750, 999}) {
        read_line((int16_t)index, line);
        EXPECT_EQ(line[0], (uint8_t)(index + 1));
        EXPECT_EQ(line[159], (uint8_t)((index + 1) >> 8));
    }
    read_line(1000, line);  // beyond the store: a cleared line
    EXPECT_EQ(line[0], 0);
}

// Any 25 consecutive lines come out whole once the overlap is prepared,
// including those that cross a bank boundary.
TEST_F(VirtualScreen, ScreenfulAcrossBanks) {
    fill_numbered_lines();
    prepare_overlap();
    uint16_t seg = dos_alloc(VS_SCREENFUL_BYTES / 16);
    ASSERT_NE(seg, 0);
    for (int f : {0, 225, 239, 249, 499, 740, 975}) {
        copy_screenful((int16_t)f, seg, 0);
        for (int r = 0; r < VS_SCREEN_LINES; r++) {
            int line = f + r + 1;
            uint16_t at = (uint16_t)(r * VS_LINE_BYTES);
            ASSERT_EQ(far_read_byte(seg, at), (uint8_t)line) << "f " << f << " row " << r;
            ASSERT_EQ(far_read_byte(seg, (uint16_t)(at + 159)), (uint8_t)(line >> 8))
                << "f " << f << " row " << r;
        }
    }
    dos_free(seg);
}

// Without the overlap the run past a bank's 250 lines is not the next bank.
TEST_F(VirtualScreen, OverlapIsACopyMadeBeforeTheView) {
    fill_numbered_lines();
    prepare_overlap();
    store_cell('N', 251, 1, 0x70);  // after the copy: bank 1 keeps the old cell
    EXPECT_EQ(far_read_byte(vscreen.bank_seg[0], VS_BANK_LINES_BYTES), (uint8_t)251);
    prepare_overlap();
    EXPECT_EQ(far_read_byte(vscreen.bank_seg[0], VS_BANK_LINES_BYTES), 'N');
    EXPECT_EQ(far_read_byte(vscreen.bank_seg[3], VS_BANK_LINES_BYTES), 0);
}

TEST_F(VirtualScreen, RetraceWaitEndsAtRetraceStart) {
    wait_for_retrace();
    EXPECT_TRUE(port_in(0x3DA) & 0x08);
}

// The guard holds while a page key stays down for up to 3 ticks, and goes at
// the 4th tick or as soon as both page keys are up.
TEST_F(VirtualScreen, PageGuard) {
    const uint64_t tick_ns = 54925494;  // 65536 / 1193182 s
    const struct {
        int ticks_later;
        bool key_held, guard_after;
    } cases[] = {
        {0, true, true}, {3, true, true}, {4, true, false}, {0, false, false}, {1, false, false},
    };
    for (const auto &c : cases) {
        board_set_clock_ns(100 * tick_ns + tick_ns / 2);
        set_page_guard();
        EXPECT_TRUE(vscreen.page_guard);
        board_set_clock_ns((100 + c.ticks_later) * tick_ns + tick_ns / 2);
        release_page_guard(c.key_held);
        EXPECT_EQ(vscreen.page_guard, c.guard_after) << c.ticks_later << " " << c.key_held;
    }
}

}  // namespace
