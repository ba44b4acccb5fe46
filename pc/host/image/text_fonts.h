// The text fonts for pictures of text art, looked up by name: code page 437
// and the DOS code pages 737, 775, 850, 852, 855, 857, 860, 861, 862, 863,
// 865, 866 and 869, in 8x16 cells (80x25 text), 8x8 cells (80x50), 8x14
// cells (the EGA's) and 8x19 cells (the VGA's 640x480 graphics mode), and
// the Amiga's fonts (amiga_fonts.h). All are the project's own, drawn by
// tools/make_font.cpp: for the PC's, a store of glyphs by
// character (Unicode code point) for each cell size, and a code page's font
// is its characters' glyphs, so a character looks the same in every code
// page that has it.
#pragma once

#include <stdint.h>

enum { TEXT_FONT_GLYPHS = 256, TEXT_FONT_MAX_HEIGHT = 19 };

struct text_font {
    int height;     // rows of each glyph: 16, 8, 14 or 19
    int code_page;  // 437, 737, ...; 819 (ISO 8859-1) for the Amiga fonts
    // Rows 0 to height - 1 of each code's glyph, one byte a row, bit 7 the
    // leftmost of 8 pixels; the rows below are 0.
    uint8_t glyphs[TEXT_FONT_GLYPHS][TEXT_FONT_MAX_HEIGHT];
};

// Fills *font with the font NAME names (any case, trailing blanks ignored)
// and returns true; false, *font untouched, for a name it does not know or
// a font it has not. Names:
// - "80x25" (code page 437 in 8x16) and "80x50" (437 in 8x8);
// - "cpNNN": code page NNN in 8x16 ("cp437" is "80x25");
// - SAUCE font names: "IBM VGA" (8x16), "IBM VGA50" and "IBM EGA43" (8x8),
//   "IBM EGA" (8x14) and "IBM VGA25G" (8x19), each alone (code page 437)
//   or with a code page: "IBM VGA 866".
// - the Amiga fonts (amiga_fonts.h): "Amiga Topaz 1", "Amiga Topaz 1+",
//   "Amiga Topaz 2", "Amiga Topaz 2+", "Amiga P0T-NOoDLE", "Amiga
//   MicroKnight", "Amiga MicroKnight+", "Amiga mOsOul" (ISO 8859-1, code
//   page 819, in 8x16).
// Other code pages and other machines' fonts are not offered.
bool text_font_find(const char *name, text_font *font);

// Fills *font with code page CODE_PAGE's font in cells of HEIGHT rows (16,
// 8, 14 or 19); false, *font untouched, when there is no such font.
bool text_font_make(int code_page, int height, text_font *font);

// The names for a list of fonts (a manual page, a usage text): each with
// what it gives, in the order to show them; COUNT gets their number.
struct text_font_name {
    const char *name;
    const char *description;
};
const text_font_name *text_font_names(int *count);
