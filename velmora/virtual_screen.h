// The virtual screen: up to 1000 lines of 80 character cells in four far
// banks, the line count the views use as the picture's length, and the
// views' timing helpers (BIOS tick count and page-repeat guard; the retrace
// wait is wait_for_retrace in pc/pc_names.h).
#pragma once

#include <stdint.h>

#include "pc/pc_names.h"

enum {
    VS_BANKS = 4,
    VS_LINES_PER_BANK = 250,
    VS_LINES = VS_BANKS * VS_LINES_PER_BANK,  // 1000
    VS_COLUMNS = 80,
    VS_LINE_BYTES = VS_COLUMNS * 2,  // character, then attribute
    VS_SCREEN_LINES = 25,
    VS_SCREENFUL_BYTES = VS_SCREEN_LINES * VS_LINE_BYTES,     // 4000
    VS_BANK_LINES_BYTES = VS_LINES_PER_BANK * VS_LINE_BYTES,  // 40000
    VS_BANK_BYTES = 64001,
    VS_LAST_SCREENFUL = VS_LINES - VS_SCREEN_LINES,  // index 975
    VIEW_TOP_START = -VS_SCREEN_LINES,               // view top with line 1 at the top
};

// Everything the virtual screen keeps, program-wide.
struct virtual_screen {
    uint16_t bank_seg[VS_BANKS];  // 0 while not allocated
    int16_t line_count;           // last line holding something (may pass 1000)
    bool page_guard;              // a page key has acted and may not yet again
    uint32_t page_stamp;          // tick count when it acted
};
extern virtual_screen vscreen;

// Takes the four banks from DOS; false when DOS has not enough memory.
bool allocate_virtual_screen();
void free_virtual_screen();

// All four banks to zero, line count 0.
void clear_virtual_screen();
// line 1..1000, column 1..80; the caller keeps to those ranges.
void store_cell(uint8_t character, int16_t line, int16_t column, uint8_t attribute);
// The 160 bytes of line index 0..999 (0-based).
void read_line(int16_t index, uint8_t *line);
// Copies the first 25 lines of banks 2..4 behind the 250 lines of banks 1..3.
void prepare_overlap();
// The 4000 bytes of 25 lines from line index f (0..975) to far memory; needs
// the overlap prepared.
void copy_screenful(int16_t f, uint16_t dst_seg, uint16_t dst_off);

// BIOS tick count at 0040:006Ch.
uint32_t bios_ticks();
// A page key acted: set the guard and stamp it with the tick count.
void set_page_guard();
// Once per view pass: clears the guard when no page key is held or when more
// than 3 ticks have passed since the stamp.
void release_page_guard(bool page_key_held);
