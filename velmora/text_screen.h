// VELMORA's drawing on the 80x25 colour text screen: text written straight
// into text memory at B800h (rows and columns 1-based), the title screen, the
// BIOS text mode and the cursor shape.
#pragma once

#include <stdint.h>

enum {
    SCREEN_COLUMNS = 80,
    SCREEN_ROWS = 25,
    TITLE_ROWS = 23,
    TITLE_BYTES = TITLE_ROWS * SCREEN_COLUMNS * 2,  // 3680
    // Text colours (attribute on a black background).
    COLOUR_DARK_GREY = 0x08,
    COLOUR_LIGHT_GREY = 0x07,
    COLOUR_LIGHT_MAGENTA = 0x0D,
};

// The title screen: 23 rows of 160 bytes, character then attribute.
extern const uint8_t title_screen[TITLE_BYTES];

// Writes length characters of text from (row, column) in one attribute; the
// characters that would fall beyond column 80 are left out, and so is a row
// outside 1..25. Every byte is shown as it stands, zero bytes included.
void put_text(int16_t row, int16_t column, const char *text, int16_t length, uint8_t attribute);
// Gives every cell of rows first..last (1-based) the attribute, keeping the characters.
void paint_rows(int16_t first, int16_t last, uint8_t attribute);
// Every cell a blank in light grey on black.
void clear_text_screen();
// Copies the title screen to the top 23 rows.
void show_title_screen();
// BIOS video mode 3, 80x25 colour text (clears the screen, shows the cursor).
void set_text_mode();
// BIOS cursor shape from scan line start to end; start FFh hides it.
void set_cursor_shape(uint8_t start, uint8_t end);
