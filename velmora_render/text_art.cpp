// ANSI and plain text into a canvas through VELMORA's own loaders: the
// loader's cell sink is pointed at the canvas (its width, the loaders'
// 16-bit line range) and the bytes are handed to the loader's step.
#include <stdint.h>

#include "art_loader.h"
#include "art_reader.h"
#include "format_loaders.h"

enum {
    LINE_NUMBER_MAX = 32767,  // the loaders' lines are signed 16-bit
};

// The canvas being loaded (the sink's store has no other way to reach it).
static canvas *loading;

// The loaders keep line 1..last_line and column 1..columns.
static void store_in_canvas(uint8_t character, int16_t line, int16_t column, uint8_t attribute) {
    canvas_put(loading, (uint32_t)(line - 1), (uint16_t)(column - 1), character, attribute);
}

static void point_sink_at(canvas *c) {
    loading = c;
    uint32_t cap = CANVAS_MAX_CELLS / c->columns;
    art_target.columns = (int16_t)c->columns;
    art_target.last_line = (int16_t)(cap < LINE_NUMBER_MAX ? cap : (uint32_t)LINE_NUMBER_MAX);
    art_target.store = store_in_canvas;
    art_target.line_count = 0;
}

// Feeds the bytes until the loader stops (0x1A) or the canvas cannot grow.
// With lone_lf_ends_line a LF that does not follow a CR is given a CR first,
// so the loader starts a new line there as it does for CR LF.
static void feed(art_byte_step step, const uint8_t *data, size_t size, bool lone_lf_ends_line,
                 const canvas *c) {
    bool after_cr = false;
    for (size_t i = 0; i < size; i++) {
        uint8_t b = data[i];
        if (lone_lf_ends_line && b == ART_LF && !after_cr) step(ART_CR);
        after_cr = b == ART_CR;
        if (!step(b) || c->too_large || c->out_of_memory) return;
    }
}

load_result load_text_art(const uint8_t *data, size_t size, art_format format, uint16_t columns,
                          bool lone_lf_ends_line, canvas *c) {
    if (!canvas_start(c, columns)) return LOAD_BAD_WIDTH;
    point_sink_at(c);
    art_byte_step step = format == FORMAT_ANSI ? begin_ansi_load() : begin_plain_load();
    feed(step, data, size, lone_lf_ends_line, c);
    // The picture runs to the loader's line count, or further when a cell
    // was stored on a line the count leaves out (a last column written).
    if (!c->too_large && !c->out_of_memory && art_target.line_count > 0)
        canvas_grow(c, (uint32_t)art_target.line_count);
    if (c->too_large || c->out_of_memory) return canvas_failure(c);
    return LOAD_OK;
}
