// ArtWorx (.ADF): a version byte, the 64 colours of the EGA palette as
// 6-bit DAC values, an 8x16 font of 256 glyphs, then character-attribute
// pairs 80 to a line. The text colours are the palette entries the EGA's
// default palette registers name.
#include <string.h>

#include "format_loaders.h"

enum {
    VERSION_SIZE = 1,
    DAC_COLOURS = 64,
    PALETTE_SIZE = DAC_COLOURS * 3,
    FONT_HEIGHT = 16,
    GLYPHS = 256,
    FONT_SIZE = FONT_HEIGHT * GLYPHS,
    ADF_COLUMNS = 80,
};

// Palette entry of text colours 0..15 (brown is entry 20, the bright
// colours 56..63), as the EGA's palette registers hold them at start-up.
static const uint8_t text_colour_entry[CANVAS_COLOURS] = {0,  1,  2,  3,  4,  5,  20, 7,
                                                          56, 57, 58, 59, 60, 61, 62, 63};

static void read_palette(const uint8_t *dac, canvas *c) {
    for (int i = 0; i < CANVAS_COLOURS; i++) {
        const uint8_t *entry = dac + 3 * text_colour_entry[i];
        c->palette[i] = dac_colour(entry[0], entry[1], entry[2]);
    }
    c->has_palette = true;
}

load_result load_adf(const uint8_t *data, size_t size, canvas *c) {
    canvas_start(c, ADF_COLUMNS);
    c->ice = true;  // the editor draws in non-blink mode
    byte_reader r = {data, data + size};
    const uint8_t *version = take(&r, VERSION_SIZE);
    const uint8_t *palette = take(&r, PALETTE_SIZE);
    const uint8_t *font = take(&r, FONT_SIZE);
    if (version == nullptr || palette == nullptr || font == nullptr) return LOAD_TRUNCATED;
    read_palette(palette, c);
    if (!canvas_set_font(c, FONT_HEIGHT, GLYPHS)) return LOAD_NO_MEMORY;
    memcpy(c->font.bitmaps, font, FONT_SIZE);
    return put_pairs(r.next, remaining(&r), c);
}
