// The board's compiled-in text font: half blocks that share out the cell
// between them, and a glyph of its own for every code but the blank ones.
// (Its graphic characters are compared with DOSBox's by check_font_dos.sh.)
#include <gtest/gtest.h>
#include <string.h>

#include "pc/host/image/cp437_font.h"

namespace {

enum { UPPER_HALF = 0xDF, LOWER_HALF = 0xDC, LEFT_HALF = 0xDD, RIGHT_HALF = 0xDE };

// Upper and lower half block: each row of the cell in exactly one of them,
// filled; left and right: each column in exactly one of them, in every row.
TEST(Font, HalfBlocksCoverTheCellExactlyOnce) {
    const cp437_font *font = cp437_font_default();
    for (int row = 0; row < CP437_GLYPH_HEIGHT; row++) {
        uint8_t upper = font->glyphs[UPPER_HALF][row], lower = font->glyphs[LOWER_HALF][row];
        EXPECT_TRUE((upper == 0xFF && lower == 0) || (upper == 0 && lower == 0xFF))
            << "row " << row;
        EXPECT_EQ(font->glyphs[LEFT_HALF][row], 0xF0) << "row " << row;
        EXPECT_EQ(font->glyphs[RIGHT_HALF][row], 0x0F) << "row " << row;
    }
}

// 00h, 20h and FFh are blank; every other code shows ink, and no two codes
// look alike (a glyph left out or drawn twice shows here).
TEST(Font, EveryCodeButTheBlankOnesHasAGlyphOfItsOwn) {
    const cp437_font *font = cp437_font_default();
    static const uint8_t blank[CP437_GLYPH_HEIGHT] = {};
    for (int code = 0; code < 256; code++) {
        bool is_blank = memcmp(font->glyphs[code], blank, sizeof blank) == 0;
        EXPECT_EQ(is_blank, code == 0x00 || code == 0x20 || code == 0xFF) << std::hex << code;
        for (int other = 1; other < code && !is_blank; other++)
            EXPECT_NE(memcmp(font->glyphs[code], font->glyphs[other], sizeof blank), 0)
                << std::hex << code << " looks like " << other;
    }
}

}  // namespace
