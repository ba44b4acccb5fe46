// An 8x16 code page 437 font taken at run time from the system's console
// fonts (PSF1 or PSF2 with a Unicode table, gzip-compressed or not). Several
// fonts can be merged: each code keeps the best glyph found (its own
// character before a look-alike). Codes no font has show as a box; 00h, 20h
// and FFh are blank.
#pragma once

#include <stdint.h>

enum { CP437_GLYPH_HEIGHT = 16 };

enum { GLYPH_FALLBACK, GLYPH_ALTERNATE, GLYPH_EXACT };

struct cp437_font {
    uint8_t glyphs[256][CP437_GLYPH_HEIGHT];  // one byte per row, bit 7 leftmost
    uint8_t source[256];                      // GLYPH_*: where each glyph came from
};

// The Unicode character each code page 437 code shows.
extern const uint16_t CP437_UNICODE[256];

// Sets every glyph to its fallback (blank or box).
void cp437_font_clear(cp437_font *font);

// Takes glyphs from a console font file for the codes that have no better
// one yet; false when the file cannot be read as a 16-line font.
bool cp437_font_add(cp437_font *font, const char *path);

// The Debian package that installs the console fonts the board reads.
#define CP437_FONT_PACKAGE "console-setup-linux"

// The console fonts of the usual places merged, loaded once. When none of
// them can be read, the program ends with a one-line message naming the
// font and its package, and exit code 2 (as for a bad board setting).
const cp437_font *cp437_font_default();
