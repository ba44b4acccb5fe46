// PNG files for snapshots and pictures: 8-bit indexed with a palette, or RGB,
// or indices packed several to a byte.
#pragma once

#include <stdint.h>
#include <stdio.h>

// Writes width x height indexed pixels (rows pitch bytes apart) with a
// palette of colours RGB triples. False when the file cannot be written.
bool png_write_indexed(const char *path, int width, int height, const uint8_t *pixels, int pitch,
                       const uint8_t (*palette)[3], int colours);

// Writes width x height RGB pixels, three bytes each, rows packed.
bool png_write_rgb(const char *path, int width, int height, const uint8_t *rgb);
// The same to an open stream, which stays open.
bool png_write_rgb_stream(FILE *file, int width, int height, const uint8_t *rgb);

// A picture of palette indices of 1, 2, 4 or 8 bits, packed as PNG packs
// them (the leftmost pixel in the highest bits), rows pitch bytes apart,
// built of units cell_bytes wide and cell_rows high (a text cell), which its
// compression looks for repeats of. With rows_filtered, pixels starts with
// PNG's filter byte 0 (none) before each row (pitch is then the row's bytes
// plus one), so the data is compressed as it stands.
struct png_packed_picture {
    int width, height, bits;
    const uint8_t *pixels;
    int pitch;
    const uint8_t (*palette)[3];
    int colours;
    int cell_bytes, cell_rows;
    bool rows_filtered;
};

// The bytes of one row of a packed picture.
size_t png_row_bytes(int width, int bits);

// Writes the picture to an open stream, which stays open; false when memory
// runs out or the stream reports an error.
bool png_write_packed(FILE *file, const png_packed_picture *picture);
