// XBin (.XB): an 11-byte header ("XBIN", 1Ah, width, height, font height,
// flags), then a palette, a font and the image as the flags say. The image
// is character-attribute pairs, raw or run-length compressed.
#include <string.h>

#include "format_loaders.h"

enum {
    HEADER_SIZE = 11,
    ID_SIZE = 5,
    WIDTH_OFFSET = 5,
    HEIGHT_OFFSET = 7,
    FONT_HEIGHT_OFFSET = 9,
    FLAGS_OFFSET = 10,
    FLAG_PALETTE = 0x01,
    FLAG_FONT = 0x02,
    FLAG_COMPRESSED = 0x04,
    FLAG_NON_BLINK = 0x08,
    FLAG_512_GLYPHS = 0x10,
    PALETTE_SIZE = CANVAS_COLOURS * 3,
    GLYPHS = 256,
    // A run's counter byte: the type in bits 6-7, the count less one in 0-5.
    RUN_TYPE_SHIFT = 6,
    RUN_COUNT_MASK = 0x3F,
};

// Run types: pairs as they are, one character with attributes, one
// attribute with characters (the attribute comes first), one pair repeated.
enum run_type { RUN_RAW, RUN_CHARACTER, RUN_ATTRIBUTE, RUN_PAIR };

static const uint8_t XBIN_ID[ID_SIZE] = {'X', 'B', 'I', 'N', 0x1A};

// The palette: 16 colours of three 6-bit DAC values.
static void read_palette(const uint8_t *bytes, canvas *c) {
    for (int i = 0; i < CANVAS_COLOURS; i++)
        c->palette[i] = dac_colour(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]);
    c->has_palette = true;
}

static load_result read_font(byte_reader *r, uint8_t height, uint16_t glyphs, canvas *c) {
    if (!canvas_set_font(c, height, glyphs))
        return c->out_of_memory ? LOAD_NO_MEMORY : LOAD_BAD_FONT;
    const uint8_t *bitmaps = take(r, (size_t)glyphs * height);
    if (bitmaps == nullptr) return LOAD_TRUNCATED;
    memcpy(c->font.bitmaps, bitmaps, (size_t)glyphs * height);
    return LOAD_OK;
}

// Raw image: width * height pairs as text memory holds them. The canvas
// grows only as far as the bytes reach, so a short file asks for little.
static load_result read_raw_image(byte_reader *r, size_t cells, canvas *c) {
    size_t available = remaining(r) / CANVAS_CELL_BYTES;
    size_t copied = available < cells ? available : cells;
    if (!canvas_grow(c, (uint32_t)((copied + c->columns - 1) / c->columns)))
        return canvas_failure(c);
    if (copied > 0)
        memcpy(c->cells, take(r, copied * CANVAS_CELL_BYTES), copied * CANVAS_CELL_BYTES);
    return copied < cells ? LOAD_TRUNCATED : LOAD_OK;
}

// Cell index of the picture (line by line), stored when it lies inside.
static bool put_cell(canvas *c, size_t index, size_t total, uint8_t character, uint8_t attribute) {
    if (index >= total) return true;
    return canvas_put(c, (uint32_t)(index / c->columns), (uint16_t)(index % c->columns), character,
                      attribute);
}

// One run of count cells from *cell on; the bytes it needs come after the
// counter. Runs are decoded as one stream of cells, so a run that passes a
// line's end goes on at the next line; cells past the picture's end are
// dropped. False when the bytes run out or the canvas cannot grow.
static load_result decode_run(byte_reader *r, run_type type, size_t count, canvas *c, size_t *cell,
                              size_t total) {
    const uint8_t *fixed = nullptr;
    if (type != RUN_RAW && (fixed = take(r, type == RUN_PAIR ? 2 : 1)) == nullptr)
        return LOAD_TRUNCATED;
    for (size_t k = 0; k < count; k++, ++*cell) {
        uint8_t character, attribute;
        const uint8_t *varying = nullptr;
        if (type != RUN_PAIR && (varying = take(r, type == RUN_RAW ? 2 : 1)) == nullptr)
            return LOAD_TRUNCATED;
        switch (type) {
        case RUN_RAW: character = varying[0], attribute = varying[1]; break;
        case RUN_CHARACTER: character = fixed[0], attribute = varying[0]; break;
        case RUN_ATTRIBUTE: character = varying[0], attribute = fixed[0]; break;
        default: character = fixed[0], attribute = fixed[1]; break;
        }
        if (!put_cell(c, *cell, total, character, attribute)) return canvas_failure(c);
    }
    return LOAD_OK;
}

// Example: 0xC2 'A' 0x1F is a pair run of three: "A" on white-on-blue
// three times; 0x41 'B' 0x07 0x0F is "B" in grey, then "B" in white.
static load_result read_compressed_image(byte_reader *r, size_t cells, canvas *c) {
    size_t cell = 0;
    while (cell < cells) {
        const uint8_t *counter = take(r, 1);
        if (counter == nullptr) return LOAD_TRUNCATED;
        run_type type = (run_type)(*counter >> RUN_TYPE_SHIFT);
        size_t count = (size_t)(*counter & RUN_COUNT_MASK) + 1;
        load_result run = decode_run(r, type, count, c, &cell, cells);
        if (run != LOAD_OK) return run;
    }
    return canvas_grow(c, (uint32_t)(cells / c->columns)) ? LOAD_OK : canvas_failure(c);
}

load_result load_xbin(const uint8_t *data, size_t size, canvas *c) {
    canvas_start(c, 1);
    byte_reader r = {data, data + size};
    if (size < ID_SIZE || memcmp(data, XBIN_ID, ID_SIZE) != 0) return LOAD_BAD_HEADER;
    const uint8_t *header = take(&r, HEADER_SIZE);
    if (header == nullptr) return LOAD_TRUNCATED;
    uint16_t width = little_word(header + WIDTH_OFFSET),
             height = little_word(header + HEIGHT_OFFSET);
    uint8_t flags = header[FLAGS_OFFSET];
    if (width == 0) return LOAD_NO_PICTURE;
    if (width > CANVAS_MAX_COLUMNS || (size_t)width * height > CANVAS_MAX_CELLS)
        return LOAD_TOO_LARGE;
    canvas_start(c, width);
    c->ice = (flags & FLAG_NON_BLINK) != 0;
    if (flags & FLAG_PALETTE) {
        const uint8_t *palette = take(&r, PALETTE_SIZE);
        if (palette == nullptr) return LOAD_TRUNCATED;
        read_palette(palette, c);
    }
    if (flags & FLAG_FONT) {
        uint16_t glyphs = flags & FLAG_512_GLYPHS ? 2 * GLYPHS : GLYPHS;
        load_result font = read_font(&r, header[FONT_HEIGHT_OFFSET], glyphs, c);
        if (font != LOAD_OK) return font;
    }
    size_t cells = (size_t)width * height;
    if (flags & FLAG_COMPRESSED) return read_compressed_image(&r, cells, c);
    return read_raw_image(&r, cells, c);
}
