// Draws a PC text screen (character and attribute bytes per cell) as RGB
// pixels with a code page 437 font and the 16 text colours; the blink bit
// shows as a bright background.
#pragma once

#include <stdint.h>

#include "pc/host/image/cp437_font.h"

enum { TEXT_CELL_WIDTH = 8 };

// The 16 PC text colours as 8-bit RGB.
extern const uint8_t TEXT_COLOURS[16][3];

// Fills rgb (columns * 8 by rows * cell_height pixels, three bytes each).
// Cells lower than the font's 16 lines merge the rows they cover.
void text_picture(const uint8_t *cells, int columns, int rows, int cell_height,
                  const cp437_font *font, uint8_t *rgb);
