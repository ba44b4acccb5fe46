// The PC's own names, defined once: the BIOS data area, the fixed memory
// segments, the ports and VGA register indices, the indexed register writes,
// and the retrace wait that paces the displays. Both machines answer these
// through pc/pc.h.
#pragma once

#include <stdint.h>

#include "pc/pc.h"

// ---- Memory segments ----------------------------------------------------------
enum {
    BDA_SEG = 0x0040,        // BIOS data area
    VIDEO_SEGMENT = 0xA000,  // graphics window
    TEXT_SEGMENT = 0xB800,   // colour text screen
    ROM_SEGMENT = 0xC000,    // video BIOS ROM
};

// ---- BIOS data area offsets (segment 0040h) -----------------------------------
enum {
    BDA_EQUIPMENT = 0x10,   // word; bits 4-5: initial video mode
    BDA_KEY_HEAD = 0x1A,    // word: offset of the next key to read
    BDA_KEY_TAIL = 0x1C,    // word: offset where the next key goes
    BDA_KEY_BUFFER = 0x1E,  // 16 words of character and scan code
    BDA_KEY_BUFFER_END = 0x3E,
    BDA_VIDEO_MODE = 0x49,
    BDA_COLUMNS = 0x4A,
    BDA_PAGE_SIZE = 0x4C,
    BDA_PAGE_START = 0x4E,
    BDA_CURSOR_POS = 0x50,
    BDA_CURSOR_SHAPE = 0x60,
    BDA_ACTIVE_PAGE = 0x62,
    BDA_CRTC_BASE = 0x63,
    BDA_TIMER_TICKS = 0x6C,  // dword, 18.2 per second
    BDA_KEY_BUFFER_START_PTR = 0x80,
    BDA_KEY_BUFFER_END_PTR = 0x82,
    BDA_ROWS_MINUS_ONE = 0x84,
    BDA_CHAR_HEIGHT = 0x85,    // scan lines per character
    BDA_VIDEO_CONTROL = 0x87,  // bit 0: cursor emulation
    BDA_VIDEO_SWITCHES = 0x88,
    BDA_VGA_FLAGS = 0x89,
};

// ---- Ports --------------------------------------------------------------------
enum {
    PIC_COMMAND = 0x20,  // interrupt controller; 20h there ends an IRQ
    PIC_END_OF_INTERRUPT = 0x20,
    KEYBOARD_DATA = 0x60,     // scan code of the last key event
    KEYBOARD_CONTROL = 0x61,  // bit 7 pulsed acknowledges the keyboard
    KEYBOARD_ACKNOWLEDGE = 0x80,
    MISC_OUTPUT_WRITE = 0x3C2,  // VGA miscellaneous output, write side
    SC_INDEX = 0x3C4,           // VGA sequencer (SR n)
    DAC_PIXEL_MASK = 0x3C6,
    DAC_READ_INDEX = 0x3C7,  // write: the colour to read from; read: the DAC's state
    DAC_WRITE_INDEX = 0x3C8,
    DAC_DATA = 0x3C9,           // red, green, blue in turn, 6 bits each
    MISC_OUTPUT_READ = 0x3CC,   // miscellaneous output, read side
    GC_INDEX = 0x3CE,           // VGA graphics controller (GR n)
    CRTC_MONO_INDEX = 0x3B4,    // CRT controller, monochrome addressing
    INPUT_STATUS_MONO = 0x3BA,  // input status 1, monochrome addressing
    CRTC_INDEX = 0x3D4,         // CRT controller, colour addressing (CR n)
    INPUT_STATUS_1 = 0x3DA,     // colour addressing
    VERTICAL_RETRACE = 0x08,    // input status 1: retrace in progress
};

// ---- VGA register indices -----------------------------------------------------
enum {
    SC_MAP_MASK = 0x02,     // planes a CPU write reaches
    SC_MEMORY_MODE = 0x04,  // chain-4, odd/even
    GC_SET_RESET = 0x00,
    GC_ENABLE_SET_RESET = 0x01,
    GC_COLOUR_COMPARE = 0x02,
    GC_DATA_ROTATE = 0x03,
    GC_READ_MAP = 0x04,  // the plane a read mode 0 read returns
    GC_MODE = 0x05,      // write mode, read mode, odd/even
    GC_MISC = 0x06,      // memory map select, graphics/text
    GC_COLOUR_DONT_CARE = 0x07,
    GC_BIT_MASK = 0x08,
};

// An indexed register (sequencer, graphics controller, CRTC, a chipset's own
// pair): the index goes to port, the value is at port + 1.
inline uint8_t read_register(uint16_t port, uint8_t index) {
    port_out(port, index);
    return port_in((uint16_t)(port + 1));
}

// Two byte outputs: the index to port, then the value to port + 1.
inline void write_register(uint16_t port, uint8_t index, uint8_t value) {
    port_out(port, index);
    port_out((uint16_t)(port + 1), value);
}

// One 16-bit output to port: the index in the low byte, the value in the
// high byte (the VGA takes it as the two byte outputs at once).
inline void write_register_word(uint16_t port, uint8_t index, uint8_t value) {
    port_out_word(port, (uint16_t)(value << 8 | index));
}

// Returns at the start of the next vertical retrace: lets a retrace in
// progress end, then waits for the next one to begin.
inline void wait_for_retrace() {
    while (port_in(INPUT_STATUS_1) & VERTICAL_RETRACE) {}
    while (!(port_in(INPUT_STATUS_1) & VERTICAL_RETRACE)) {}
}
