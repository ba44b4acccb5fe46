// How VELMORA's three views scroll: one rule, a row of steps and limits per
// view. View top follows the virtual screen's convention (the first line
// shown has index view top + 25); a view starts at view top -25.
#pragma once

#include <stdint.h>

#include "virtual_screen.h"

enum {
    PICTURE_MIN_LINES = 25,    // the text view's least picture length
    PICTURE_MAX_LINES = 1000,  // what the virtual screen holds
};

enum scroll_row { SCROLL_TEXT, SCROLL_320X200, SCROLL_640X480, SCROLL_ROWS };

// What differs between the views: the least line count, the steps of
// Up/Down and PgUp/PgDn, and the margin that limits view top to line count
// - margin (the text view's 50 keeps its last line on the screen's last
// row; the miniature views stop with the one before the last shown last).
struct scroll_rule {
    int16_t least_lines;
    int16_t line_step, page_step;
    int16_t margin;
};
extern const scroll_rule SCROLL_RULES[SCROLL_ROWS];

// The line count brought into minimum..1000; a view takes it as the picture's
// length, and so do the art tools.
inline int16_t clamped_line_count(int16_t minimum) {
    int16_t lines = vscreen.line_count;
    if (lines < minimum) lines = minimum;
    if (lines > PICTURE_MAX_LINES) lines = PICTURE_MAX_LINES;
    return lines;
}

// View top after one pass of the held keys (the keyboard handler's table),
// kept within -25..line count - margin. Sets the page guard when a page key
// acts.
int16_t scrolled_top(int16_t top, const scroll_rule *rule);
// Once per pass, after the move: lets the page keys act again when none is
// held or when their repeat time has passed.
void release_page_keys();
