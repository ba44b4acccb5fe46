// Fuzz target for one of the renderer's format readers (FORMAT names it):
// the input is read as a whole file would be, SAUCE record included. Besides
// what the sanitizers catch, it checks the canvas it leaves: a width in
// range, lines within what was allocated, and per-cell colours only where
// the format gives them.
#include <stdint.h>
#include <stdlib.h>

#include "art_load.h"

#ifndef FORMAT
#error "compile with -DFORMAT=FORMAT_XBIN (or another art_format)"
#endif

static sauce_record sauce;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    canvas c;
    art_load_options options = default_load_options(FORMAT);
    load_result result = load_art_bytes(data, size, FORMAT, &options, &c, &sauce);
    if (result < LOAD_OK || result >= LOAD_RESULT_COUNT) abort();
    if (c.columns > CANVAS_MAX_COLUMNS || c.lines > c.capacity || c.lines > CANVAS_MAX_LINES)
        abort();
    if ((size_t)c.capacity * c.columns > CANVAS_MAX_CELLS) abort();
    if (c.cell_colours != nullptr && FORMAT != FORMAT_TUNDRA && !c.true_colour) abort();
    if (sauce.art_size > size || sauce.comment_count > sauce.comment_lines) abort();
    // Every held cell can be read.
    volatile uint8_t sum = 0;
    for (uint32_t y = 0; y < c.lines; y++)
        sum = (uint8_t)(sum + canvas_line(&c, y)[2 * c.columns - 1]);
    canvas_free(&c);
    return 0;
}
