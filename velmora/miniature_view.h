// The miniature views: every cell of the virtual screen becomes one pixel
// wide and two high, coloured by how much ink its glyph has in each half,
// in the 320x200 (256 colours) and 640x480 (16 colours) graphics modes.
// Also the font captured at start-up and the glyph density table.
#pragma once

#include <stdint.h>

enum {
    GLYPH_HEIGHT = 16,
    GLYPH_HALF = GLYPH_HEIGHT / 2,
    DENSITY_THRESHOLD = 400,
    MINIATURE_COLUMNS = 80,
};

// The font and the density flags, program-wide.
struct miniature_font {
    uint8_t glyphs[256][GLYPH_HEIGHT];  // rows top to bottom, bit 7 leftmost
    bool top_ink[256];                  // rows 0-7 weigh more than the threshold
    bool bottom_ink[256];               // rows 8-15 likewise
};
extern miniature_font minifont;

// Copies the 8x16 font the adapter holds for the text mode in force from
// plane 2; call while the start's text mode is set.
void capture_font();
// Density flags of characters 1 to 255: a half has ink when the sum of its
// eight row bytes (as numbers 0-255) exceeds threshold. Character 0 has none.
void build_density_table(uint16_t threshold);

// The pixel colours of virtual-screen line index (0-based): top[k] and
// bottom[k] are the upper and lower pixel of column k (0..79).
void miniature_line(int16_t index, uint8_t *top, uint8_t *bottom);

// One redraw of each view: the 99 lines from view top on into the off-screen
// frame at segment frame (320x200), or the 239 lines straight into the
// planes of mode 12h (640x480).
void draw_frame_320x200(uint16_t frame, int16_t view_top);
void draw_screen_640x480(int16_t view_top);

// The views: run until Escape is held and end in text mode 3. They read the
// virtual screen and the key state table and raise the line count to 100
// (320x200) or 240 (640x480).
void view_320x200();
void view_640x480();

// A view's steps, which the two calls above run: open (mode set, frame,
// line count, view top -25, guard clear; false when DOS has no memory for
// the frame), passes until one returns false (Escape held), close (text
// mode 3, frame freed). One pass redraws when the view top moved since the
// last redraw, then moves it by the keys held.
enum { MINIATURE_320X200, MINIATURE_640X480, MINIATURE_KINDS };
struct miniature_view {
    int kind;            // MINIATURE_*
    uint16_t frame;      // 320x200: the off-screen frame's segment, else 0
    int16_t view_top;    // the first line shown is view top + 25
    int16_t last_drawn;  // view top of the last redraw (0 before the first)
};
bool open_miniature_view(miniature_view *view, int kind);
bool miniature_view_pass(miniature_view *view);
void close_miniature_view(miniature_view *view);
