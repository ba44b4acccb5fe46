// A piece as an animated PNG: its blink (two frames, shown and hidden, at
// the VGA's rate) or the screens of an ANSImation (a frame at each clear or
// return home, timed as the bytes would arrive at a line speed). Readers
// without animation show the still picture.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "art_frames.h"
#include "canvas.h"
#include "picture.h"

enum : uint64_t {
    ANIMATION_MAX_PIXELS = 1 << 30,  // all frames' pixels together
};

enum {
    DEFAULT_BAUD = 14400,
    MIN_BAUD = 300,
    MAX_BAUD = 1000000,
};

enum motion { MOTION_NONE, MOTION_BLINK, MOTION_SCREENS };

// What moves in a piece and how its frames are drawn.
struct animation {
    motion kind;
    const canvas *still;        // the last screen
    const art_frames *screens;  // the screens before it (MOTION_SCREENS)
    uint32_t frame_count;
    size_t art_end;  // the art's bytes: when the last screen is complete
    uint32_t baud;
    draw_options draw;
};

enum animation_result {
    ANIMATION_OK,
    ANIMATION_TOO_MANY_SCREENS,
    ANIMATION_TOO_MANY_CELLS,
    ANIMATION_TOO_MANY_PIXELS,
    ANIMATION_NO_MEMORY,
};

// Makes the still and the screens before it one size, the tallest's, in
// the still's kind of colours (a piece whose 24-bit colours begin late
// gives its early screens cell colours too, each cell then taking its
// attribute's); before the still is drawn. False when memory runs out.
bool animation_even_out(canvas *still, art_frames *screens);
// Decides what moves: the screens when there are any, else the blink when
// a blinking cell shows (p is the still drawn with o), else nothing.
// Refused past the bounds on screens and cells (art_frames.h) and pixels.
animation_result animation_plan(const canvas *still, const picture *p, const art_frames *screens,
                                size_t art_end, uint32_t baud, const draw_options *o, animation *a);
// Writes the APNG: header and texts from the still picture p, then the
// frames drawn one at a time; false when drawing or writing fails.
bool animation_write(FILE *out, const animation *a, const picture *p, const png_text_chunk *texts,
                     int count);
