// PNG files for snapshots and pictures: 8-bit indexed with a palette, or RGB,
// or indices packed several to a byte.
#pragma once

#include <stdint.h>
#include <stdio.h>

// Writes width x height indexed pixels (rows pitch bytes apart) with a
// palette of colours RGB triples. False when the file cannot be written.
bool png_write_indexed(const char *path, int width, int height, const uint8_t *pixels,
                       int pitch, const uint8_t (*palette)[3], int colours);

// Writes width x height RGB pixels, three bytes each, rows packed.
bool png_write_rgb(const char *path, int width, int height, const uint8_t *rgb);

// A picture of palette indices of 1, 2, 4 or 8 bits, packed as PNG packs
// them (the leftmost pixel in the highest bits), rows pitch bytes apart; and
// zlib's level and strategy for its data.
struct png_packed_picture {
    int width, height, bits;
    const uint8_t *pixels;
    int pitch;
    const uint8_t (*palette)[3];
    int colours;
    int zlib_level, zlib_strategy;
};

// Writes the picture to an open stream, which stays open; false when libpng
// fails or the stream reports an error.
bool png_write_packed(FILE *file, const png_packed_picture *picture);
