// The board's 8x16 code page 437 text font: the project's own, drawn by
// tools/make_font.cpp and compiled into the programs, so nothing is read at
// start-up. Its graphic characters have the VGA's geometry; 00h, 20h and
// FFh are blank.
#pragma once

#include <stdint.h>

#include "pc/host/image/code_pages.h"

enum { CP437_GLYPH_HEIGHT = 16 };

struct cp437_font {
    uint8_t glyphs[256][CP437_GLYPH_HEIGHT];  // one byte per row, bit 7 leftmost
};

// The compiled-in font.
extern const cp437_font CP437_FONT_8X16;

// The font the board draws text with.
const cp437_font *cp437_font_default();
