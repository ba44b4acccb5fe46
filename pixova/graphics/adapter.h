// The graphics layer's own records and register helpers: the adapter record
// that detection fills once, the screen state of the mode in force, and the
// window routines that move the 64 KiB window over video memory.
#pragma once

#include <stdint.h>

#include "pc/pc.h"
#include "pc/pc_names.h"

// ---- Adapter record -----------------------------------------------------------
// One bit per chipset the detection knows.
enum : uint32_t {
    CHIP_VESA = 1u << 0,
    CHIP_ATI = 1u << 1,
    CHIP_EVEREX = 1u << 2,
    CHIP_COMPAQ = 1u << 3,
    CHIP_NCR = 1u << 4,
    CHIP_TRIDENT = 1u << 5,
    CHIP_TRIDENT_8900 = 1u << 6,
    CHIP_VIDEO7 = 1u << 7,
    CHIP_GENOA = 1u << 8,
    CHIP_SEQUENCER_LOCK = 1u << 9,
    CHIP_PARADISE = 1u << 10,
    CHIP_CHIPS_TECH = 1u << 11,
    CHIP_TSENG = 1u << 12,
    CHIP_ET4000 = 1u << 13,
    CHIP_AHEAD_A = 1u << 14,
    CHIP_AHEAD_B = 1u << 15,
    CHIP_CIRRUS = 1u << 16,
    CHIP_OAK = 1u << 17,
};

// The window routines, one per chipset; WINDOW_NONE touches no hardware.
// WINDOW_ROUTINES counts them (the routine table is checked against it).
enum window_routine : uint8_t {
    WINDOW_NONE,
    WINDOW_ET3000,
    WINDOW_ET4000,
    WINDOW_TRIDENT,
    WINDOW_VIDEO7,
    WINDOW_PARADISE,
    WINDOW_CIRRUS,
    WINDOW_CHIPS_TECH,
    WINDOW_ATI,
    WINDOW_EVEREX,
    WINDOW_AHEAD_A,
    WINDOW_AHEAD_B,
    WINDOW_OAK,
    WINDOW_GENOA,
    WINDOW_NCR,
    WINDOW_COMPAQ,
    WINDOW_VESA,
    WINDOW_ROUTINES,
};

enum {
    PLAIN_VGA_KIB = 256,
    WINDOW_KIB = 64,
    OFFSCREEN_BYTES = 64000,  // mode 0's screen: 320 x 200
};

struct adapter_record {
    bool done = false;
    int16_t result = 0;  // 1 when a Super VGA chipset was recognised
    uint32_t flags = 0;
    uint32_t memory_kib = PLAIN_VGA_KIB;
    uint16_t granularity_kib = WINDOW_KIB;
    window_routine window = WINDOW_NONE;
    uint16_t ati_port = 0;
};

extern adapter_record adapter;

// Window granularity (KiB) of the last VESA mode set; 0 before the first.
extern uint16_t vesa_granularity_kib;

// Returns the adapter record, the screen state and the VESA granularity to
// what they are when the program starts (tests start every run this way).
void reset_graphics_state();

// Moves the window to position (in units of the routine's granularity) with
// the given chipset's routine; select_window uses the adapter's own.
void run_window_routine(window_routine routine, uint16_t position);

// ---- Screen state -------------------------------------------------------------
// Starts as mode 0 would leave it, so the getters are sane before any mode set.
struct screen_state {
    int16_t current_mode = 0;
    int16_t width = 320;
    int16_t height = 200;
    int16_t pitch = 320;
    int16_t max_colour = 255;
};

extern screen_state screen;

// The segment of the block that rows go to instead of the screen in mode 0
// (begin_offscreen), 0 while rows go to the screen.
extern uint16_t offscreen_segment;
