// The terminal display's parts that need no terminal: key decoding from the
// bytes a terminal sends, and the screen as character cells (half blocks
// for graphics, code page 437 characters for text) with their colours.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "pc/host/board_state.h"
#include "pc/host/keyboard.h"
#include "pc/host/screen_view.h"

// ---- Keys (term_keys.cpp) ----------------------------------------------------------
// What happened to a key. Terminals report releases (and tell repeats from
// presses) only under the progressive-enhancement keyboard protocol, as the
// event type after the modifiers: CSI 97;1:3u is "a" released.
enum { TERM_KEY_PRESS = 1, TERM_KEY_REPEAT = 2, TERM_KEY_RELEASE = 3 };

// Decodes the key at the start of bytes and returns how many bytes it took;
// 0 when an escape sequence may still be incomplete and timed_out is false
// (after the timeout a lone ESC is the Escape key). The key is as the PC's
// keyboard types it; {0} stands for bytes that make no key (the
// terminal's answers to queries among them). event, when given, receives a
// TERM_KEY_* value.
int term_key_decode(const uint8_t *bytes, int length, bool timed_out, typed_key *key,
                    int *event = nullptr);

// ---- Cells (term_picture.cpp) -------------------------------------------------------
struct term_cell {
    uint32_t character;  // Unicode
    uint8_t fg[3], bg[3];
};

enum { HALF_BLOCK = 0x2580 };  // upper half: foreground above, background below

// Fills columns x rows cells with the screen: graphics scaled (box filter)
// to fit two pixels a cell, keeping the pixels' proportions, centred; text
// cell for cell, centred when smaller than the terminal; of a text screen
// taller than the terminal the rows from first_row, of one wider the left
// columns.
void term_picture(const screen_view *view, const uint8_t (*palette)[3], int columns, int rows,
                  term_cell *cells, int first_row = 0);

// The first text row to show when the terminal has room for shown of the
// screen's rows, after the cells (2 bytes each, columns x rows) changed
// from before to after: the rows just written must be seen. Where the
// screen scrolled (rows moved up or down as a block) those are the rows
// that came in, else those that changed; first moves as little as shows
// them, or, when they are more than fit, to the new end of a scroll or the
// top of a change.
int term_follow_rows(const uint8_t *before, const uint8_t *after, int columns, int rows, int shown,
                     int first);

// The nearest colour of the 256-colour palette's 6x6x6 cube and grey ramp.
uint8_t term_colour_256(const uint8_t rgb[3]);
