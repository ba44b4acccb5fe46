// The GIF decoder: draws a GIF87a or GIF89a picture, found by file name and
// byte offset, straight onto the current 256-colour graphics screen.
#pragma once

#include <stdint.h>

// Result codes of gif_decode and gif_probe.
enum {
    GIF_OK = 0,            // the stream ended normally
    GIF_ERR_OPEN = -1,     // the file cannot be opened
    GIF_ERR_MEMORY = -2,   // the stream buffer or a table cannot be allocated
    GIF_ERR_DATA = -3,     // an unknown block, or image data that breaks off
    GIF_ERR_NOT_GIF = -4,  // the three bytes at the offset are not "GIF"
};

// Position value that centres the picture on that axis.
enum { GIF_CENTRE = -1 };

// Draws the picture whose signature starts at offset in the file at path.
// x, y: screen position of the logical screen's top-left corner, or
// GIF_CENTRE; autoscale non-zero enlarges by the largest whole factor that
// fits. A 256-colour graphics mode must be set.
int16_t gif_decode(const char *path, int16_t x, int16_t y, int32_t offset, int16_t autoscale);

// Reads the logical screen size of the picture at offset; returns GIF_OK,
// GIF_ERR_OPEN or GIF_ERR_NOT_GIF (the sizes are then left unwritten).
int16_t gif_probe(const char *path, uint16_t *width, uint16_t *height, int32_t offset);
