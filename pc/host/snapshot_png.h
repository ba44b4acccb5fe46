// PNG files of the screen for snapshots: 8-bit indexed with a palette, or
// RGB. The PNG library is loaded on the first one, so that runs without
// snapshots load nothing of it.
#pragma once

#include <stdint.h>

// Writes width x height indexed pixels (rows pitch bytes apart) with a
// palette of colours RGB triples. False when the file cannot be written or
// the library cannot be loaded.
bool png_write_indexed(const char *path, int width, int height, const uint8_t *pixels, int pitch,
                       const uint8_t (*palette)[3], int colours);

// Writes width x height RGB pixels, three bytes each, rows packed.
bool png_write_rgb(const char *path, int width, int height, const uint8_t *rgb);
