// The Amiga's text fonts as SAUCE names them. Each shows ISO 8859-1
// (codes 20h-7Eh and A0h-FFh; the control codes, 7Fh and 80h-9Fh are
// blank) in 8x16 cells: the Amiga's 8x8 fonts on its 640x200 screen, whose
// pixels are twice as high as wide. The glyphs are the project's own, drawn
// by tools/make_font.cpp from its 8x8 drawings by the styles below, and
// kept in pc/host/image/glyphs_amiga.bin: the fonts in this table's order,
// 256 glyphs of 16 rows each.
#pragma once

#include <stdint.h>

enum { AMIGA_FONT_GLYPHS = 256, AMIGA_FONT_HEIGHT = 16, AMIGA_FONT_COUNT = 8 };

// ISO 8859-1's number as a code page.
enum { AMIGA_CODE_PAGE = 819 };

// How a font's glyphs are drawn from the 8x8 drawings, before each row is
// doubled. Topaz's strokes are two pixels wide (bold); the scene's fonts
// have thin ones.
enum amiga_style_bits {
    AMIGA_THIN = 1,            // a two-pixel stroke keeps its left pixel
    AMIGA_THIN_RIGHT = 2,      // ... its right pixel
    AMIGA_SERIFS = 4,          // letters' stems stand on one-pixel feet (Kickstart 1.x)
    AMIGA_SQUARE = 8,          // diagonal steps filled: square corners
    AMIGA_JOINING_LINES = 16,  // the + forms: | / \ run through the cell, _ and - across it
};

struct amiga_font {
    const char *name;  // as SAUCE writes it
    unsigned style;    // amiga_style_bits
    const char *description;
};

extern const amiga_font AMIGA_FONTS[AMIGA_FONT_COUNT];
