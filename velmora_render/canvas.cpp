// The canvas: cells in one block that doubles as lines are written, up to
// the line and cell caps, so no input can ask for unbounded memory.
#include "canvas.h"

#include <stdlib.h>
#include <string.h>

enum {
    FIRST_CAPACITY = 64,  // lines
    BANK_GLYPHS = 256,
    SECOND_BANK_BIT = 0x08,
    COLOURS_PER_CELL = 2,
};

bool canvas_start(canvas *c, uint16_t columns) {
    memset(c, 0, sizeof *c);
    if (columns < 1 || columns > CANVAS_MAX_COLUMNS) return false;
    c->columns = columns;
    return true;
}

void canvas_free(canvas *c) {
    free(c->cells);
    free(c->cell_colours);
    free(c->font.bitmaps);
    memset(c, 0, sizeof *c);
}

static uint32_t line_cap(const canvas *c) {
    uint32_t by_cells = CANVAS_MAX_CELLS / c->columns;
    return by_cells < CANVAS_MAX_LINES ? by_cells : (uint32_t)CANVAS_MAX_LINES;
}

// Reallocates block from old_count to new_count items of size bytes and
// zeroes the new ones; the old block stays when memory runs out.
static bool grow_block(void **block, size_t size, size_t old_count, size_t new_count) {
    void *grown = realloc(*block, new_count * size);
    if (grown == NULL) return false;
    memset((uint8_t *)grown + old_count * size, 0, (new_count - old_count) * size);
    *block = grown;
    return true;
}

bool canvas_reserve(canvas *c, uint32_t lines) {
    if (lines <= c->capacity) return true;
    uint32_t cap = line_cap(c);
    if (lines > cap) {
        c->too_large = true;
        return false;
    }
    uint32_t capacity = c->capacity < FIRST_CAPACITY ? (uint32_t)FIRST_CAPACITY : c->capacity;
    while (capacity < lines)
        capacity *= 2;
    if (capacity > cap) capacity = cap;
    size_t old_cells = (size_t)c->capacity * c->columns, new_cells = (size_t)capacity * c->columns;
    bool grown = grow_block((void **)&c->cells, CANVAS_CELL_BYTES, old_cells, new_cells);
    if (grown && c->cell_colours != NULL)
        grown = grow_block((void **)&c->cell_colours, COLOURS_PER_CELL * sizeof(uint32_t),
                           old_cells, new_cells);
    if (!grown) {
        c->out_of_memory = true;
        return false;
    }
    c->capacity = capacity;
    return true;
}

bool canvas_grow(canvas *c, uint32_t lines) {
    if (!canvas_reserve(c, lines)) return false;
    if (lines > c->lines) c->lines = lines;
    return true;
}

// Copies lines of old_columns items of size bytes into lines of columns
// items, cut or zero-filled; null when out of memory.
static void *relaid_block(const void *block, size_t size, uint32_t lines, uint16_t old_columns,
                          uint16_t columns) {
    uint8_t *relaid = (uint8_t *)calloc((size_t)(lines > 0 ? lines : 1) * columns, size);
    if (relaid == NULL || block == NULL) return relaid;
    size_t kept = (old_columns < columns ? old_columns : columns) * size;
    for (uint32_t y = 0; y < lines; y++)
        memcpy(relaid + (size_t)y * columns * size,
               (const uint8_t *)block + (size_t)y * old_columns * size, kept);
    return relaid;
}

bool canvas_set_columns(canvas *c, uint16_t columns) {
    if (columns == c->columns) return true;
    void *cells = relaid_block(c->cells, CANVAS_CELL_BYTES, c->lines, c->columns, columns);
    void *colours = nullptr;
    if (cells != NULL && c->cell_colours != NULL)
        colours = relaid_block(c->cell_colours, COLOURS_PER_CELL * sizeof(uint32_t), c->lines,
                               c->columns, columns);
    if (cells == NULL || (c->cell_colours != NULL && colours == NULL)) {
        free(cells);
        c->out_of_memory = true;
        return false;
    }
    free(c->cells);
    free(c->cell_colours);
    c->cells = (uint8_t *)cells;
    c->cell_colours = (uint32_t *)colours;
    c->columns = columns;
    c->capacity = c->lines > 0 ? c->lines : 1;
    return true;
}

bool canvas_put(canvas *c, uint32_t line, uint16_t column, uint8_t character, uint8_t attribute) {
    if (column >= c->columns) return false;
    if (line >= CANVAS_MAX_LINES) {
        c->too_large = true;
        return false;
    }
    if (!canvas_grow(c, line + 1)) return false;
    uint8_t *cell = c->cells + ((size_t)line * c->columns + column) * CANVAS_CELL_BYTES;
    cell[0] = character;
    cell[1] = attribute;
    return true;
}

const uint8_t *canvas_line(const canvas *c, uint32_t line) {
    return c->cells + (size_t)line * c->columns * CANVAS_CELL_BYTES;
}

bool canvas_copy(const canvas *from, canvas *to) {
    *to = *from;
    to->cells = nullptr, to->cell_colours = nullptr, to->capacity = 0;
    to->font = canvas_font{};
    size_t cells = (size_t)from->lines * from->columns;
    to->cells = (uint8_t *)malloc(cells > 0 ? cells * CANVAS_CELL_BYTES : 1);
    if (from->cell_colours != NULL)
        to->cell_colours = (uint32_t *)malloc(cells > 0 ? cells * 2 * sizeof(uint32_t) : 1);
    if (to->cells == NULL || (from->cell_colours != NULL && to->cell_colours == NULL)) {
        canvas_free(to);
        return false;
    }
    to->capacity = from->lines;
    memcpy(to->cells, from->cells, cells * CANVAS_CELL_BYTES);
    if (from->cell_colours != NULL)
        memcpy(to->cell_colours, from->cell_colours, cells * 2 * sizeof(uint32_t));
    return true;
}

bool canvas_use_cell_colours(canvas *c) {
    size_t cells = (size_t)c->capacity * c->columns;
    c->cell_colours =
        (uint32_t *)calloc(cells > 0 ? cells : 1, COLOURS_PER_CELL * sizeof(uint32_t));
    if (c->cell_colours == NULL) c->out_of_memory = true;
    return c->cell_colours != NULL;
}

bool canvas_set_font(canvas *c, uint8_t height, uint16_t glyphs) {
    if (height < 1 || height > CANVAS_FONT_MAX_HEIGHT) return false;
    free(c->font.bitmaps);
    c->font.bitmaps = (uint8_t *)calloc(glyphs, height);
    if (c->font.bitmaps == NULL) {
        c->font.height = 0;
        c->out_of_memory = true;
        return false;
    }
    c->font.height = height;
    c->font.glyphs = glyphs;
    return true;
}

// 6-bit level v becomes v * 4 + v / 16, which maps 0..63 onto 0..255 evenly.
static uint8_t widen(uint8_t level) {
    level &= 0x3F;
    return (uint8_t)(level << 2 | level >> 4);
}

rgb_colour dac_colour(uint8_t red, uint8_t green, uint8_t blue) {
    return rgb_colour{widen(red), widen(green), widen(blue)};
}

uint16_t canvas_glyph(const canvas *c, uint8_t character, uint8_t attribute) {
    if (c->font.glyphs > BANK_GLYPHS && (attribute & SECOND_BANK_BIT))
        return (uint16_t)(BANK_GLYPHS + character);
    return character;
}
