// iCE Draw (.IDF): a 12-byte header (04h "1.4" or "1.3", then the corners
// x1, y1, x2, y2 of the picture), run-length coded character-attribute
// pairs, and at the end an 8x16 font of 256 glyphs and 16 colours as 6-bit
// DAC values. The pair 01h 00h starts a run: a word whose low byte is the
// count, then the pair to repeat.
#include <string.h>

#include "format_loaders.h"

enum {
    HEADER_SIZE = 12,
    ID_CHECKED = 3,  // 04h "1." of the identifier; the minor version is not checked
    X1_OFFSET = 4,
    X2_OFFSET = 8,
    FONT_HEIGHT = 16,
    GLYPHS = 256,
    FONT_SIZE = FONT_HEIGHT * GLYPHS,
    PALETTE_SIZE = CANVAS_COLOURS * 3,
    RUN_CHARACTER = 0x01,
    RUN_ATTRIBUTE = 0x00,
    RUN_COUNT_BYTES = 2,
};

static const uint8_t IDF_ID[ID_CHECKED] = {0x04, '1', '.'};

static void read_font_and_palette(const uint8_t *font, const uint8_t *palette, canvas *c) {
    memcpy(c->font.bitmaps, font, FONT_SIZE);
    for (int i = 0; i < CANVAS_COLOURS; i++)
        c->palette[i] = dac_colour(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
    c->has_palette = true;
}

// Count copies of a pair from cell index *cell on, line after line.
static bool put_run(canvas *c, size_t *cell, size_t count, const uint8_t *pair) {
    for (size_t k = 0; k < count; k++, ++*cell)
        if (!canvas_put(c, (uint32_t)(*cell / c->columns), (uint16_t)(*cell % c->columns), pair[0],
                        pair[1]))
            return false;
    return true;
}

// Example: 41h 07h 01h 00h 03h 00h B0h 1Fh is "A" in grey, then three
// light shades in white on blue.
static load_result read_image(byte_reader *r, canvas *c) {
    size_t cell = 0;
    while (remaining(r) >= CANVAS_CELL_BYTES) {
        const uint8_t *pair = take(r, CANVAS_CELL_BYTES);
        size_t count = 1;
        if (pair[0] == RUN_CHARACTER && pair[1] == RUN_ATTRIBUTE) {
            const uint8_t *counter = take(r, RUN_COUNT_BYTES);
            pair = take(r, CANVAS_CELL_BYTES);
            if (counter == nullptr || pair == nullptr) return LOAD_TRUNCATED;
            count = counter[0];
        }
        if (!put_run(c, &cell, count, pair)) return canvas_failure(c);
    }
    return LOAD_OK;
}

load_result load_idf(const uint8_t *data, size_t size, canvas *c) {
    canvas_start(c, 1);
    if (size < ID_CHECKED || memcmp(data, IDF_ID, ID_CHECKED) != 0) return LOAD_BAD_HEADER;
    if (size < HEADER_SIZE + FONT_SIZE + PALETTE_SIZE) return LOAD_TRUNCATED;
    uint16_t x1 = little_word(data + X1_OFFSET), x2 = little_word(data + X2_OFFSET);
    if (x2 < x1 || x2 - x1 + 1 > CANVAS_MAX_COLUMNS) return LOAD_BAD_WIDTH;
    canvas_start(c, (uint16_t)(x2 - x1 + 1));
    c->ice = true;  // the editor draws in non-blink mode
    const uint8_t *end = data + size;
    if (!canvas_set_font(c, FONT_HEIGHT, GLYPHS)) return LOAD_NO_MEMORY;
    read_font_and_palette(end - PALETTE_SIZE - FONT_SIZE, end - PALETTE_SIZE, c);
    byte_reader r = {data + HEADER_SIZE, end - PALETTE_SIZE - FONT_SIZE};
    return read_image(&r, c);
}
