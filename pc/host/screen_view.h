// The visible screen as snapshots and displays draw it (screen_view.cpp).
// Board code only.
#pragma once

#include <stdint.h>

// A graphics mode's palette indices (pitch bytes a row), or a text mode's
// cells (character, attribute) with the character height; width and height
// in pixels. The cells are as shown at this moment: each attribute's bits
// 0-3 the foreground, bits 4-7 the background, blink resolved to its phase;
// memory_cells are the cells as programs wrote them.
struct screen_view {
    bool graphics;
    int width, height;
    const uint8_t *pixels;
    int pitch;
    const uint8_t *cells, *memory_cells;
    int columns, rows, cell_height;
};
void video_screen_view(screen_view *view);
// The DAC as 8-bit RGB: a 6-bit value v shows as (v << 2) | (v >> 4).
void video_palette_rgb(uint8_t (*palette)[3]);
