// The text view: the virtual screen scrolled on the 80x25 text screen with
// held keys, one 4000-byte screenful copied per displayed frame, until Esc.
#pragma once

#include <stdint.h>

// The scroll position of the text view (view top; line index view top + 25
// is at the top of the screen); -25 shows line 1 first.
extern int16_t text_view_top;

// Needs the keyboard handler installed. Runs open, then passes until Esc.
void text_view();
// The steps of the view, for driving it pass by pass: open raises the line
// count to 25 and prepares the bank overlap; a pass shows the screenful, moves
// by the held keys, waits for the retrace and tells whether Esc is not held.
void text_view_open();
bool text_view_pass();
