// The graphics layer: what other parts of PIXOVA call.
#pragma once

#include <stdint.h>

// ---- Palette and text mode --------------------------------------------------
// A text mode as get_text_mode returns it: the BIOS mode number in bits 0-7,
// TEXT_MODE_TALL when the screen showed more than 25 rows.
enum {
    TEXT_MODE_COLOUR = 3,
    TEXT_MODE_MONO = 7,
    TEXT_MODE_TALL = 0x100,
};

extern uint16_t saved_video_mode;

// Loads count DAC registers from first on, from 3-byte (red, green, blue)
// entries of 0..63, starting at the beginning of a vertical retrace.
void set_palette_block(const uint8_t *table, int first, int count);
int get_text_rows();
uint16_t get_text_mode();
void set_text_mode(uint16_t mode);
void restore_text_mode();

// ---- Adapter detection, modes and row output ---------------------------------
// Mode numbers: 0 = 320x200, 1 = 640x400 (or 640x350), 2 = 640x480,
// 3 = 800x600, 4 = 1024x768, 5 = 1280x1024, all with 256 colours.
int16_t detect_adapter();
int16_t set_graphics_mode(int16_t mode);  // the mode set, or -1
int16_t get_max_x();
int16_t get_max_y();
int16_t get_max_colour();
int16_t get_current_mode();
void clear_video_memory(uint8_t colour);
void put_row(uint16_t x, uint16_t y, uint16_t count, const uint8_t *pixels);
void select_window(uint16_t position);
