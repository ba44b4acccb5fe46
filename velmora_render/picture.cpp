// Drawing a canvas: one text line at a time into a strip of 8-bit colour
// indices (cell-height rows), then each output row taken from the strip's
// row its position maps to, widened by the scale and packed as PNG packs
// indices. Rows that map to the same strip row are copied. Unscaled 4-bit
// pictures of 8-pixel cells are drawn in the strip already packed.
#include "picture.h"

#include <stdlib.h>
#include <string.h>

#include "pc/host/image/png_file.h"
#include "pc/host/image/text_picture.h"

enum {
    VGA_CELL_WIDTH = 8,
    VGA_WIDE_CELL = 9,
    // The VGA repeats a glyph's eighth column into the ninth for the line
    // drawing characters C0h-DFh; others get the background there.
    LINE_GRAPHICS_FIRST = 0xC0,
    LINE_GRAPHICS_LAST = 0xDF,
    GLYPHS_MAX = 512,
    BLINK_BIT = 0x80,
    TEXT_COLOUR_COUNT = 16,
    // Tall pixels: a 4:3 display of 640x350 or 720x400 shows a pixel 1.35
    // times as high as wide (to the nearest hundredth).
    STRETCH_PERCENT = 135,
    COLOUR_SLOTS = 1024,  // the per-cell colour table's hash slots, 4x its entries
    RGB_BITS = 24,
    RGB_BYTES = 3,
    CED_PAPER = 0,  // ced: every cell black ink on grey paper
    CED_INK = 1,
};

static const uint8_t CED_COLOURS[2][3] = {{0xAA, 0xAA, 0xAA}, {0x00, 0x00, 0x00}};
// The Amiga desktop's four colours, given to the 16 as the PC's colour
// numbers: black grey, red black, green and white white, brown steel blue,
// blue, magenta and cyan pure (the bright colours alike).
static const uint8_t WORKBENCH_COLOURS[8][3] = {
    {0xAA, 0xAA, 0xAA}, {0x00, 0x00, 0xFF}, {0xFF, 0xFF, 0xFF}, {0x00, 0xFF, 0xFF},
    {0x00, 0x00, 0x00}, {0xFF, 0x00, 0xFF}, {0x66, 0x88, 0xBB}, {0xFF, 0xFF, 0xFF},
};

// The glyphs a picture is drawn with: rows of 8 pixels, bit 7 the leftmost.
struct glyph_set {
    const uint8_t *bitmaps;
    int height;       // rows drawn per cell
    int glyph_bytes;  // from one glyph to the next
    bool own;         // the canvas's font: glyph chosen by canvas_glyph
    int count;        // glyphs in the set
};

// The font: the canvas's own unless one is asked for; then the one asked
// for, then SAUCE's font name, then code page 437 in 8x16 (a font name not
// known is marked in the picture).
static bool choose_glyphs(const canvas *c, const draw_options *o, glyph_set *g, picture *p) {
    static text_font named;
    if (o->font == nullptr && c->font.height != 0) {
        *g = glyph_set{c->font.bitmaps, c->font.height, c->font.height, true, c->font.glyphs};
        return true;
    }
    const text_font *font = o->font;
    if (font == nullptr) {
        bool found = c->font_name[0] != '\0' && text_font_find(c->font_name, &named);
        p->font_name_unknown = !found && c->font_name[0] != '\0';
        if (!found && !text_font_find("80x25", &named)) return false;
        font = &named;
    }
    *g =
        glyph_set{&font->glyphs[0][0], font->height, TEXT_FONT_MAX_HEIGHT, false, TEXT_FONT_GLYPHS};
    return true;
}

// ---- Colours ------------------------------------------------------------------------

// The per-cell colours as palette entries: an open-addressed table from
// 0xRRGGBB to its index, filled in the order the cells meet them.
struct colour_table {
    uint32_t keys[COLOUR_SLOTS];
    int16_t index[COLOUR_SLOTS];  // -1 for an empty slot
};

static int colour_index(colour_table *t, picture *p, uint32_t rgb) {
    uint32_t slot = (rgb * 2654435761u) >> 22;
    while (t->index[slot] >= 0 && t->keys[slot] != rgb)
        slot = (slot + 1) % COLOUR_SLOTS;
    if (t->index[slot] >= 0) return t->index[slot];
    if (p->colours == PICTURE_MAX_COLOURS) return -1;
    t->keys[slot] = rgb;
    t->index[slot] = (int16_t)p->colours;
    p->palette[p->colours][0] = (uint8_t)(rgb >> 16);
    p->palette[p->colours][1] = (uint8_t)(rgb >> 8);
    p->palette[p->colours][2] = (uint8_t)rgb;
    return p->colours++;
}

// A true-colour cell's colour: its own, or its attribute's in the palette.
static uint32_t cell_rgb(const uint8_t palette[][3], uint32_t own, uint8_t index) {
    if (own & CELL_OWN_COLOUR) return own & 0xFFFFFF;
    const uint8_t *rgb = palette[index];
    return (uint32_t)(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
}

// Per-cell colours become palette indices: an array of foreground indices
// and one of background indices, the palette in the order the cells meet
// the colours. A canvas of true colours gives its cells without colours of
// their own their attribute's (from the 16 in p->palette, which the
// colours met then replace). DRAW_TOO_MANY_COLOURS past 256.
static draw_result index_cell_colours(const canvas *c, bool ice, picture *p, uint8_t *fg,
                                      uint8_t *bg) {
    colour_table *t = (colour_table *)malloc(sizeof(colour_table));
    if (t == nullptr) return DRAW_NO_MEMORY;
    memset(t->index, 0xFF, sizeof t->index);
    uint8_t attribute_colours[TEXT_COLOUR_COUNT][RGB_BYTES];
    memcpy(attribute_colours, p->palette, sizeof attribute_colours);
    p->colours = 0;
    size_t cells = (size_t)c->columns * c->lines;
    draw_result result = DRAW_OK;
    for (size_t i = 0; i < cells && result == DRAW_OK; i++) {
        uint32_t f_rgb = c->cell_colours[2 * i], b_rgb = c->cell_colours[2 * i + 1];
        if (c->true_colour) {
            uint8_t attribute = c->cells[2 * i + 1];
            f_rgb = cell_rgb(attribute_colours, f_rgb, attribute & 0x0F);
            b_rgb = cell_rgb(attribute_colours, b_rgb, (attribute >> 4) & (ice ? 0x0F : 0x07));
        }
        int f = colour_index(t, p, f_rgb), b = colour_index(t, p, b_rgb);
        if (f < 0 || b < 0) result = DRAW_TOO_MANY_COLOURS;
        fg[i] = (uint8_t)f;
        bg[i] = (uint8_t)b;
    }
    free(t);
    return result;
}

// The 16 colours: the file's own palette or the PC's text colours, or the
// mode's (ced's two, the desktop's four).
static void attribute_palette(const canvas *c, draw_mode mode, picture *p) {
    for (int i = 0; i < TEXT_COLOUR_COUNT; i++) {
        const rgb_colour *own = &c->palette[i];
        const uint8_t *text = TEXT_COLOURS[i];
        p->palette[i][0] = c->has_palette ? own->red : text[0];
        p->palette[i][1] = c->has_palette ? own->green : text[1];
        p->palette[i][2] = c->has_palette ? own->blue : text[2];
        if (mode == MODE_WORKBENCH) memcpy(p->palette[i], WORKBENCH_COLOURS[i % 8], RGB_BYTES);
    }
    p->colours = TEXT_COLOUR_COUNT;
    if (mode == MODE_CED) {
        memcpy(p->palette, CED_COLOURS, sizeof CED_COLOURS);
        p->colours = 2;
    }
}

// Per-cell colours drawn with black transparent: black, where the piece
// has it, becomes palette entry 0 (the entry PNG's tRNS makes
// transparent), the indices swapped to match; false when it has none.
static bool black_first(picture *p, uint8_t *indices, size_t count) {
    int k = 0;
    while (k < p->colours && (p->palette[k][0] | p->palette[k][1] | p->palette[k][2]) != 0)
        k++;
    if (k == p->colours) return false;
    if (k == 0) return true;
    uint8_t first[RGB_BYTES];
    memcpy(first, p->palette[0], RGB_BYTES);
    memcpy(p->palette[0], p->palette[k], RGB_BYTES);
    memcpy(p->palette[k], first, RGB_BYTES);
    for (size_t i = 0; i < count; i++)
        indices[i] = indices[i] == 0 ? (uint8_t)k : indices[i] == k ? 0 : indices[i];
    return true;
}

// ---- Drawing ------------------------------------------------------------------------

// Each glyph row's 8 pixels as a byte mask, the leftmost pixel (bit 7) in
// the lowest byte, as the pixels lie in memory on a little-endian machine.
static const uint64_t BYTE_ONES = 0x0101010101010101ull;
struct ink_table {
    uint64_t masks[256];
    ink_table() {
        for (int bits = 0; bits < 256; bits++) {
            masks[bits] = 0;
            for (int b = 0; b < VGA_CELL_WIDTH; b++)
                if ((bits << b) & 0x80) masks[bits] |= 0xFFull << (8 * b);
        }
    }
};
static const ink_table INK_TABLE;
static const uint64_t *const INK_MASKS = INK_TABLE.masks;

// The same masks for 4-bit pixels packed in pairs, as PNG packs them: the
// leftmost pixel in the high nibble of the first byte. Glyph row 0x81
// (ink at both ends) is 0xF0 0x00 0x00 0x0F, read as 0x0F0000F0.
static const uint32_t NIBBLE_ONES = 0x11111111u;
struct nibble_ink_table {
    uint32_t masks[256];
    nibble_ink_table() {
        for (int bits = 0; bits < 256; bits++) {
            masks[bits] = 0;
            for (int b = 0; b < VGA_CELL_WIDTH; b++)
                if ((bits << b) & 0x80) masks[bits] |= 0xFu << (8 * (b / 2) + (b % 2 ? 0 : 4));
        }
    }
};
static const nibble_ink_table NIBBLE_INK_TABLE;
static const uint32_t *const NIBBLE_INK_MASKS = NIBBLE_INK_TABLE.masks;

// What drawing a line needs, decided once.
struct draw_plan {
    const canvas *c;
    glyph_set glyphs;
    int cell_width;
    bool ice;
    bool blink_hidden;       // blinking cells (bit 7 without iCE) show their background alone
    const uint8_t *fg, *bg;  // per-cell colour indices, or null for attributes
    const picture *p;        // its palette, for true-colour cells
    bool rgb;                // strip rows of RGB pixels (a canvas of true colours)
    bool ced;                // every cell ink on paper
    uint8_t *strip;          // cell-height rows of columns * cell_width indices
    int strip_width;
    bool packed;  // strip rows already as the picture's rows (4 bits, 8 wide, unscaled)
    uint8_t solid[GLYPHS_MAX];  // each glyph's rows: all paper, all ink, or mixed
};

enum glyph_fill : uint8_t { GLYPH_MIXED, GLYPH_PAPER, GLYPH_INK };

// The glyphs drawn in one colour (the blank, the full block): their cells
// are filled without looking at the rows.
static void find_solid_glyphs(draw_plan *d) {
    const glyph_set *g = &d->glyphs;
    for (int glyph = 0; glyph < g->count && glyph < GLYPHS_MAX; glyph++) {
        const uint8_t *rows = g->bitmaps + (size_t)glyph * g->glyph_bytes;
        bool paper = true, ink = true;
        for (int r = 0; r < g->height; r++)
            paper = paper && rows[r] == 0x00, ink = ink && rows[r] == 0xFF;
        d->solid[glyph] = paper ? GLYPH_PAPER : ink ? GLYPH_INK : GLYPH_MIXED;
    }
}

// The glyph rows of a cell and what the cell's colours are.
struct cell_look {
    const uint8_t *rows;
    uint16_t glyph;
    uint8_t fg, bg;
    bool hidden;  // the foreground is hidden by the blink
};

// A cell's glyph and colours; inlined into each drawing loop, where it runs
// once a cell.
static inline __attribute__((always_inline)) cell_look
look_of_cell(const draw_plan *d, const uint8_t *cells, size_t first, int x) {
    uint8_t character = cells[2 * x], attribute = cells[2 * x + 1];
    cell_look look;
    look.fg = attribute & 0x0F;
    look.bg = (attribute >> 4) & (d->ice ? 0x0F : 0x07);
    if (d->fg != nullptr) look.fg = d->fg[first + x], look.bg = d->bg[first + x];
    if (d->ced) look.fg = CED_INK, look.bg = CED_PAPER;
    look.hidden = d->blink_hidden && !d->ice && (attribute & BLINK_BIT);
    if (look.hidden) look.fg = look.bg;
    look.glyph = d->glyphs.own ? canvas_glyph(d->c, character, attribute) : character;
    look.rows = d->glyphs.bitmaps + (size_t)look.glyph * d->glyphs.glyph_bytes;
    return look;
}

// One text line into a packed strip: each glyph row is four bytes of pixel
// pairs, taken whole from the nibble masks; a solid glyph's rows are all
// one colour.
static void draw_line_packed(const draw_plan *d, uint32_t line) {
    const uint8_t *cells = canvas_line(d->c, line);
    size_t first = (size_t)line * d->c->columns, row_bytes = (size_t)d->strip_width / 2;
    for (int x = 0; x < d->c->columns; x++) {
        cell_look look = look_of_cell(d, cells, first, x);
        uint32_t ink_colour = look.fg * NIBBLE_ONES, paper = look.bg * NIBBLE_ONES;
        uint8_t *out = d->strip + (size_t)x * (VGA_CELL_WIDTH / 2);
        uint8_t solid = d->solid[look.glyph];
        if (solid != GLYPH_MIXED) {
            uint32_t pixels = solid == GLYPH_INK ? ink_colour : paper;
            for (int r = 0; r < d->glyphs.height; r++, out += row_bytes)
                memcpy(out, &pixels, VGA_CELL_WIDTH / 2);
            continue;
        }
        for (int r = 0; r < d->glyphs.height; r++, out += row_bytes) {
            uint32_t ink = NIBBLE_INK_MASKS[look.rows[r]];
            uint32_t pixels = (ink & ink_colour) | (~ink & paper);
            memcpy(out, &pixels, VGA_CELL_WIDTH / 2);
        }
    }
}

// One text line of true colours into an RGB strip.
static void draw_line_rgb(const draw_plan *d, uint32_t line) {
    const uint8_t *cells = canvas_line(d->c, line);
    size_t first = (size_t)line * d->c->columns;
    for (int x = 0; x < d->c->columns; x++) {
        uint8_t character = cells[2 * x];
        cell_look look = look_of_cell(d, cells, first, x);
        const uint32_t *own = d->c->cell_colours + 2 * (first + x);
        uint32_t bg = cell_rgb(d->p->palette, own[1], look.bg);
        uint32_t fg = look.hidden ? bg : cell_rgb(d->p->palette, own[0], look.fg);
        bool extend = d->cell_width == VGA_WIDE_CELL && character >= LINE_GRAPHICS_FIRST &&
                      character <= LINE_GRAPHICS_LAST;
        for (int r = 0; r < d->glyphs.height; r++) {
            uint8_t *out =
                d->strip + ((size_t)r * d->strip_width + (size_t)x * d->cell_width) * RGB_BYTES;
            uint8_t bits = look.rows[r];
            for (int b = 0; b < d->cell_width; b++, out += RGB_BYTES) {
                bool ink = b < VGA_CELL_WIDTH ? (bits << b) & 0x80 : extend && (bits & 1);
                uint32_t colour = ink ? fg : bg;
                out[0] = (uint8_t)(colour >> 16), out[1] = (uint8_t)(colour >> 8);
                out[2] = (uint8_t)colour;
            }
        }
    }
}

// One text line into the strip: each cell's glyph rows in its colours.
static void draw_line(const draw_plan *d, uint32_t line) {
    if (d->packed) return draw_line_packed(d, line);
    if (d->rgb) return draw_line_rgb(d, line);
    const uint8_t *cells = canvas_line(d->c, line);
    size_t first = (size_t)line * d->c->columns;
    for (int x = 0; x < d->c->columns; x++) {
        uint8_t character = cells[2 * x];
        cell_look look = look_of_cell(d, cells, first, x);
        uint8_t fg = look.fg, bg = look.bg;
        const uint8_t *rows = look.rows;
        bool extend = d->cell_width == VGA_WIDE_CELL && character >= LINE_GRAPHICS_FIRST &&
                      character <= LINE_GRAPHICS_LAST;
        for (int r = 0; r < d->glyphs.height; r++) {
            uint8_t *out = d->strip + (size_t)r * d->strip_width + (size_t)x * d->cell_width;
            uint8_t bits = rows[r];
            uint64_t ink = INK_MASKS[bits];
            uint64_t pixels = (ink & (fg * BYTE_ONES)) | (~ink & (bg * BYTE_ONES));
            memcpy(out, &pixels, VGA_CELL_WIDTH);
            if (d->cell_width == VGA_WIDE_CELL) out[8] = extend && (bits & 1) ? fg : bg;
        }
    }
}

// Eight 4-bit indices, a byte each, as the four bytes PNG packs them into
// (the first in the high nibble): each pair joined in its 16-bit lane, the
// lanes' low bytes then gathered.
static inline uint32_t pack_eight(uint64_t v) {
    const uint64_t low_nibbles = 0x000F000F000F000Full;
    uint64_t t = (v & low_nibbles) << 4 | ((v >> 8) & low_nibbles);
    t = (t | t >> 8) & 0x0000FFFF0000FFFFull;
    return (uint32_t)(t | t >> 16);
}

// One strip row widened scale times, packed bits to a pixel (4, 8 or 24).
static void pack_row(const uint8_t *source, int width, int scale, int bits, uint8_t *out) {
    if (bits == RGB_BITS && scale == 1) {
        memcpy(out, source, (size_t)width * RGB_BYTES);
        return;
    }
    if (bits == RGB_BITS) {
        for (int x = 0; x < width; x++)
            for (int k = 0; k < scale; k++)
                memcpy(out + ((size_t)x * scale + k) * RGB_BYTES, source + (size_t)x * RGB_BYTES,
                       RGB_BYTES);
        return;
    }
    if (bits == 8) {
        for (int x = 0; x < width; x++)
            memset(out + (size_t)x * scale, source[x], (size_t)scale);
        return;
    }
    if (scale == 1) {
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            uint64_t eight;
            memcpy(&eight, source + x, sizeof eight);
            uint32_t packed = pack_eight(eight);
            memcpy(out + x / 2, &packed, sizeof packed);
        }
        for (; x + 1 < width; x += 2)
            out[x / 2] = (uint8_t)(source[x] << 4 | source[x + 1]);
        if (width % 2) out[width / 2] = (uint8_t)(source[width - 1] << 4);
        return;
    }
    int total = width * scale;
    for (int ox = 0; ox < total; ox += 2) {
        uint8_t left = source[ox / scale];
        uint8_t right = ox + 1 < total ? source[(ox + 1) / scale] : 0;
        out[ox / 2] = (uint8_t)(left << 4 | right);
    }
}

// The picture's size, and the lines that fit in PICTURE_MAX_BYTES.
static void size_picture(const canvas *c, const draw_plan *d, const draw_options *o, bool stretch,
                         picture *p) {
    int scale = o->scale;
    p->width = d->strip_width * scale;
    p->pitch = png_row_bytes(p->width, p->bits) + 1;
    uint64_t line_bytes = (uint64_t)p->pitch * d->glyphs.height * scale;
    if (stretch) line_bytes = line_bytes * STRETCH_PERCENT / 100 + p->pitch;
    uint64_t fit = PICTURE_MAX_BYTES / line_bytes;
    p->lines_drawn = c->lines < fit ? c->lines : (uint32_t)fit;
    uint64_t rows = (uint64_t)p->lines_drawn * d->glyphs.height;
    if (stretch) rows = rows * STRETCH_PERCENT / 100;
    p->height = (int)(rows * scale);
    p->cell_bytes = (int)png_row_bytes(d->cell_width * scale, p->bits);
    p->cell_rows = d->glyphs.height * scale;
}

// Every output row from the strip row it maps to (nearest neighbour).
static void draw_rows(const draw_plan *d, const draw_options *o, picture *p) {
    uint32_t source_rows = p->lines_drawn * d->glyphs.height;
    uint32_t stretched = (uint32_t)(p->height / o->scale);
    int64_t drawn_line = -1, last_row = -1;
    for (int y = 0; y < p->height; y++) {
        uint8_t *out = p->rows + (size_t)y * p->pitch;
        uint32_t row = (uint32_t)((uint64_t)(y / o->scale) * source_rows / stretched);
        out[0] = 0;  // PNG's filter "none"
        if ((int64_t)row == last_row) {
            memcpy(out + 1, out + 1 - p->pitch, p->pitch - 1);
            continue;
        }
        uint32_t line = row / d->glyphs.height;
        if ((int64_t)line != drawn_line) draw_line(d, line), drawn_line = line;
        size_t strip_row_bytes = d->packed ? (size_t)d->strip_width / 2
                                 : d->rgb  ? (size_t)d->strip_width * RGB_BYTES
                                           : (size_t)d->strip_width;
        const uint8_t *source = d->strip + (size_t)(row % d->glyphs.height) * strip_row_bytes;
        if (d->packed)
            memcpy(out + 1, source, strip_row_bytes);
        else
            pack_row(source, d->strip_width, o->scale, p->bits, out + 1);
        last_row = row;
    }
}

static bool stretch_wanted(const canvas *c, const draw_options *o) {
    if (o->no_stretch) return false;
    return o->stretch || c->aspect == ASPECT_LEGACY;
}

draw_result picture_draw(const canvas *c, const draw_options *o, picture *p) {
    memset(p, 0, sizeof *p);
    draw_plan d = {};
    d.c = c;
    d.p = p;
    if (!choose_glyphs(c, o, &d.glyphs, p)) return DRAW_NO_MEMORY;
    uint8_t width = o->letter_width ? o->letter_width : c->letter_spacing;
    d.cell_width = width == VGA_WIDE_CELL ? VGA_WIDE_CELL : VGA_CELL_WIDTH;
    d.ice = o->force_ice || c->ice;
    d.blink_hidden = o->blink_hidden;
    d.strip_width = c->columns * d.cell_width;
    size_t cells = (size_t)c->columns * c->lines;
    uint8_t *indices = nullptr;
    draw_result result = DRAW_OK;
    bool transparent = o->mode == MODE_TRANSPARENT;
    if (c->cell_colours != nullptr) {
        // Per-cell colours as palette indices; true colours of more than
        // 256 in all are drawn as RGB instead.
        attribute_palette(c, MODE_NORMAL, p);
        indices = (uint8_t *)malloc(2 * cells + 1);
        if (indices == nullptr) return DRAW_NO_MEMORY;
        result = index_cell_colours(c, d.ice, p, indices, indices + cells);
        d.fg = indices, d.bg = indices + cells;
        if (result == DRAW_TOO_MANY_COLOURS && c->true_colour) {
            free(indices);
            indices = nullptr, d.fg = d.bg = nullptr;
            attribute_palette(c, MODE_NORMAL, p);
            d.rgb = true;
            result = DRAW_OK;
        }
        transparent =
            transparent && result == DRAW_OK && (d.rgb || black_first(p, indices, 2 * cells));
    } else {
        attribute_palette(c, o->mode, p);
        d.ced = o->mode == MODE_CED;
    }
    p->first_colour_transparent = transparent;
    p->bits = d.rgb ? RGB_BITS : p->colours <= TEXT_COLOUR_COUNT ? 4 : 8;
    d.packed = p->bits == 4 && o->scale == 1 && d.cell_width == VGA_CELL_WIDTH;
    if (d.packed) find_solid_glyphs(&d);
    size_picture(c, &d, o, stretch_wanted(c, o), p);
    d.strip = (uint8_t *)malloc((size_t)d.strip_width * d.glyphs.height * (d.rgb ? RGB_BYTES : 1));
    p->rows = (uint8_t *)malloc(p->pitch * (size_t)p->height);
    if (result == DRAW_OK && (d.strip == nullptr || p->rows == nullptr)) result = DRAW_NO_MEMORY;
    if (result == DRAW_OK) draw_rows(&d, o, p);
    free(d.strip);
    free(indices);
    return result;
}

void picture_free(picture *p) {
    free(p->rows);
    p->rows = nullptr;
}

png_packed_picture picture_as_png(const picture *p, const png_text_chunk *texts, int count) {
    return png_packed_picture{p->width,
                              p->height,
                              p->bits,
                              p->rows,
                              (int)p->pitch,
                              p->palette,
                              p->colours,
                              p->cell_bytes,
                              p->cell_rows,
                              true,
                              p->first_colour_transparent,
                              texts,
                              count};
}

bool picture_write_png(FILE *out, const picture *p, const png_text_chunk *texts, int count) {
    png_packed_picture packed = picture_as_png(p, texts, count);
    return png_write_packed(out, &packed);
}

// ---- Thumbnails ---------------------------------------------------------------------

// A pixel's three colour bytes.
static const uint8_t *pixel_colour(const picture *p, const uint8_t *row, int x) {
    if (p->bits == RGB_BITS) return row + (size_t)x * RGB_BYTES;
    if (p->bits == 8) return p->palette[row[x]];
    uint8_t pair = row[x / 2];
    return p->palette[x % 2 ? pair & 0x0F : pair >> 4];
}

// Each thumbnail pixel is the mean of the box of pixels that falls on it:
// source column x goes to x * width / p->width, rows alike.
bool picture_write_thumbnail(FILE *out, const picture *p, int width) {
    if (width > p->width) width = p->width;
    int height = (int)(((int64_t)p->height * width + p->width / 2) / p->width);
    if (height < 1) height = 1;
    uint8_t *rgb = (uint8_t *)malloc((size_t)width * height * 3);
    uint64_t *sums = (uint64_t *)malloc(sizeof(uint64_t) * 4 * width);
    bool written = rgb != nullptr && sums != nullptr;
    for (int ty = 0; written && ty < height; ty++) {
        memset(sums, 0, sizeof(uint64_t) * 4 * width);
        int y0 = (int)((int64_t)ty * p->height / height);
        int y1 = (int)((int64_t)(ty + 1) * p->height / height);
        for (int y = y0; y < y1; y++) {
            const uint8_t *row = p->rows + (size_t)y * p->pitch + 1;
            for (int x = 0; x < p->width; x++) {
                const uint8_t *colour = pixel_colour(p, row, x);
                uint64_t *sum = sums + 4 * ((int64_t)x * width / p->width);
                sum[0] += colour[0], sum[1] += colour[1], sum[2] += colour[2], sum[3]++;
            }
        }
        for (int tx = 0; tx < width; tx++)
            for (int k = 0; k < 3; k++) {
                uint64_t n = sums[4 * tx + 3];
                rgb[((size_t)ty * width + tx) * 3 + k] =
                    n ? (uint8_t)((sums[4 * tx + k] + n / 2) / n) : 0;
            }
    }
    if (written) written = png_write_rgb_stream(out, width, height, rgb);
    free(sums);
    free(rgb);
    return written;
}
