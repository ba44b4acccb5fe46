// What tests see of the simulated PC board beyond pc/pc.h: rebuilding it
// from settings, the interrupt calls made, the DAC, video and text memory,
// keys, the clock and snapshots. Programs never include this header.
#pragma once

#include <stdint.h>

#include "pc/pc.h"

// Rebuilds the whole board from a settings string with the syntax of the
// PCBOARD variable ("adapter=vga rows=50 keys=a b enter"). A bad setting
// stops the run with exit code 2, as at program start. Without display= the
// board stays headless here (a program starting picks the best display).
void board_reset(const char *settings);

// Interrupt calls since the last clear, oldest first (the most recent 1024).
struct board_interrupt {
    uint8_t vector;
    cpu_regs in;
};
int board_interrupt_count();
board_interrupt board_interrupt_at(int index);
void board_interrupt_clear();

// DAC colour register (6-bit components).
void board_dac(uint8_t index, uint8_t rgb[3]);

// Adapter video memory and its size; the A000h window's base offset.
uint8_t *board_video_memory();
uint32_t board_video_memory_size();
uint32_t board_window_base();

// The BIOS mode in force; for a text mode the screen's cells (character,
// attribute) with its columns and rows.
uint8_t board_video_mode();
const uint8_t *board_text_screen(int *columns, int *rows);
bool board_alt_print_screen();

// Keys: queue one for DOS and BIOS input (false when the buffer is full),
// count the queued ones, or deliver a make/break code through port 60h to
// the installed keyboard handler (held until interrupts are on).
bool board_queue_key(uint8_t ascii, uint8_t scan);
int board_queued_keys();
void board_keyboard_event(uint8_t code);
uint32_t board_end_of_interrupts();

// The clock: by default the board's own time, which moves only where the
// program waits for the retrace or the tick count (real time once a display
// is open); tests may set it.
void board_set_clock_ns(uint64_t ns);
// Or lets it run free: every read advances it by step, so that waits for
// the retrace or the tick take a few reads (benchmarks, fuzzing).
void board_set_clock_step_ns(uint64_t step);

// Writes the visible screen as a PNG (and, in a text mode, the raw cells
// when cells_path is not null). False when a file cannot be written.
bool board_snapshot(const char *png_path, const char *cells_path);

// How many times the board has read a folder's entries: once for each state
// a folder is seen in, and again after a change it saw within the file
// system's clock tick.
long board_folder_reads();
