// Binary text (.BIN): a copy of text-mode memory, character and attribute
// pairs line after line, with nothing in the file to say its width.
#include "format_loaders.h"

#include <string.h>

// Only whole lines count: bytes after the last one are no part of the
// picture (they are most often what is left of a damaged SAUCE block).
load_result put_pairs(const uint8_t *data, size_t size, canvas *c) {
    size_t lines = size / CANVAS_CELL_BYTES / c->columns;
    size_t cells = lines * c->columns;
    if (lines > CANVAS_MAX_LINES) return LOAD_TOO_LARGE;
    if (!canvas_grow(c, (uint32_t)lines)) return canvas_failure(c);
    if (cells > 0) memcpy(c->cells, data, cells * CANVAS_CELL_BYTES);
    return LOAD_OK;
}

load_result load_binary(const uint8_t *data, size_t size, uint16_t columns, canvas *c) {
    if (!canvas_start(c, columns != 0 ? columns : (uint16_t)DEFAULT_BINARY_COLUMNS))
        return LOAD_BAD_WIDTH;
    return put_pairs(data, size, c);
}
