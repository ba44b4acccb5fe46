// The text view: the virtual screen scrolled on the 80x25 text screen with
// held keys, one 4000-byte screenful copied per displayed frame, until Esc.
#pragma once

#include <stdint.h>

// The scroll position of the text view (view top; line index view top + 25
// is at the top of the screen); -25 shows line 1 first.
extern int16_t text_view_top;

// Needs the keyboard handler installed.
void text_view();
