// PNG files for snapshots and pictures: 8-bit indexed with a palette, or RGB.
#pragma once

#include <stdint.h>

// Writes width x height indexed pixels (rows pitch bytes apart) with a
// palette of colours RGB triples. False when the file cannot be written.
bool png_write_indexed(const char *path, int width, int height, const uint8_t *pixels,
                       int pitch, const uint8_t (*palette)[3], int colours);

// Writes width x height RGB pixels, three bytes each, rows packed.
bool png_write_rgb(const char *path, int width, int height, const uint8_t *rgb);
