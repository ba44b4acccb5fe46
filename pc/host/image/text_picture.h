// Draws a PC text screen (character and attribute bytes per cell) as RGB
// pixels, or as 4-bit indices into the 16 text colours, with a code page 437
// font; bits 4-7 of an attribute give the background (the caller resolves blink).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "pc/host/image/cp437_font.h"

enum { TEXT_CELL_WIDTH = 8 };

// The 16 PC text colours as 8-bit RGB.
extern const uint8_t TEXT_COLOURS[16][3];

// Fills rgb (columns * 8 by rows * cell_height pixels, three bytes each).
// Cells lower than the font's 16 lines merge the rows they cover.
void text_picture(const uint8_t *cells, int columns, int rows, int cell_height,
                  const cp437_font *font, uint8_t *rgb);

// Fills pixels with the same picture as 4-bit colour indices, two a byte,
// the left pixel in the high half (as PNG packs them): rows of columns * 4
// bytes, pitch bytes apart.
void text_picture_indexed(const uint8_t *cells, int columns, int rows, int cell_height,
                          const cp437_font *font, uint8_t *pixels, size_t pitch);
