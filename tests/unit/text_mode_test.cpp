// Saving and restoring the start-up text mode, and loading the DAC.
#include <gtest/gtest.h>

#include "graphics.h"
#include "pc/host/board.h"

namespace {

// The AX for the INT 10h font call: VIDEO_FONT in AH, the font function bits in AL.
enum { FONT_8X8 = VIDEO_FONT << 8 | FONT_WITH_MODE | FONT_ROM_8X8 };

// Whether an INT 10h call with this AX (or this AH, when ax_is_ah) was made.
bool video_call_made(uint16_t ax, bool ax_is_ah = false) {
    for (int i = 0; i < board_interrupt_count(); i++) {
        board_interrupt call = board_interrupt_at(i);
        if (call.vector != INT_VIDEO) continue;
        if (ax_is_ah ? call.in.ah == ax : call.in.ax == ax) return true;
    }
    return false;
}

// Reads a word of the BIOS data area at segment 40h.
uint16_t bda_word(uint16_t offset) { return far_read_word(0x40, offset); }

class TextModeTest : public ::testing::Test {
  protected:
    // saved_video_mode is a global, so it is put back to TEXT_MODE_COLOUR, the state that
    // RestoreBeforeTheStartModeIsStoredSetsMode3 expects.
    void TearDown() override { saved_video_mode = TEXT_MODE_COLOUR; }
};

}  // namespace

TEST(TextModeStart, RestoreBeforeTheStartModeIsStoredSetsMode3) {
    board_reset("startmode=7");
    restore_text_mode();
    EXPECT_EQ(board_video_mode(), 3);
    EXPECT_EQ(get_text_rows(), 25);
}

TEST_F(TextModeTest, StandardColourScreenIsSavedAs3AndRestoredWithoutFontLoad) {
    board_reset("rows=25");
    saved_video_mode = get_text_mode();
    EXPECT_EQ(saved_video_mode, 3);
    board_interrupt_clear();
    restore_text_mode();
    EXPECT_EQ(board_video_mode(), 3);
    EXPECT_EQ(get_text_rows(), 25);
    EXPECT_FALSE(video_call_made(FONT_8X8));
    // Bits 4 and 5 of the equipment word at 40h:10h hold 0x20, the value for an 80-column colour
    // screen.
    EXPECT_EQ(bda_word(0x10) & 0x30, 0x20);
}

TEST_F(TextModeTest, FiftyRowScreenIsSavedAs103hAndComesBack) {
    board_reset("rows=50");
    saved_video_mode = get_text_mode();
    EXPECT_EQ(saved_video_mode, 0x103);
    cpu_regs r = {};
    r.ax = 0x0013;  // leave text mode, as a picture would
    call_interrupt(INT_VIDEO, &r);
    board_interrupt_clear();
    restore_text_mode();
    EXPECT_EQ(board_video_mode(), 3);
    EXPECT_EQ(get_text_rows(), 50);
    EXPECT_TRUE(video_call_made(FONT_8X8));
    EXPECT_EQ(bda_word(0x60), 0x0607);  // cursor on scan lines 6 to 7
    EXPECT_EQ(far_read_byte(0x40, 0x87) & 1, 1);
    EXPECT_TRUE(board_alt_print_screen());
}

TEST_F(TextModeTest, MonochromeModeSetsEquipmentBitsBeforeTheModeSet) {
    board_reset("startmode=7");
    saved_video_mode = get_text_mode();
    EXPECT_EQ(saved_video_mode, 7);
    // The equipment bits are cleared here, so the 0x30 seen afterwards must have been written by
    // restore_text_mode itself.
    far_write_word(0x40, 0x10, bda_word(0x10) & ~0x30);
    board_interrupt_clear();
    restore_text_mode();
    EXPECT_EQ(bda_word(0x10) & 0x30, 0x30);
    EXPECT_EQ(board_video_mode(), 7);
    EXPECT_TRUE(video_call_made(VIDEO_SET_MODE, true));
    EXPECT_FALSE(video_call_made(VIDEO_CURSOR_SHAPE, true));
}

TEST_F(TextModeTest, PaletteBlockLoadsTheWholeDac) {
    board_reset("");
    uint8_t table[768];
    // Every value stays within 0..63, the range a DAC register holds.
    for (int i = 0; i < 768; i++)
        table[i] = (uint8_t)((i * 7) % 64);
    board_interrupt_clear();
    set_palette_block(table, 0, 256);
    for (int c = 0; c < 256; c += 51) {
        uint8_t rgb[3];
        board_dac((uint8_t)c, rgb);
        EXPECT_EQ(memcmp(rgb, &table[c * 3], 3), 0) << c;
    }
    // The whole table goes in a single INT 10h call: AX 1012h, starting at register 0 (BX), for
    // 256 registers (CX).
    ASSERT_EQ(board_interrupt_count(), 1);
    board_interrupt call = board_interrupt_at(0);
    EXPECT_EQ(call.in.ax, 0x1012);
    EXPECT_EQ(call.in.bx, 0);
    EXPECT_EQ(call.in.cx, 256);
}

TEST_F(TextModeTest, PaletteBlockLoadsFromAFirstRegister) {
    board_reset("");
    const uint8_t table[6] = {63, 0, 0, 0, 63, 0};
    uint8_t before[3], after[3], rgb[3];
    board_dac(199, before);
    set_palette_block(table, 200, 2);
    board_dac(201, rgb);
    EXPECT_EQ(rgb[1], 63);
    board_dac(199, after);
    // Register 199, just below the first register loaded, keeps its earlier colour.
    EXPECT_EQ(memcmp(before, after, 3), 0);
}
