// A loaded canvas drawn as a palette picture, ready for PNG: the cell's
// glyph in the chosen font, 8 or 9 pixels wide, its colours from the
// file's palette, the 16 text colours or its own per-cell colours, then
// stretched for tall-pixel displays and scaled by whole factors.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "canvas.h"
#include "pc/host/image/png_file.h"
#include "pc/host/image/text_fonts.h"

enum {
    PICTURE_MAX_SCALE = 16,
    // The pixel rows of one picture at most: a picture beyond it is cut to
    // the lines that fit (PNG itself allows 2^31 - 1 rows, memory does not).
    PICTURE_MAX_BYTES = 1 << 30,
    PICTURE_MAX_COLOURS = 256,
};

// How the 16 colours are drawn: as they are, black on grey (ced), colour 0
// transparent, or in the four-colour desktop palette of the Amiga
// (workbench). Pieces with colours of their own keep them; transparent
// makes their black transparent.
enum draw_mode : uint8_t { MODE_NORMAL, MODE_CED, MODE_TRANSPARENT, MODE_WORKBENCH, MODE_COUNT };

// How to draw: what the command line asks, on top of what the file says.
struct draw_options {
    uint8_t letter_width;   // 8 or 9; 0 takes the file's (SAUCE), else 8
    bool force_ice;         // attribute bit 7 as a bright background whatever the file says
    const text_font *font;  // a font asked for; null takes the file's own or SAUCE's
    uint8_t scale;          // 1..PICTURE_MAX_SCALE, each pixel a square of scale
    bool stretch;           // rows stretched by 1.35 (tall pixels) whatever SAUCE says
    bool no_stretch;        // never stretched, whatever SAUCE says
    draw_mode mode;
    bool blink_hidden;  // the blink's second phase: blinking cells show their background
};

// A drawn picture: rows of palette indices of `bits` bits (4 or 8), or of
// RGB pixels (bits 24, a canvas of true colours), each row led by PNG's
// filter byte 0 (so pitch is the row's bytes plus one).
struct picture {
    int width, height, bits;
    uint8_t *rows;
    size_t pitch;
    uint8_t palette[PICTURE_MAX_COLOURS][3];
    int colours;
    int cell_bytes, cell_rows;      // the repeating unit, for the compressor
    uint32_t lines_drawn;           // fewer than the canvas's when the picture was cut
    bool first_colour_transparent;  // palette entry 0, or black in an RGB picture
    bool font_name_unknown;         // SAUCE named a font the renderer lacks: the default drawn
};

enum draw_result { DRAW_OK, DRAW_NO_MEMORY, DRAW_TOO_MANY_COLOURS };

// Draws c into *p (free it with picture_free whatever the result).
draw_result picture_draw(const canvas *c, const draw_options *o, picture *p);
void picture_free(picture *p);
// p as the PNG writer takes it, with count text chunks.
png_packed_picture picture_as_png(const picture *p, const png_text_chunk *texts, int count);
// Writes p as a palette or RGB PNG to an open stream, with count text
// chunks; false when it fails.
bool picture_write_png(FILE *out, const picture *p, const png_text_chunk *texts, int count);
// Writes a copy of p reduced to width pixels (height in proportion, at
// least 1), each pixel the average of the pixels it covers, as an RGB PNG.
bool picture_write_thumbnail(FILE *out, const picture *p, int width);
