// make_font DIR: draws the text fonts and writes them into DIR
// (pc/host/image), from where the programs compile them in:
// - font_8x16.bin: the board's code page 437 font, 4096 bytes: 256 glyphs
//   of 16 rows, one byte a row, bit 7 the leftmost pixel;
// - glyphs_8x16.bin, glyphs_8x8.bin, glyphs_8x14.bin, glyphs_8x19.bin: the
//   glyph stores, every character the code pages' fonts of that size show,
//   in ascending order of code point, each as its code point (two bytes,
//   low byte first) and its rows;
// - glyphs_amiga.bin: the Amiga fonts (pc/host/image/amiga_fonts.h), from
//   the 8x8 glyphs by each font's style, rows doubled.
//
// Four kinds of glyph:
// - graphic characters by the rules of the VGA's character cell: the shades
//   (B0h-B2h) as repeating tiles, the line-drawing characters (B3h-DAh) from
//   the lines each one joins, the blocks and half blocks (DBh-DFh) and the
//   filled square (FEh) as rectangles; the upper and lower half block split
//   the cell's rows between them, so half-block art shows no seam;
// - letters, digits, signs and symbols from the drawings (font_drawings_*);
// - letters that look alike in two scripts (Latin A, Greek Alpha, Cyrillic
//   A) as one drawing;
// - accented letters as a base letter with a mark above, beside or below.
// The rules take the cell height from a geometry record, so that a cell
// size needs a record and drawings of its own, nothing more. Every
// character of every code page must come out drawn at each size.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "font_drawings.h"
#include "pc/host/image/amiga_fonts.h"
#include "pc/host/image/code_pages.h"

namespace {

enum { CODE_POINTS = 0x10000, WIDTH = 8, MAX_HEIGHT = 19, LAST_COLUMN = WIDTH - 1 };

enum { SHADES = 3, SHADE_MAX_ROWS = 4, MARK_MAX_ROWS = 3 };

// The marks of accented letters. Those up to APOSTROPHE go above the letter
// (the apostrophe beside its top, as the caron of d, l and t), the rest
// below it.
enum mark_kind {
    ACUTE,
    GRAVE,
    CIRCUMFLEX,
    DIAERESIS,
    RING,
    TILDE,
    CARON,
    BREVE,
    MACRON,
    DOT_ABOVE,
    DOUBLE_ACUTE,
    DIALYTIKA_TONOS,
    TURNED_COMMA,
    APOSTROPHE,
    CEDILLA,
    OGONEK,
    MARKS
};

// Where the rules put things in a cell of one height (rows from 0 at the
// top), and the drawings of that size (none for a size whose glyphs are
// derived from the 8x16 ones).
struct cell_geometry {
    int height;
    int line_row;        // a single horizontal line; a double one adds the row two above
    int lower_half_top;  // first row of the lower half block; the upper one has those above
    int square_top, square_bottom, square_left, square_right;  // the filled square FEh
    const char *shades[SHADES][SHADE_MAX_ROWS];  // B0h-B2h: rows repeated down the cell
    int capital_top;                             // first row of a capital letter
    int small_mark_bottom;                       // last row of a mark over a small letter
    int capital_mark_bottom;                     // last row of a mark over a capital letter
    int capital_mark_gap;                        // free rows between that mark and the capital
    int below_top;                               // first row of a mark below the letter
    const char *marks[MARKS][MARK_MAX_ROWS];     // each mark's rows, top to bottom
    const char *drawings;
};

// clang-format off
const cell_geometry CELL_8X16 = {
    .height = 16, .line_row = 7, .lower_half_top = 7,
    .square_top = 4, .square_bottom = 10, .square_left = 1, .square_right = 5,
    .shades = {{"...#...#", ".#...#.."}, {".#.#.#.#", "#.#.#.#."}, {"##.###.#", ".###.###"}},
    .capital_top = 2, .small_mark_bottom = 3, .capital_mark_bottom = 1, .capital_mark_gap = 1,
    .below_top = 12,
    .marks = {
        {"....##..", "...##..."},              // acute
        {"..##....", "...##..."},              // grave
        {"..###...", ".##.##.."},              // circumflex
        {".##.##.."},                          // diaeresis
        {"..###...", ".##.##..", "..###..."},  // ring
        {".###.##.", "##.###.."},              // tilde
        {".##.##..", "..###..."},              // caron
        {".##..##.", "..####.."},              // breve
        {".#####.."},                          // macron
        {"...##..."},                          // dot above
        {"..##.##.", ".##.##.."},              // double acute
        {"...#....", ".#.#.#.."},              // dialytika tonos
        {"...#....", "...##..."},              // turned comma
        {"......##", "......#."},              // apostrophe
        {"....##..", "..###..."},              // cedilla
        {"....##..", ".....##."},              // ogonek
    },
    .drawings = DRAWINGS_8X16,
};

const cell_geometry CELL_8X8 = {
    .height = 8, .line_row = 4, .lower_half_top = 4,
    .square_top = 2, .square_bottom = 5, .square_left = 2, .square_right = 5,
    .shades = {{"..#...#.", "#...#..."}, {".#.#.#.#", "#.#.#.#."},
               {"##.##.##", ".###.###", "##.##.##", "###.###."}},
    .capital_top = 0, .small_mark_bottom = 0, .capital_mark_bottom = 0, .capital_mark_gap = 0,
    .below_top = 7,
    .marks = {
        {"....##.."},              // acute
        {"..##...."},              // grave
        {"..###...", ".##.##.."},  // circumflex
        {".##.##.."},              // diaeresis
        {"..###...", "..#.#..."},  // ring
        {".###.##."},              // tilde
        {".##.##.."},              // caron
        {".##..##."},              // breve
        {".#####.."},              // macron
        {"...##..."},              // dot above
        {".##.##.."},              // double acute
        {".#.#.#.."},              // dialytika tonos
        {"...##..."},              // turned comma
        {"......##"},              // apostrophe
        {"...##..."},              // cedilla
        {".....##."},              // ogonek
    },
    .drawings = DRAWINGS_8X8,
};

// The EGA's 8x14 cells and the VGA's 8x19 cells of its 640x480 graphics
// mode: the graphic characters by the rules, the others derived from the
// 8x16 glyphs (derive_glyph).
const cell_geometry CELL_8X14 = {
    .height = 14, .line_row = 6, .lower_half_top = 7,
    .square_top = 3, .square_bottom = 9, .square_left = 1, .square_right = 5,
    .shades = {{"...#...#", ".#...#.."}, {".#.#.#.#", "#.#.#.#."}, {"##.###.#", ".###.###"}},
    .capital_top = 0, .small_mark_bottom = 0, .capital_mark_bottom = 0, .capital_mark_gap = 0,
    .below_top = 0, .marks = {}, .drawings = nullptr,
};

const cell_geometry CELL_8X19 = {
    .height = 19, .line_row = 8, .lower_half_top = 9,
    .square_top = 5, .square_bottom = 11, .square_left = 1, .square_right = 5,
    .shades = {{"...#...#", ".#...#.."}, {".#.#.#.#", "#.#.#.#."}, {"##.###.#", ".###.###"}},
    .capital_top = 0, .small_mark_bottom = 0, .capital_mark_bottom = 0, .capital_mark_gap = 0,
    .below_top = 0, .marks = {}, .drawings = nullptr,
};
// clang-format on

// Columns of the vertical lines: a single line is two pixels wide at the
// middle; a double line is two such lines with one free column (the
// channel) between them.
enum {
    SINGLE_LINE_LEFT = 3,
    SINGLE_LINE_RIGHT = 4,
    DOUBLE_LINE_LEFT = 2,
    DOUBLE_LINE_RIGHT = 6,
    CHANNEL_COLUMN = 4,
};

// The glyphs of one cell size, by code point, and which of them are drawn.
struct glyph_store {
    const cell_geometry *cell;
    uint8_t glyphs[CODE_POINTS][MAX_HEIGHT];
    bool drawn[CODE_POINTS];
};

// The glyph of a character, counted as drawn from now on.
uint8_t *glyph_of(glyph_store *store, uint16_t code_point) {
    store->drawn[code_point] = true;
    return store->glyphs[code_point];
}

// The glyph of a code page 437 code (the rules' tables name those).
uint8_t *cp437_glyph(glyph_store *store, uint8_t code) {
    return glyph_of(store, CP437_UNICODE[code]);
}

// ---- Rectangles ----------------------------------------------------------------

// Sets (ink) or clears the pixels of columns left..right, rows top..bottom.
void paint(uint8_t *glyph, int left, int top, int right, int bottom, bool ink) {
    uint8_t bits = (uint8_t)((0xFF >> left) & (0xFF << (LAST_COLUMN - right)));
    for (int row = top; row <= bottom; row++)
        glyph[row] = ink ? glyph[row] | bits : glyph[row] & ~bits;
}

void fill(uint8_t *glyph, int left, int top, int right, int bottom) {
    paint(glyph, left, top, right, bottom, true);
}

void clear(uint8_t *glyph, int left, int top, int right, int bottom) {
    paint(glyph, left, top, right, bottom, false);
}

// ---- Shades ---------------------------------------------------------------------

// Light, medium and dark shade: the geometry's rows repeated down the cell.
void draw_shades(glyph_store *store) {
    enum { LIGHT_SHADE = 0xB0 };
    for (int shade = 0; shade < SHADES; shade++) {
        const char *const *rows = store->cell->shades[shade];
        int count = 0;
        while (count < SHADE_MAX_ROWS && rows[count] != nullptr)
            count++;
        uint8_t *glyph = cp437_glyph(store, (uint8_t)(LIGHT_SHADE + shade));
        for (int y = 0; y < store->cell->height; y++)
            for (int x = 0; x < WIDTH; x++)
                if (rows[y % count][x] == '#') fill(glyph, x, y, x, y);
    }
}

// ---- Line drawing -----------------------------------------------------------------

enum line_kind { NO_LINE, SINGLE_LINE, DOUBLE_LINE };

// Each line-drawing character by the lines leaving it up, down, left and
// right: '.' none, 's' single, 'd' double.
const struct {
    uint8_t code;
    char arms[5];
} LINE_CHARACTERS[] = {
    {0xB3, "ss.."}, {0xB4, "sss."}, {0xB5, "ssd."}, {0xB6, "dds."}, {0xB7, ".ds."}, {0xB8, ".sd."},
    {0xB9, "ddd."}, {0xBA, "dd.."}, {0xBB, ".dd."}, {0xBC, "d.d."}, {0xBD, "d.s."}, {0xBE, "s.d."},
    {0xBF, ".ss."}, {0xC0, "s..s"}, {0xC1, "s.ss"}, {0xC2, ".sss"}, {0xC3, "ss.s"}, {0xC4, "..ss"},
    {0xC5, "ssss"}, {0xC6, "ss.d"}, {0xC7, "dd.s"}, {0xC8, "d..d"}, {0xC9, ".d.d"}, {0xCA, "d.dd"},
    {0xCB, ".ddd"}, {0xCC, "dd.d"}, {0xCD, "..dd"}, {0xCE, "dddd"}, {0xCF, "s.dd"}, {0xD0, "d.ss"},
    {0xD1, ".sdd"}, {0xD2, ".dss"}, {0xD3, "d..s"}, {0xD4, "s..d"}, {0xD5, ".s.d"}, {0xD6, ".d.s"},
    {0xD7, "ddss"}, {0xD8, "ssdd"}, {0xD9, "s.s."}, {0xDA, ".s.s"},
};

line_kind kind_of(char arm) {
    return arm == 'd' ? DOUBLE_LINE : arm == 's' ? SINGLE_LINE : NO_LINE;
}

// A line-drawing character in three steps:
// 1. The hub, where the lines meet, is as wide as the vertical lines and as
//    high as the horizontal ones; each line is a band from the cell's edge
//    to the hub, and hub and bands are filled.
// 2. A double line is a band with a free channel in its middle. The channel
//    runs on through the hub when the line goes on at the other side, into
//    the hub as far as the crossing channel when the crossing line is double
//    (so the two channels join and the outer lines turn the corner), and
//    stops at the hub otherwise.
// 3. A single line that crosses the whole cell is drawn over the channels.
// Example, B9h (double lines up, down and left): the vertical channel runs
// through; the left channel enters the hub to the vertical channel, which
// splits the inner vertical line at the junction:
//   ..##.##.   rows above
//   ####.##.   the left line's upper row
//   .....##.   its channel
//   ####.##.   its lower row (the single line's row)
//   ..##.##.   rows below
void draw_line_character(uint8_t *glyph, const cell_geometry *cell, const char *arms) {
    line_kind up = kind_of(arms[0]), down = kind_of(arms[1]);
    line_kind left = kind_of(arms[2]), right = kind_of(arms[3]);
    bool vertical_double = up == DOUBLE_LINE || down == DOUBLE_LINE;
    bool horizontal_double = left == DOUBLE_LINE || right == DOUBLE_LINE;
    int hub_left = vertical_double ? DOUBLE_LINE_LEFT : SINGLE_LINE_LEFT;
    int hub_right = vertical_double ? DOUBLE_LINE_RIGHT : SINGLE_LINE_RIGHT;
    int hub_bottom = cell->line_row, hub_top = horizontal_double ? hub_bottom - 2 : hub_bottom;
    int bottom = cell->height - 1, channel_row = cell->line_row - 1;

    fill(glyph, hub_left, hub_top, hub_right, hub_bottom);
    if (up) fill(glyph, hub_left, 0, hub_right, hub_top - 1);
    if (down) fill(glyph, hub_left, hub_bottom + 1, hub_right, bottom);
    if (left) fill(glyph, 0, hub_top, hub_left - 1, hub_bottom);
    if (right) fill(glyph, hub_right + 1, hub_top, LAST_COLUMN, hub_bottom);

    if (up == DOUBLE_LINE) {
        int end = down == DOUBLE_LINE ? bottom : horizontal_double ? channel_row : hub_top - 1;
        clear(glyph, CHANNEL_COLUMN, 0, CHANNEL_COLUMN, end);
    }
    if (down == DOUBLE_LINE) {
        int start = up == DOUBLE_LINE ? 0 : horizontal_double ? channel_row : hub_bottom + 1;
        clear(glyph, CHANNEL_COLUMN, start, CHANNEL_COLUMN, bottom);
    }
    if (left == DOUBLE_LINE) {
        int end = right == DOUBLE_LINE ? LAST_COLUMN
                  : vertical_double    ? CHANNEL_COLUMN
                                       : hub_left - 1;
        clear(glyph, 0, channel_row, end, channel_row);
    }
    if (right == DOUBLE_LINE) {
        int start = left == DOUBLE_LINE ? 0 : vertical_double ? CHANNEL_COLUMN : hub_right + 1;
        clear(glyph, start, channel_row, LAST_COLUMN, channel_row);
    }

    if (up == SINGLE_LINE && down == SINGLE_LINE)
        fill(glyph, SINGLE_LINE_LEFT, 0, SINGLE_LINE_RIGHT, bottom);
    if (left == SINGLE_LINE && right == SINGLE_LINE)
        fill(glyph, 0, cell->line_row, LAST_COLUMN, cell->line_row);
}

void draw_line_characters(glyph_store *store) {
    for (const auto &character : LINE_CHARACTERS)
        draw_line_character(cp437_glyph(store, character.code), store->cell, character.arms);
}

// ---- Blocks ---------------------------------------------------------------------

enum {
    FULL_BLOCK = 0xDB,
    LOWER_HALF = 0xDC,
    LEFT_HALF = 0xDD,
    RIGHT_HALF = 0xDE,
    UPPER_HALF = 0xDF,
    SQUARE = 0xFE,
};

// The blocks, the half blocks (the upper and the lower one share out the
// rows, the left and right one the columns) and the filled square.
void draw_blocks(glyph_store *store) {
    const cell_geometry *c = store->cell;
    int bottom = c->height - 1, half_width = WIDTH / 2;
    fill(cp437_glyph(store, FULL_BLOCK), 0, 0, LAST_COLUMN, bottom);
    fill(cp437_glyph(store, LOWER_HALF), 0, c->lower_half_top, LAST_COLUMN, bottom);
    fill(cp437_glyph(store, LEFT_HALF), 0, 0, half_width - 1, bottom);
    fill(cp437_glyph(store, RIGHT_HALF), half_width, 0, LAST_COLUMN, bottom);
    fill(cp437_glyph(store, UPPER_HALF), 0, 0, LAST_COLUMN, c->lower_half_top - 1);
    fill(cp437_glyph(store, SQUARE), c->square_left, c->square_top, c->square_right,
         c->square_bottom);
}

// The inverse bullet and inverse circle: the cell in ink, the shape of the
// bullet or circle left free.
const struct { uint8_t code, shape; } INVERSES[] = {{0x08, 0x07}, {0x0A, 0x09}};

void draw_inverses(glyph_store *store) {
    for (const auto &inverse : INVERSES) {
        const uint8_t *shape = cp437_glyph(store, inverse.shape);
        uint8_t *glyph = cp437_glyph(store, inverse.code);
        for (int row = 0; row < store->cell->height; row++)
            glyph[row] = (uint8_t)~shape[row];
    }
}

// ---- Drawings ---------------------------------------------------------------------

// Reads the drawings into the store: a line of code points, then a line per
// row. False (with a message) for a drawing that is not a full glyph.
bool read_drawings(glyph_store *store) {
    const char *line = store->cell->drawings;
    while (*line != '\0') {
        unsigned codes[WIDTH];
        int count = 0, used = 0;
        while (*line == '\n')
            line++;
        if (*line == '\0') break;
        while (count < WIDTH && sscanf(line, "%4x%n", &codes[count], &used) == 1) {
            count++;
            line += used;
        }
        line = strchr(line, '\n') + 1;
        for (int row = 0; row < store->cell->height; row++, line = strchr(line, '\n') + 1)
            for (int k = 0; k < count; k++)
                for (int x = 0; x < WIDTH; x++) {
                    char pixel = line[k * (WIDTH + 1) + x];
                    if (pixel != '#' && pixel != '.') {
                        fprintf(stderr, "make_font: %dx%d glyph %04X row %d: '%c'\n", WIDTH,
                                store->cell->height, codes[k], row, pixel);
                        return false;
                    }
                    uint8_t *glyph = glyph_of(store, (uint16_t)codes[k]);
                    if (pixel == '#') fill(glyph, x, row, x, row);
                }
    }
    return true;
}

// Characters with no ink: the null character, the space and the no-break
// space.
const uint16_t BLANKS[] = {0x0000, 0x0020, 0x00A0};

void draw_blanks(glyph_store *store) {
    for (uint16_t blank : BLANKS)
        glyph_of(store, blank);
}

// Characters that look like another one: Greek and Cyrillic letters shaped
// as Latin ones or as each other, and the soft hyphen as the hyphen.
// clang-format off
const struct { uint16_t character, same_as; } LOOKALIKES[] = {
    {0x0391, 'A'}, {0x0392, 'B'}, {0x0395, 'E'}, {0x0396, 'Z'}, {0x0397, 'H'}, {0x0399, 'I'},
    {0x039A, 'K'}, {0x039C, 'M'}, {0x039D, 'N'}, {0x039F, 'O'}, {0x03A1, 'P'}, {0x03A4, 'T'},
    {0x03A5, 'Y'}, {0x03A7, 'X'}, {0x03BC, 0x00B5}, {0x03BF, 'o'},
    {0x0405, 'S'}, {0x0406, 'I'}, {0x0408, 'J'}, {0x0410, 'A'}, {0x0412, 'B'}, {0x0413, 0x0393},
    {0x0415, 'E'}, {0x041A, 'K'}, {0x041C, 'M'}, {0x041D, 'H'}, {0x041E, 'O'}, {0x041F, 0x03A0},
    {0x0420, 'P'}, {0x0421, 'C'}, {0x0422, 'T'}, {0x0424, 0x03A6}, {0x0425, 'X'},
    {0x0430, 'a'}, {0x0435, 'e'}, {0x043E, 'o'}, {0x0440, 'p'}, {0x0441, 'c'}, {0x0443, 'y'},
    {0x0445, 'x'}, {0x0455, 's'}, {0x0456, 'i'}, {0x0458, 'j'},
    {0x00AD, '-'}, {0x0110, 0x00D0},
};
// clang-format on

// Lookalikes of characters the store does not hold are left out.
void draw_lookalikes(glyph_store *store) {
    for (const auto &pair : LOOKALIKES)
        if (store->drawn[pair.same_as])
            memcpy(glyph_of(store, pair.character), store->glyphs[pair.same_as], MAX_HEIGHT);
}

// ---- Accented letters -----------------------------------------------------------

// clang-format off
const struct {
    uint16_t character, base;
    mark_kind mark;
} ACCENTED[] = {
    // Code page 437
    {0x00C7, 'C', CEDILLA},    {0x00FC, 'u', DIAERESIS},  {0x00E9, 'e', ACUTE},
    {0x00E2, 'a', CIRCUMFLEX}, {0x00E4, 'a', DIAERESIS},  {0x00E0, 'a', GRAVE},
    {0x00E5, 'a', RING},       {0x00E7, 'c', CEDILLA},    {0x00EA, 'e', CIRCUMFLEX},
    {0x00EB, 'e', DIAERESIS},  {0x00E8, 'e', GRAVE},      {0x00EF, 'i', DIAERESIS},
    {0x00EE, 'i', CIRCUMFLEX}, {0x00EC, 'i', GRAVE},      {0x00C4, 'A', DIAERESIS},
    {0x00C5, 'A', RING},       {0x00C9, 'E', ACUTE},      {0x00F4, 'o', CIRCUMFLEX},
    {0x00F6, 'o', DIAERESIS},  {0x00F2, 'o', GRAVE},      {0x00FB, 'u', CIRCUMFLEX},
    {0x00F9, 'u', GRAVE},      {0x00FF, 'y', DIAERESIS},  {0x00D6, 'O', DIAERESIS},
    {0x00DC, 'U', DIAERESIS},  {0x00E1, 'a', ACUTE},      {0x00ED, 'i', ACUTE},
    {0x00F3, 'o', ACUTE},      {0x00FA, 'u', ACUTE},      {0x00F1, 'n', TILDE},
    {0x00D1, 'N', TILDE},
    // Latin-1 beyond it
    {0x00C0, 'A', GRAVE},      {0x00C1, 'A', ACUTE},      {0x00C2, 'A', CIRCUMFLEX},
    {0x00C3, 'A', TILDE},      {0x00C8, 'E', GRAVE},      {0x00CA, 'E', CIRCUMFLEX},
    {0x00CB, 'E', DIAERESIS},  {0x00CC, 'I', GRAVE},      {0x00CD, 'I', ACUTE},
    {0x00CE, 'I', CIRCUMFLEX}, {0x00CF, 'I', DIAERESIS},  {0x00D2, 'O', GRAVE},
    {0x00D3, 'O', ACUTE},      {0x00D4, 'O', CIRCUMFLEX}, {0x00D5, 'O', TILDE},
    {0x00D9, 'U', GRAVE},      {0x00DA, 'U', ACUTE},      {0x00DB, 'U', CIRCUMFLEX},
    {0x00DD, 'Y', ACUTE},      {0x00E3, 'a', TILDE},      {0x00F5, 'o', TILDE},
    {0x00FD, 'y', ACUTE},
    // Central European and Baltic
    {0x0100, 'A', MACRON},     {0x0101, 'a', MACRON},     {0x0102, 'A', BREVE},
    {0x0103, 'a', BREVE},      {0x0104, 'A', OGONEK},     {0x0105, 'a', OGONEK},
    {0x0106, 'C', ACUTE},      {0x0107, 'c', ACUTE},      {0x010C, 'C', CARON},
    {0x010D, 'c', CARON},      {0x010E, 'D', CARON},      {0x010F, 'd', APOSTROPHE},
    {0x0112, 'E', MACRON},     {0x0113, 'e', MACRON},     {0x0116, 'E', DOT_ABOVE},
    {0x0117, 'e', DOT_ABOVE},  {0x0118, 'E', OGONEK},     {0x0119, 'e', OGONEK},
    {0x011A, 'E', CARON},      {0x011B, 'e', CARON},      {0x011E, 'G', BREVE},
    {0x011F, 'g', BREVE},      {0x0122, 'G', CEDILLA},    {0x0123, 'g', TURNED_COMMA},
    {0x012A, 'I', MACRON},     {0x012B, 0x0131, MACRON},  {0x012E, 'I', OGONEK},
    {0x012F, 'i', OGONEK},     {0x0130, 'I', DOT_ABOVE},  {0x0136, 'K', CEDILLA},
    {0x0137, 'k', CEDILLA},    {0x0139, 'L', ACUTE},      {0x013A, 'l', ACUTE},
    {0x013B, 'L', CEDILLA},    {0x013C, 'l', CEDILLA},    {0x013D, 'L', APOSTROPHE},
    {0x013E, 'l', APOSTROPHE}, {0x0143, 'N', ACUTE},      {0x0144, 'n', ACUTE},
    {0x0145, 'N', CEDILLA},    {0x0146, 'n', CEDILLA},    {0x0147, 'N', CARON},
    {0x0148, 'n', CARON},      {0x014C, 'O', MACRON},     {0x014D, 'o', MACRON},
    {0x0150, 'O', DOUBLE_ACUTE}, {0x0151, 'o', DOUBLE_ACUTE}, {0x0154, 'R', ACUTE},
    {0x0155, 'r', ACUTE},      {0x0156, 'R', CEDILLA},    {0x0157, 'r', CEDILLA},
    {0x0158, 'R', CARON},      {0x0159, 'r', CARON},      {0x015A, 'S', ACUTE},
    {0x015B, 's', ACUTE},      {0x015E, 'S', CEDILLA},    {0x015F, 's', CEDILLA},
    {0x0160, 'S', CARON},      {0x0161, 's', CARON},      {0x0162, 'T', CEDILLA},
    {0x0163, 't', CEDILLA},    {0x0164, 'T', CARON},      {0x0165, 't', APOSTROPHE},
    {0x016A, 'U', MACRON},     {0x016B, 'u', MACRON},     {0x016E, 'U', RING},
    {0x016F, 'u', RING},       {0x0170, 'U', DOUBLE_ACUTE}, {0x0171, 'u', DOUBLE_ACUTE},
    {0x0172, 'U', OGONEK},     {0x0173, 'u', OGONEK},     {0x0179, 'Z', ACUTE},
    {0x017A, 'z', ACUTE},      {0x017B, 'Z', DOT_ABOVE},  {0x017C, 'z', DOT_ABOVE},
    {0x017D, 'Z', CARON},      {0x017E, 'z', CARON},
    // Marks on their own
    {0x00A8, ' ', DIAERESIS},  {0x00AF, ' ', MACRON},     {0x00B4, ' ', ACUTE},
    {0x00B8, ' ', CEDILLA},    {0x02C7, ' ', CARON},      {0x02D8, ' ', BREVE},
    {0x02D9, ' ', DOT_ABOVE},  {0x02DB, ' ', OGONEK},     {0x02DD, ' ', DOUBLE_ACUTE},
    {0x0384, ' ', ACUTE},      {0x0385, ' ', DIALYTIKA_TONOS},
    // Greek
    {0x0386, 0x0391, ACUTE},   {0x0388, 0x0395, ACUTE},   {0x0389, 0x0397, ACUTE},
    {0x038A, 0x0399, ACUTE},   {0x038C, 0x039F, ACUTE},   {0x038E, 0x03A5, ACUTE},
    {0x038F, 0x03A9, ACUTE},   {0x0390, 0x03B9, DIALYTIKA_TONOS},
    {0x03AA, 0x0399, DIAERESIS}, {0x03AB, 0x03A5, DIAERESIS}, {0x03AC, 0x03B1, ACUTE},
    {0x03AD, 0x03B5, ACUTE},   {0x03AE, 0x03B7, ACUTE},   {0x03AF, 0x03B9, ACUTE},
    {0x03B0, 0x03C5, DIALYTIKA_TONOS}, {0x03CA, 0x03B9, DIAERESIS}, {0x03CB, 0x03C5, DIAERESIS},
    {0x03CC, 0x03BF, ACUTE},   {0x03CD, 0x03C5, ACUTE},   {0x03CE, 0x03C9, ACUTE},
    // Cyrillic
    {0x0401, 0x0415, DIAERESIS}, {0x0403, 0x0413, ACUTE}, {0x0407, 0x0406, DIAERESIS},
    {0x040C, 0x041A, ACUTE},   {0x040E, 0x0423, BREVE},   {0x0419, 0x0418, BREVE},
    {0x0439, 0x0438, BREVE},   {0x0451, 0x0435, DIAERESIS}, {0x0453, 0x0433, ACUTE},
    {0x0457, 0x0456, DIAERESIS}, {0x045C, 0x043A, ACUTE}, {0x045E, 0x0443, BREVE},
};
// clang-format on

// Capitals, and the l, whose top reaches the capitals' height: a mark above
// one of them sits over a shortened letter.
bool is_tall(uint16_t character) {
    return (character >= 'A' && character <= 'Z') || character == 'l' ||
           (character >= 0x0386 && character <= 0x03AB) ||
           (character >= 0x0400 && character <= 0x042F);
}

// Shortens a letter by a row, its rows from the top to the dropped one
// moving down. The dropped row is the one that repeats the row below it
// nearest the letter's middle (a straight stretch, such as a capital A's
// legs), or the middle row when none repeats.
void shorten(uint8_t *glyph, int top, int bottom) {
    int middle = (top + bottom) / 2, dropped = middle;
    for (int row = top, best = MAX_HEIGHT; row < bottom; row++) {
        int distance = row > middle ? row - middle : middle - row;
        if (glyph[row] == glyph[row + 1] && distance < best) {
            best = distance;
            dropped = row;
        }
    }
    memmove(glyph + top + 1, glyph + top, (size_t)(dropped - top));
    glyph[top] = 0;
}

int mark_rows(const cell_geometry *c, mark_kind mark) {
    int count = 0;
    while (count < MARK_MAX_ROWS && c->marks[mark][count] != nullptr)
        count++;
    return count;
}

// Makes room above a letter for a mark of COUNT rows from row TOP: a tall
// letter is shortened until the geometry's gap lies between mark and
// letter; a small one gives up at least two rows above its body (so an i's
// dot gives way to the mark).
void make_room(uint8_t *glyph, const cell_geometry *c, bool tall, int top, int count) {
    enum { CLEARED_ROWS = 2 };
    if (tall) {
        int letter_top = c->capital_mark_bottom + 1 + c->capital_mark_gap;
        if (letter_top < top + count) letter_top = top + count;
        int bottom = c->below_top - 1;
        for (int start = c->capital_top; start < letter_top; start++)
            shorten(glyph, start, bottom);
        return;
    }
    int cleared = count > CLEARED_ROWS ? count : CLEARED_ROWS, first = top + count - cleared;
    memset(glyph + (first < 0 ? 0 : first), 0, (size_t)(top + count - (first < 0 ? 0 : first)));
}

// The first row of a mark: below the letter, beside a tall letter's top, or
// above it, ending at the small or capital letter's mark row, or starting at
// the cell's top when it is too tall for that.
int mark_top(const cell_geometry *c, mark_kind mark, bool tall, int count) {
    if (mark > APOSTROPHE) return c->below_top;
    if (mark == APOSTROPHE) return c->capital_top;
    int top = (tall ? c->capital_mark_bottom : c->small_mark_bottom) - count + 1;
    return top < 0 ? 0 : top;
}

// Each accented letter: its base letter, room made for a mark above, and
// the mark. Letters whose base is not drawn at this size are left out.
void draw_accented(glyph_store *store) {
    const cell_geometry *c = store->cell;
    for (const auto &letter : ACCENTED) {
        if (!store->drawn[letter.base]) continue;
        uint8_t *glyph = glyph_of(store, letter.character);
        memcpy(glyph, store->glyphs[letter.base], MAX_HEIGHT);
        bool tall = is_tall(letter.base);
        int count = mark_rows(c, letter.mark), top = mark_top(c, letter.mark, tall, count);
        if (letter.mark < APOSTROPHE) make_room(glyph, c, tall, top, count);
        for (int k = 0; k < count; k++)
            for (int x = 0; x < WIDTH; x++)
                if (c->marks[letter.mark][k][x] == '#') fill(glyph, x, top + k, x, top + k);
    }
}

// ---- Cells of other heights -----------------------------------------------------

// An 8x16 glyph in a cell of HEIGHT rows. Shorter (14): rows 0 and 1, where
// only the marks over capitals lie, become one row, and the last row, blank
// but where a glyph joins the one below, goes (its row above shows the
// same). Taller (19): a row added above and two below, blank, or repeating
// the edge row when the glyph runs through that edge (the edge row equals
// the row inside it), so that glyphs that join still meet.
void derive_glyph(uint8_t *glyph, const uint8_t *from, int height) {
    enum { FROM_HEIGHT = 16, FROM_LAST = FROM_HEIGHT - 1, ROWS_ABOVE = 1 };
    if (height < FROM_HEIGHT) {
        glyph[0] = from[0] | from[1];
        memcpy(glyph + 1, from + 2, (size_t)(height - 1));
        return;
    }
    bool through_top = from[0] != 0 && from[0] == from[1];
    bool through_bottom = from[FROM_LAST] != 0 && from[FROM_LAST] == from[FROM_LAST - 1];
    memcpy(glyph + ROWS_ABOVE, from, FROM_HEIGHT);
    for (int row = 0; row < ROWS_ABOVE; row++)
        glyph[row] = through_top ? from[0] : 0;
    for (int row = ROWS_ABOVE + FROM_HEIGHT; row < height; row++)
        glyph[row] = through_bottom ? from[FROM_LAST] : 0;
}

// A store of another height: the graphic characters by the rules at that
// height, so that boxes and blocks fill the cell; every other character of
// the 8x16 store derived from its glyph; the inverses from the derived
// bullet and circle.
void derive_store(glyph_store *store, const glyph_store *from) {
    draw_shades(store);
    draw_line_characters(store);
    draw_blocks(store);
    for (int character = 0; character < CODE_POINTS; character++)
        if (from->drawn[character] && !store->drawn[character])
            derive_glyph(glyph_of(store, (uint16_t)character), from->glyphs[character],
                         store->cell->height);
    draw_inverses(store);
}

// ---- Amiga fonts ------------------------------------------------------------------

enum { AMIGA_ROWS = 8, BAR_COLUMN = WIDTH / 2 - 1 };

// The codes of ISO 8859-1 that show a character (the others stay blank).
bool is_latin1_graphic(int code) { return (code >= 0x20 && code < 0x7F) || code >= 0xA0; }

// Letters of ISO 8859-1, which serifs go on (not the signs D7h and F7h).
bool is_latin1_letter(int code) {
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
           (code >= 0xC0 && code != 0xD7 && code != 0xF7);
}

// The bit of column X in a row (bit 7 the leftmost), and whether a row has
// ink there (none outside the cell).
uint8_t column_bit(int x) { return (uint8_t)(0x80 >> x); }

bool has_ink(uint8_t row, int x) { return x >= 0 && x < WIDTH && (row & column_bit(x)) != 0; }

// A run of exactly two pixels (a stem) starting at column X.
bool is_stem(uint8_t row, int x) {
    return has_ink(row, x) && has_ink(row, x + 1) && !has_ink(row, x - 1) && !has_ink(row, x + 2);
}

// The + forms' line characters: | in the middle of every row, / and \ as
// diagonals from corner to corner, - and _ across the whole width on their
// drawings' rows, so that lines of them join their neighbours. Strokes are
// one pixel wide in a thin font, two in a bold one.
void draw_joining_line(uint8_t *rows, int code, bool thin) {
    for (int row = 0; row < AMIGA_ROWS; row++) {
        int rising = LAST_COLUMN - row, falling = row;  // the diagonals' pixels
        if (code == '|')
            rows[row] = column_bit(BAR_COLUMN) | (thin ? 0 : column_bit(BAR_COLUMN + 1));
        if (code == '/')
            rows[row] = column_bit(rising) | (thin || row == 0 ? 0 : column_bit(rising + 1));
        if (code == '\\')
            rows[row] = column_bit(falling) | (thin || row == 0 ? 0 : column_bit(falling - 1));
        if ((code == '-' || code == '_') && rows[row] != 0) rows[row] = 0xFF;
    }
}

// Serifs: on the baseline row a stem gets a foot to its right where the
// pixel beyond the foot is free too, so that stems never merge.
uint8_t add_feet(uint8_t row) {
    uint8_t feet = 0;
    for (int x = 0; x + 2 < WIDTH; x++)
        if (is_stem(row, x) && !has_ink(row, x + 3)) feet |= column_bit(x + 2);
    return row | feet;
}

// Square corners: where a stroke steps diagonally down (a pixel, and one
// beside it in the row below, with both pixels between them free), the
// pixel below the first fills the step.
void square_corners(uint8_t *rows) {
    for (int row = 0; row + 1 < AMIGA_ROWS; row++) {
        uint8_t above = rows[row], below = rows[row + 1];
        uint8_t steps_right = above & (uint8_t)(below << 1) & (uint8_t) ~(above << 1);
        uint8_t steps_left = above & (uint8_t)(below >> 1) & (uint8_t) ~(above >> 1);
        rows[row + 1] |= (uint8_t)((steps_right | steps_left) & ~below);
    }
}

// Thin strokes: each stem keeps one pixel, the left or the right; bars of
// three pixels or more stay.
uint8_t thin(uint8_t row, bool keep_right) {
    uint8_t thinned = row;
    for (int x = 0; x + 1 < WIDTH; x++)
        if (is_stem(row, x)) thinned &= (uint8_t)~column_bit(keep_right ? x : x + 1);
    return thinned;
}

// One Amiga font's 256 glyphs of 16 rows: each graphic code's 8x8 glyph
// drawn in the font's style, its rows doubled. False (with a message) when
// the 8x8 store lacks a character.
bool draw_amiga_font(const glyph_store *small, const amiga_font *font, uint8_t *glyphs) {
    for (int code = 0; code < AMIGA_FONT_GLYPHS; code++) {
        uint8_t rows[AMIGA_ROWS] = {};
        if (is_latin1_graphic(code)) {
            if (!small->drawn[code]) {
                fprintf(stderr, "make_font: %s: no 8x8 glyph for %02X\n", font->name, code);
                return false;
            }
            memcpy(rows, small->glyphs[code], AMIGA_ROWS);
        }
        if ((font->style & AMIGA_SERIFS) && is_latin1_letter(code))
            rows[AMIGA_ROWS - 2] = add_feet(rows[AMIGA_ROWS - 2]);
        for (int row = 0; row < AMIGA_ROWS; row++)
            if (font->style & (AMIGA_THIN | AMIGA_THIN_RIGHT))
                rows[row] = thin(rows[row], font->style & AMIGA_THIN_RIGHT);
        if (font->style & AMIGA_SQUARE) square_corners(rows);
        if (font->style & AMIGA_JOINING_LINES)
            draw_joining_line(rows, code, font->style & (AMIGA_THIN | AMIGA_THIN_RIGHT));
        for (int row = 0; row < AMIGA_ROWS; row++) {
            glyphs[code * AMIGA_FONT_HEIGHT + 2 * row] = rows[row];
            glyphs[code * AMIGA_FONT_HEIGHT + 2 * row + 1] = rows[row];
        }
    }
    return true;
}

// ---- The fonts --------------------------------------------------------------------

// Draws every glyph of one size: drawings first, as the rules and the
// compositions build on them.
bool draw_store(glyph_store *store) {
    if (!read_drawings(store)) return false;
    draw_blanks(store);
    draw_shades(store);
    draw_line_characters(store);
    draw_blocks(store);
    draw_inverses(store);
    draw_lookalikes(store);
    draw_accented(store);
    return true;
}

// False (with a message for each) when a character of a code page has no
// glyph.
bool has_every_character(const glyph_store *store) {
    bool complete = true;
    for (int page = -1; page < DOS_CODE_PAGE_COUNT; page++)
        for (int code = 0; code < 256; code++) {
            const dos_code_page *p = page < 0 ? nullptr : &DOS_CODE_PAGES[page];
            uint16_t character = code_page_character(p, (uint8_t)code);
            if (store->drawn[character] || (code != 0 && character == 0)) continue;
            fprintf(stderr, "make_font: %dx%d: no glyph for %04X (code page %d, %02X)\n", WIDTH,
                    store->cell->height, character, p ? p->number : 437, code);
            complete = false;
        }
    return complete;
}

// Writes BYTES of DATA to DIR/NAME; false with a message on failure.
bool write_file(const char *dir, const char *name, const uint8_t *data, size_t bytes) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    FILE *out = fopen(path, "wb");
    bool written = out != nullptr && fwrite(data, 1, bytes, out) == bytes;
    if (out != nullptr && fclose(out) != 0) written = false;
    if (!written) perror(path);
    return written;
}

// The board's font: code page 437's glyphs by code.
bool write_cp437_font(const glyph_store *store, const char *dir, const char *name) {
    static uint8_t font[256 * MAX_HEIGHT];
    int height = store->cell->height;
    for (int code = 0; code < 256; code++)
        memcpy(font + code * height, store->glyphs[CP437_UNICODE[code]], (size_t)height);
    return write_file(dir, name, font, (size_t)(256 * height));
}

// The glyph store: each drawn character's code point and rows, in order.
bool write_store(const glyph_store *store, const char *dir, const char *name) {
    static uint8_t records[CODE_POINTS * (2 + MAX_HEIGHT)];
    int height = store->cell->height;
    size_t size = 0;
    for (int character = 0; character < CODE_POINTS; character++) {
        if (!store->drawn[character]) continue;
        records[size++] = (uint8_t)(character & 0xFF);
        records[size++] = (uint8_t)(character >> 8);
        memcpy(records + size, store->glyphs[character], (size_t)height);
        size += (size_t)height;
    }
    return write_file(dir, name, records, size);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_font DIR\n");
        return 2;
    }
    static glyph_store large = {&CELL_8X16, {}, {}}, small = {&CELL_8X8, {}, {}};
    static glyph_store ega = {&CELL_8X14, {}, {}}, vga_graphics = {&CELL_8X19, {}, {}};
    if (!draw_store(&large) || !draw_store(&small)) return 1;
    derive_store(&ega, &large);
    derive_store(&vga_graphics, &large);
    const glyph_store *stores[] = {&large, &small, &ega, &vga_graphics};
    for (const glyph_store *store : stores)
        if (!has_every_character(store)) return 1;
    bool written = write_cp437_font(&large, argv[1], "font_8x16.bin") &&
                   write_store(&large, argv[1], "glyphs_8x16.bin") &&
                   write_store(&small, argv[1], "glyphs_8x8.bin") &&
                   write_store(&ega, argv[1], "glyphs_8x14.bin") &&
                   write_store(&vga_graphics, argv[1], "glyphs_8x19.bin");
    static uint8_t amiga[AMIGA_FONT_COUNT * AMIGA_FONT_GLYPHS * AMIGA_FONT_HEIGHT];
    size_t amiga_font_bytes = AMIGA_FONT_GLYPHS * AMIGA_FONT_HEIGHT;
    for (int k = 0; k < AMIGA_FONT_COUNT; k++)
        if (!draw_amiga_font(&small, &AMIGA_FONTS[k], amiga + k * amiga_font_bytes)) return 1;
    written = written && write_file(argv[1], "glyphs_amiga.bin", amiga,
                                    (size_t)AMIGA_FONT_COUNT * amiga_font_bytes);
    return written ? 0 : 1;
}
