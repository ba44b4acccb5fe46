// Text screen drawing: each cell is its glyph in the foreground colour on
// the background colour, 8 pixels wide and cell_height lines high.
#include "pc/host/image/text_picture.h"

#include <string.h>

const uint8_t TEXT_COLOURS[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The glyph row for line y of a cell: the font rows that line covers, merged,
// so that thin lines survive in low cells.
static uint8_t glyph_line(const uint8_t *glyph, int y, int cell_height) {
    int first = y * CP437_GLYPH_HEIGHT / cell_height;
    int end = (y + 1) * CP437_GLYPH_HEIGHT / cell_height;
    uint8_t bits = glyph[first < CP437_GLYPH_HEIGHT ? first : CP437_GLYPH_HEIGHT - 1];
    for (int row = first + 1; row < end && row < CP437_GLYPH_HEIGHT; row++)
        bits |= glyph[row];
    return bits;
}

static void draw_cell(uint8_t character, uint8_t attribute, int cell_height, const cp437_font *font,
                      uint8_t *at, int stride) {
    const uint8_t *fg = TEXT_COLOURS[attribute & 0x0F];
    const uint8_t *bg = TEXT_COLOURS[attribute >> 4];  // blink bit: bright background
    for (int y = 0; y < cell_height; y++) {
        uint8_t bits = glyph_line(font->glyphs[character], y, cell_height);
        uint8_t *pixel = at + (size_t)y * stride;
        for (int x = 0; x < TEXT_CELL_WIDTH; x++, pixel += 3)
            memcpy(pixel, bits & (0x80 >> x) ? fg : bg, 3);
    }
}

void text_picture(const uint8_t *cells, int columns, int rows, int cell_height,
                  const cp437_font *font, uint8_t *rgb) {
    int stride = columns * TEXT_CELL_WIDTH * 3;
    for (int row = 0; row < rows; row++)
        for (int column = 0; column < columns; column++) {
            const uint8_t *cell = cells + (row * columns + column) * 2;
            uint8_t *at = rgb + (size_t)row * cell_height * stride + column * TEXT_CELL_WIDTH * 3;
            draw_cell(cell[0], cell[1], cell_height, font, at, stride);
        }
}

// A glyph row of 8 pixels as four bytes of two 4-bit pixels, each nibble
// 0xF where the pixel is set: bit 7 (the leftmost pixel) gives the high
// nibble of the first byte. Built once; the word is in memory order.
static const uint32_t *nibble_masks() {
    static uint32_t masks[256];
    static bool built;
    if (!built) {
        for (int bits = 0; bits < 256; bits++) {
            uint8_t bytes[4] = {};
            for (int x = 0; x < TEXT_CELL_WIDTH; x++)
                if (bits & (0x80 >> x)) bytes[x / 2] |= x % 2 ? 0x0F : 0xF0;
            memcpy(&masks[bits], bytes, sizeof bytes);
        }
        built = true;
    }
    return masks;
}

// One glyph row of a line of cells as 4-bit pixels: each cell picks
// foreground or background for all eight pixels at once through the nibble
// mask of its glyph row.
static void draw_row_indexed(const uint8_t *cells, int columns, int y, int cell_height,
                             const cp437_font *font, const uint32_t *masks, uint8_t *row) {
    const uint32_t every_nibble = 0x11111111;
    bool full_height = cell_height == CP437_GLYPH_HEIGHT;
    for (int column = 0; column < columns; column++, cells += 2, row += sizeof(uint32_t)) {
        const uint8_t *glyph = font->glyphs[cells[0]];
        uint32_t mask = masks[full_height ? glyph[y] : glyph_line(glyph, y, cell_height)];
        uint32_t fg = (cells[1] & 0x0F) * every_nibble, bg = (cells[1] >> 4) * every_nibble;
        uint32_t word = (fg & mask) | (bg & ~mask);
        memcpy(row, &word, sizeof word);
    }
}

void text_picture_indexed(const uint8_t *cells, int columns, int rows, int cell_height,
                          const cp437_font *font, uint8_t *pixels, size_t pitch) {
    const uint32_t *masks = nibble_masks();
    for (int row = 0; row < rows; row++)
        for (int y = 0; y < cell_height; y++)
            draw_row_indexed(cells + (size_t)row * columns * 2, columns, y, cell_height, font,
                             masks, pixels + ((size_t)row * cell_height + y) * pitch);
}
