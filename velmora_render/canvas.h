// The renderer's picture: a grid of text cells as wide as the file says and
// as long as it runs, with what the file says about drawing it (iCE colours,
// letter spacing, aspect ratio, a font name) and, for the formats that carry
// them, its own palette, font or per-cell colours.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    CANVAS_MAX_COLUMNS = 4096,
    CANVAS_MAX_LINES = 65535,
    CANVAS_MAX_CELLS = 16 * 1024 * 1024,  // 32 MiB of cells at most
    CANVAS_CELL_BYTES = 2,                // character, then attribute
    CANVAS_COLOURS = 16,
    CANVAS_FONT_MAX_HEIGHT = 32,
    CANVAS_FONT_NAME_MAX = 22,
};

// In a canvas of true colours, a per-cell colour with this bit is the
// file's own 0xRRGGBB; without it the cell's attribute gives that colour.
static const uint32_t CELL_OWN_COLOUR = 0x1000000;

// SAUCE's aspect-ratio field: no preference, drawn for a display with tall
// pixels (stretch by 1.35 on square pixels), or for square pixels.
enum canvas_aspect : uint8_t { ASPECT_NONE, ASPECT_LEGACY, ASPECT_SQUARE };

struct rgb_colour {
    uint8_t red, green, blue;
};

// A font of its own: height rows of 8 pixels per glyph (bit 7 the leftmost),
// glyph after glyph.
struct canvas_font {
    uint8_t height;   // 1..32; 0 while the canvas has no font of its own
    uint16_t glyphs;  // 256 or 512
    uint8_t *bitmaps;
};

struct canvas {
    uint16_t columns;  // 1..CANVAS_MAX_COLUMNS
    uint32_t lines;    // lines the picture holds; cells beyond a write are 0
    uint32_t capacity;
    uint8_t *cells;  // lines x columns x (character, attribute)
    // Per-cell colours (foreground, then background, as 0xRRGGBB), for a
    // format that gives every cell its own; null otherwise.
    uint32_t *cell_colours;
    // The per-cell colours are the file's 24-bit colours for some cells
    // (marked CELL_OWN_COLOUR), drawn as a true-colour picture; false when
    // every cell has its colours there (TundraDraw).
    bool true_colour;
    bool ice;                // attribute bit 7 is a bright background, not blink
    uint8_t letter_spacing;  // 8 or 9 pixels a column; 0 when the file does not say
    canvas_aspect aspect;
    char font_name[CANVAS_FONT_NAME_MAX + 1];  // SAUCE's, "" when none
    bool has_palette;
    rgb_colour palette[CANVAS_COLOURS];  // the file's own colours, 8 bits each
    canvas_font font;
    bool too_large;      // a write lay beyond the caps
    bool out_of_memory;  // memory ran out growing the canvas
    bool utf8;           // text read from UTF-8
    // UTF-8 characters without a code page 437 code (and bytes not UTF-8),
    // drawn as UTF8_REPLACEMENT (utf8_text.h).
    uint32_t characters_replaced;
};

// An empty canvas of columns 1..CANVAS_MAX_COLUMNS; false when out of range.
bool canvas_start(canvas *c, uint16_t columns);
void canvas_free(canvas *c);
// Grows the canvas to hold lines 0..lines-1; false past the caps (too_large
// set) or when memory runs out (out_of_memory set).
bool canvas_reserve(canvas *c, uint32_t lines);
// The picture holds at least lines lines (new ones zero); false as for
// canvas_reserve.
bool canvas_grow(canvas *c, uint32_t lines);
// Lays the cells out at a new width, 1..CANVAS_MAX_COLUMNS: each line cut
// or filled out with empty cells; false when out of memory (the canvas as
// it was).
bool canvas_set_columns(canvas *c, uint16_t columns);
// Writes a cell at 0-based (line, column), growing the picture to that line;
// false for a column beyond the width or when the canvas cannot grow.
bool canvas_put(canvas *c, uint32_t line, uint16_t column, uint8_t character, uint8_t attribute);
// The 2 * columns bytes of a 0-based line below c->lines.
// (Lines below c->lines may be unwritten: they read as zero bytes.)
const uint8_t *canvas_line(const canvas *c, uint32_t line);
// A copy of the canvas's lines with its cells, per-cell colours and fields
// (not its own font: text art has none); false when out of memory.
bool canvas_copy(const canvas *from, canvas *to);
// Per-cell colours for every cell, present and to come; false when out of memory.
bool canvas_use_cell_colours(canvas *c);
// The font of its own, zeroed; false for a height outside 1..32 or out of memory.
bool canvas_set_font(canvas *c, uint8_t height, uint16_t glyphs);
// A colour given as three 6-bit DAC values, widened to 8 bits as the VGA's
// 6-bit levels spread over 0..255 (63 -> 255, 42 -> 170, 21 -> 85).
rgb_colour dac_colour(uint8_t red, uint8_t green, uint8_t blue);
// The glyph a cell shows: with a 512-glyph font, attribute bit 3 picks the
// second 256, as the VGA's character-map select does.
uint16_t canvas_glyph(const canvas *c, uint8_t character, uint8_t attribute);
