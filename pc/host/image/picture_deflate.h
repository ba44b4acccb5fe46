// A zlib stream (RFC 1950 around RFC 1951 deflate) for pictures built of
// repeating units, such as text drawn cell by cell: instead of searching
// hash chains as zlib does, the encoder tries the distances the caller knows
// repeats to sit at (the rows above, the cell to the left, the text line
// above) and the last place the same four bytes were seen, then codes the
// matches with Huffman codes built for each block.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum { PICTURE_DEFLATE_MAX_HINTS = 8, DEFLATE_WINDOW = 32768 };

// Distances in bytes, at most 32768 each, that the data is likely to repeat at.
struct deflate_hints {
    uint32_t distances[PICTURE_DEFLATE_MAX_HINTS];
    int count;
};

// Compresses size bytes into a zlib stream in a buffer from malloc, whose
// length goes to *out_size; nullptr when memory runs out.
uint8_t *picture_deflate(const uint8_t *data, size_t size, const deflate_hints *hints,
                         size_t *out_size);
