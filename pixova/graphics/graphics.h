// The graphics layer: what other parts of PIXOVA call.
#pragma once

#include <stdint.h>

#include "pc/pc_names.h"

// ---- Palette and text mode --------------------------------------------------
// A text mode as get_text_mode returns it: the BIOS mode number in bits 0-7,
// TEXT_MODE_TALL when the screen showed more than 25 rows.
enum {
    TEXT_MODE_COLOUR = BIOS_MODE_TEXT,
    TEXT_MODE_MONO = BIOS_MODE_MONO,
    TEXT_MODE_TALL = 0x100,
};

extern uint16_t saved_video_mode;

// Loads count DAC registers from first on, from 3-byte (red, green, blue)
// entries of 0..63, starting at the beginning of a vertical retrace.
void set_palette_block(const uint8_t *table, int first, int count);

// ---- Fades and dissolves ----------------------------------------------------
// A fade runs FADE_STEPS steps, one a vertical retrace (about half a second
// at 60 to 70 Hz). Between steps it asks stop, and ends early (false) when
// stop answers true, leaving the DAC where the fade got to.
enum { FADE_STEPS = 32 };
typedef bool (*stop_test)();
// Reads the 256 DAC registers (768 bytes) through the DAC's read port.
void read_palette(uint8_t *table);
// From now on set_palette_block keeps its colours instead of loading them,
// starting from the DAC as it is; black also sets the DAC black.
void hold_palette(bool black);
// Ends the hold; returns the colours kept (768 bytes), not loaded.
const uint8_t *release_palette();
// Ends the hold and raises the DAC from black to the colours kept.
bool fade_in(stop_test stop);
// Lowers the DAC from its colours to black.
bool fade_out(stop_test stop);
// In mode 0 (320x200), rows go to a 64000-byte block of memory instead of
// the screen; false, and rows stay on the screen, in any other mode or when
// DOS has no block free.
bool begin_offscreen();
// The picture drawn off the screen appears over the screen in a scattered
// order, DISSOLVE_STEPS steps a retrace (about a second); the picture
// before keeps its look under the new colours (each of its colours becomes
// the nearest kept one). Ends the hold and frees the block.
enum { DISSOLVE_STEPS = 64 };
bool dissolve_offscreen(stop_test stop);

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
