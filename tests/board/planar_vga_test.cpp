// The VGA's planar memory: map mask, set/reset, bit mask, write and read
// modes, latches, chain-4 over the planes, and the font in plane 2.
#include <gtest/gtest.h>
#include <string.h>

#include "pc/host/board.h"
#include "pc/host/image/cp437_font.h"
#include "pc/pc.h"

namespace {

void set_mode(uint8_t mode) {
    cpu_regs r;
    memset(&r, 0, sizeof r);
    r.al = mode;
    call_interrupt(INT_VIDEO, &r);
}

void seq(uint8_t index, uint8_t value) { port_out_word(0x3C4, (uint16_t)(value << 8 | index)); }
void gc(uint8_t index, uint8_t value) { port_out_word(0x3CE, (uint16_t)(value << 8 | index)); }

// The board keeps byte o of plane p at 4o + p of video memory.
uint8_t &plane(int p, uint16_t offset) { return board_video_memory()[offset * 4 + p]; }

class PlanarVga : public ::testing::Test {
  protected:
    void SetUp() override {
        board_reset("");
        set_mode(0x12);
    }
};

// Each case: plane bytes at A000:0010 before, whether the CPU reads that
// byte first (loading the latches), the registers, the byte it writes, and
// the plane bytes it must leave.
TEST_F(PlanarVga, WritesLeaveThePlaneBytesTheRegistersSay) {
    const struct {
        const char *name;
        uint8_t before[4];
        bool read_first;
        uint8_t map_mask, mode, set_reset, enable, rotate, bit_mask, value;
        uint8_t after[4];
        // clang-format off
    } cases[] = {
        {"mode 0 writes the byte to every plane", {1, 2, 3, 4}, false,
         0x0F, 0, 0, 0, 0, 0xFF, 0xA5, {0xA5, 0xA5, 0xA5, 0xA5}},
        {"map mask keeps planes 1 and 3", {1, 2, 3, 4}, false,
         0x05, 0, 0, 0, 0, 0xFF, 0xA5, {0xA5, 2, 0xA5, 4}},
        {"set/reset colour 10 into one masked pixel", {0x00, 0x00, 0xFF, 0xFF}, true,
         0x0F, 0, 0x0A, 0x0F, 0, 0x80, 0x00, {0x00, 0x80, 0x7F, 0xFF}},
        {"enable set/reset only for planes 0 and 1", {0, 0, 0, 0}, true,
         0x0F, 0, 0x01, 0x03, 0, 0xFF, 0x3C, {0xFF, 0x00, 0x3C, 0x3C}},
        {"bits outside the mask come from stale latches", {0xFF, 0xFF, 0xFF, 0xFF}, false,
         0x0F, 0, 0, 0, 0, 0x0F, 0xFF, {0x0F, 0x0F, 0x0F, 0x0F}},
        {"rotate right by one", {0, 0, 0, 0}, false,
         0x0F, 0, 0, 0, 0x01, 0xFF, 0x01, {0x80, 0x80, 0x80, 0x80}},
        {"XOR with the latches", {0x0F, 0xF0, 0x00, 0xFF}, true,
         0x0F, 0, 0, 0, 0x18, 0xFF, 0xFF, {0xF0, 0x0F, 0xFF, 0x00}},
        {"AND with the latches", {0x0F, 0xF0, 0x00, 0xFF}, true,
         0x0F, 0, 0, 0, 0x08, 0xFF, 0x3C, {0x0C, 0x30, 0x00, 0x3C}},
        {"mode 2 spreads the colour bits", {0x00, 0xFF, 0x00, 0xFF}, true,
         0x0F, 2, 0, 0, 0, 0xF0, 0x05, {0xF0, 0x0F, 0xF0, 0x0F}},
        {"mode 3 masks set/reset with the byte", {0x00, 0x00, 0xFF, 0xFF}, true,
         0x0F, 3, 0x03, 0, 0, 0xFF, 0x3C, {0x3C, 0x3C, 0xC3, 0xC3}},
    };
    // clang-format on
    const uint16_t at = 0x10;
    for (const auto &c : cases) {
        for (int p = 0; p < 4; p++)
            plane(p, at) = c.before[p];
        seq(2, c.map_mask);
        gc(5, c.mode);
        gc(0, c.set_reset);
        gc(1, c.enable);
        gc(3, c.rotate);
        gc(8, c.bit_mask);
        if (c.read_first) far_read_byte(0xA000, at);
        far_write_byte(0xA000, at, c.value);
        for (int p = 0; p < 4; p++)
            EXPECT_EQ(plane(p, at), c.after[p]) << c.name << ", plane " << p;
        set_mode(0x12);  // registers and latches back to the BIOS state
    }
}

TEST_F(PlanarVga, ReadsLoadTheLatchesAndPickAPlaneOrCompareColours) {
    const uint8_t bytes[4] = {0x11, 0x22, 0x44, 0x88};
    for (int p = 0; p < 4; p++)
        plane(p, 7) = bytes[p];
    for (int p = 0; p < 4; p++) {
        gc(4, (uint8_t)p);
        EXPECT_EQ(far_read_byte(0xA000, 7), bytes[p]) << p;
    }
    // Write mode 1 copies the four latches to another byte.
    gc(5, 0x01);
    far_write_byte(0xA000, 9, 0x00);
    for (int p = 0; p < 4; p++)
        EXPECT_EQ(plane(p, 9), bytes[p]) << p;
    // Read mode 1: bits 0 and 4 have colour 1, bits 3 and 7 colour 8.
    gc(5, 0x08);
    // clang-format off
    const struct { uint8_t compare, care, bits; } compares[] = {
        {0x01, 0x0F, 0x11}, {0x08, 0x0F, 0x88}, {0x03, 0x0F, 0x00},
        {0x00, 0x01, 0xEE},  // only plane 0 counts
    };
    // clang-format on
    for (const auto &c : compares) {
        gc(2, c.compare);
        gc(7, c.care);
        EXPECT_EQ(far_read_byte(0xA000, 7), c.bits) << +c.compare << " " << +c.care;
    }
}

TEST_F(PlanarVga, ChainFourSpreadsBytesOverThePlanes) {
    set_mode(0x13);
    far_write_byte(0xA000, 0x0105, 0x77);
    EXPECT_EQ(board_video_memory()[0x0105], 0x77);  // linear as PIXOVA sees it
    seq(4, 0x06);                                   // chain-4 off
    gc(5, 0x00);
    gc(4, 0x01);
    EXPECT_EQ(far_read_byte(0xA000, 0x0105 / 4), 0x77);
}

TEST_F(PlanarVga, NoWindowWhereTheMemoryMapPutsThePlanesElsewhere) {
    gc(6, 0x0D);  // B800h
    far_write_byte(0xA000, 0, 0x5A);
    EXPECT_EQ(plane(0, 0), 0);
    EXPECT_EQ(far_read_byte(0xA000, 0), 0xFF);
}

// The capture sequence of a program reading the font: plane 2 reached at
// A000h, 32 bytes a character, then text access restored.
TEST(PlanarFont, TextModeSetPutsTheScreenFontInPlaneTwo) {
    board_reset("");
    set_mode(0x12);
    set_mode(0x03);
    const cp437_font *font = cp437_font_default();
    const uint16_t to_font[] = {0x0402, 0x0704, 0x0204, 0x0005, 0x0006};
    const uint16_t to_text[] = {0x0302, 0x0304, 0x0004, 0x1005, 0x0E06};
    for (int i = 0; i < 5; i++)
        port_out_word(i < 2 ? 0x3C4 : 0x3CE, to_font[i]);
    for (int c = 0; c < 256; c++)
        for (int row = 0; row < 32; row++) {
            uint8_t expected = row < 16 ? font->glyphs[c][row] : 0;
            ASSERT_EQ(far_read_byte(0xA000, (uint16_t)(c * 32 + row)), expected)
                << "character " << c << " row " << row;
        }
    for (int i = 0; i < 5; i++)
        port_out_word(i < 2 ? 0x3C4 : 0x3CE, to_text[i]);
    far_write_word(0xB800, 0, 0x1F41);
    int columns, rows;
    EXPECT_EQ(board_text_screen(&columns, &rows)[0], 0x41);
}

}  // namespace
