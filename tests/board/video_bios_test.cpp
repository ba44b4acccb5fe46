// The video BIOS: modes, the BIOS data area it keeps, fonts, the DAC block
// load and the calls adapter detection and the text-mode restore make.
#include <gtest/gtest.h>
#include <string.h>

#include "pc/host/board.h"
#include "pc/pc.h"

namespace {

cpu_regs video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    cpu_regs r;
    memset(&r, 0, sizeof r);
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    call_interrupt(INT_VIDEO, &r);
    return r;
}

uint8_t bda(uint16_t off) { return far_read_byte(0x0040, off); }

class VideoBios : public ::testing::Test {
  protected:
    void SetUp() override { board_reset(""); }
};

TEST_F(VideoBios, ModeSetFillsTheBiosDataArea) {
    const struct {
        uint8_t mode;
        uint8_t columns, rows_minus_one, char_height;
        uint16_t cursor;
        // clang-format off
    } cases[] = {
        {0x03, 80, 24, 16, 0x0607}, {0x07, 80, 24, 16, 0x0607}, {0x13, 40, 24, 8, 0x0000},
    };
    // clang-format on
    for (const auto &c : cases) {
        video(c.mode);
        EXPECT_EQ(board_video_mode(), c.mode);
        EXPECT_EQ(bda(0x49), c.mode);
        EXPECT_EQ(far_read_word(0x0040, 0x4A), c.columns);
        EXPECT_EQ(bda(0x84), c.rows_minus_one);
        EXPECT_EQ(far_read_word(0x0040, 0x85), c.char_height);
        EXPECT_EQ(far_read_word(0x0040, 0x60), c.cursor);
        cpu_regs q = video(0x0F00);
        EXPECT_EQ(q.al, c.mode);
        EXPECT_EQ(q.ah, c.columns);
        EXPECT_EQ(q.bh, 0);
    }
}

TEST_F(VideoBios, UnknownModesAreIgnored) {
    video(0x0062);
    EXPECT_EQ(board_video_mode(), 0x03);
}

TEST_F(VideoBios, ModeSetClearsTheScreenUnlessBitSevenIsSet) {
    video(0x0013);
    board_video_memory()[100] = 7;
    board_video_memory()[0x3FFFF] = 7;
    video(0x0093);
    EXPECT_EQ(board_video_memory()[100], 7);
    EXPECT_EQ(video(0x0F00).al, 0x93);  // the BIOS reports the kept memory
    video(0x0013);
    EXPECT_EQ(board_video_memory()[100], 0);
    EXPECT_EQ(board_video_memory()[0x3FFFF], 0);
    video(0x0003);
    int columns, rows;
    const uint8_t *cells = board_text_screen(&columns, &rows);
    EXPECT_EQ(cells[0], ' ');
    EXPECT_EQ(cells[1], 0x07);
    EXPECT_EQ(cells[2 * 80 * 25 - 1], 0x07);
}

// On a fresh board each, a byte written through the window past all
// written before (bank 20 of a VESA mode, 1280 KiB in; a plane byte of mode
// 12h) and the text font in plane 2 (row 5 of 'A'; the write there is a
// zero, which changes nothing) are zero after the next mode set.
TEST_F(VideoBios, ModeSetClearsAllThatWasWritten) {
    const struct {
        uint16_t ax, bx, bank;
        uint8_t value;
        uint32_t at;
    } cases[] = {
        {0x4F02, 0x101, 20, 0x5A, 20 * 0x10000 + 0x9FF0},
        {0x0012, 0, 0, 0x5A, 0x9FF0 * 4},
        {0x0003, 0, 0, 0, ('A' * 32 + 5) * 4 + 2},
    };
    for (const auto &c : cases) {
        board_reset("");
        video(c.ax, c.bx);
        if (c.bank != 0) video(0x4F05, 0, 0, c.bank);
        far_write_byte(0xA000, 0x9FF0, c.value);
        video(0x0013);
        EXPECT_EQ(board_video_memory()[c.at], 0) << c.ax;
    }
    far_write_byte(0xA000, 0x9FF0, 0x5A);  // zeros over written bytes replace them
    far_write_byte(0xA000, 0x9FF0, 0);
    EXPECT_EQ(far_read_byte(0xA000, 0x9FF0), 0);
}

TEST_F(VideoBios, EightLineFontGivesFiftyRowsInTextModesOnly) {
    video(0x1112);
    cpu_regs info = video(0x1130);
    EXPECT_EQ(info.dl, 49);
    EXPECT_EQ(info.cx, 8);
    int columns, rows;
    board_text_screen(&columns, &rows);
    EXPECT_EQ(rows, 50);
    video(0x1114);
    EXPECT_EQ(video(0x1130).dl, 24);
    video(0x0013);
    video(0x1112);
    EXPECT_EQ(video(0x1130).dl, 24);
}

TEST_F(VideoBios, StartRowsAndModeComeFromTheSettings) {
    // clang-format off
    const struct { const char *settings; uint8_t mode, rows_minus_one, char_height; uint16_t equipment; } cases[] = {
        {"", 0x03, 24, 16, 0x20}, {"rows=50", 0x03, 49, 8, 0x20},
        {"rows=43", 0x03, 42, 8, 0x20}, {"startmode=7", 0x07, 24, 16, 0x30},
    };
    // clang-format on
    for (const auto &c : cases) {
        board_reset(c.settings);
        cpu_regs info = video(0x1130);
        EXPECT_EQ(video(0x0F00).al, c.mode) << c.settings;
        EXPECT_EQ(info.dl, c.rows_minus_one) << c.settings;
        EXPECT_EQ(info.cx, c.char_height) << c.settings;
        EXPECT_EQ(far_read_word(0x0040, 0x10) & 0x30, c.equipment) << c.settings;
    }
}

TEST_F(VideoBios, CursorShapeAndPosition) {
    video(0x0100, 0, 0x0D0E);
    EXPECT_EQ(far_read_word(0x0040, 0x60), 0x0D0E);
    video(0x0200, 0, 0, 0x0A05);
    cpu_regs r = video(0x0300);
    EXPECT_EQ(r.dx, 0x0A05);
    EXPECT_EQ(r.cx, 0x0D0E);
}

TEST_F(VideoBios, DacBlockLoadsFromTheProgramsData) {
    uint8_t table[3 * 3] = {0x3F, 0x00, 0x10, 0x01, 0x02, 0x03, 0xFF, 0x7F, 0x40};
    far_ptr p = far_address_of(table);
    cpu_regs r;
    memset(&r, 0, sizeof r);
    r.ax = 0x1012;
    r.bx = 0xFE;
    r.cx = 3;
    r.es = p.seg;
    r.dx = p.off;
    call_interrupt(INT_VIDEO, &r);
    uint8_t rgb[3];
    board_dac(0xFE, rgb);
    EXPECT_EQ(rgb[2], 0x10);
    board_dac(0xFF, rgb);
    EXPECT_EQ(rgb[0], 0x01);
    board_dac(0x00, rgb);  // wraps round to register 0, 6 bits kept
    EXPECT_EQ(rgb[0], 0x3F);
    EXPECT_EQ(rgb[1], 0x3F);
    EXPECT_EQ(rgb[2], 0x00);
}

TEST_F(VideoBios, ModeThirteenLoadsTheDefaultPalette) {
    video(0x0013);
    // clang-format off
    const struct { uint8_t index, r, g, b; } cases[] = {
        {1, 0x00, 0x00, 0x2A}, {6, 0x2A, 0x15, 0x00}, {15, 0x3F, 0x3F, 0x3F},
        {16, 0, 0, 0}, {31, 0x3F, 0x3F, 0x3F}, {32, 0x00, 0x00, 0x3F}, {40, 0x3F, 0x00, 0x00},
        {48, 0x00, 0x3F, 0x00}, {55, 0x00, 0x10, 0x3F}, {104, 0x00, 0x00, 0x1C}, {255, 0, 0, 0},
    };
    // clang-format on
    for (const auto &c : cases) {
        uint8_t rgb[3];
        board_dac(c.index, rgb);
        EXPECT_EQ(rgb[0], c.r) << +c.index;
        EXPECT_EQ(rgb[1], c.g) << +c.index;
        EXPECT_EQ(rgb[2], c.b) << +c.index;
    }
}

TEST_F(VideoBios, DisplayCombinationReportsVgaAndChipsetCallsAreNotAnswered) {
    cpu_regs r = video(0x1A00);
    EXPECT_EQ(r.al, 0x1A);
    EXPECT_EQ(r.bl, 0x08);
    for (uint16_t ax : {0x7000, 0xBF03, 0x6F00, 0x5F00})
        EXPECT_EQ(video(ax).ax, ax) << std::hex << ax;
}

// The restore of a 50-row start as the graphics layer performs it.
TEST_F(VideoBios, FiftyRowRestoreSequence) {
    board_reset("rows=50");
    video(0x0013);
    far_write_word(0x0040, 0x10, (uint16_t)((far_read_word(0x0040, 0x10) & ~0x30) | 0x20));
    far_write_byte(0x0040, 0x87, far_read_byte(0x0040, 0x87) & ~1);
    video(0x0003);
    video(0x1112);
    EXPECT_EQ(video(0x1130).dl + 1, 50);
    far_write_byte(0x0040, 0x87, far_read_byte(0x0040, 0x87) | 1);
    video(0x0100, 0, 0x0607);
    video(0x1200, 0x20);
    EXPECT_TRUE(board_alt_print_screen());
    int columns, rows;
    board_text_screen(&columns, &rows);
    EXPECT_EQ(rows, 50);
}

TEST_F(VideoBios, InterruptCallsAreLoggedWithTheirRegisters) {
    video(0x0013);
    board_interrupt_clear();
    video(0x1012, 0x10, 0x20, 0x30);
    cpu_regs r;
    memset(&r, 0, sizeof r);
    r.ah = 0x01;
    call_interrupt(INT_KEYBOARD, &r);
    ASSERT_EQ(board_interrupt_count(), 2);
    board_interrupt first = board_interrupt_at(0);
    EXPECT_EQ(first.vector, 0x10);
    EXPECT_EQ(first.in.ax, 0x1012);
    EXPECT_EQ(first.in.cx, 0x20);
    EXPECT_EQ(board_interrupt_at(1).vector, 0x16);
    for (int i = 0; i < 1100; i++)
        video(0x0F00);
    EXPECT_EQ(board_interrupt_count(), 1024);
    EXPECT_EQ(board_interrupt_at(1023).in.ax, 0x0F00);
}

TEST_F(VideoBios, OtherVectorsStopTheBoard) {
    cpu_regs r;
    memset(&r, 0, sizeof r);
    EXPECT_EXIT(call_interrupt(0x33, &r), ::testing::ExitedWithCode(2),
                "board: INT 33h is not on this board");
}

}  // namespace
