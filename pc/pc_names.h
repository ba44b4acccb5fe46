// The PC's own names, defined once: the BIOS data area, the fixed memory
// segments, the BIOS, VESA and DOS service numbers, the ports and VGA
// register indices, the chipsets' ports and keys, the indexed register
// writes, and the retrace wait that paces the displays. The programs, the
// DOS runtime and the board all use these names; both machines answer them
// through pc/pc.h.
#pragma once

#include <stdint.h>

#include "pc/pc.h"

// ---- Memory segments ----------------------------------------------------------
enum {
    BDA_SEG = 0x0040,            // BIOS data area
    VIDEO_SEGMENT = 0xA000,      // graphics window
    TEXT_SEGMENT = 0xB800,       // colour text screen
    MONO_TEXT_SEGMENT = 0xB000,  // monochrome text screen
    ROM_SEGMENT = 0xC000,        // video BIOS ROM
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
    BDA_CHAR_HEIGHT = 0x85,  // scan lines per character
    BDA_VIDEO_CONTROL = 0x87,
    BDA_VIDEO_SWITCHES = 0x88,
    BDA_VGA_FLAGS = 0x89,
};

// ---- Bits of the BIOS data area -------------------------------------------------
enum {
    EQUIPMENT_VIDEO_BITS = 0x30,  // of BDA_EQUIPMENT: the initial video mode
    EQUIPMENT_COLOUR_80 = 0x20,
    EQUIPMENT_MONO = 0x30,
    VIDEO_CONTROL_NO_CLEAR = 0x80,  // of BDA_VIDEO_CONTROL: the last mode set kept memory
    // Of BDA_VIDEO_CONTROL: cursor emulation off, the BIOS sets a cursor
    // shape as given instead of scaling it to the font (tall text modes).
    VIDEO_CONTROL_EMULATION_OFF = 0x01,
    VIDEO_CONTROL_DEFAULT = 0x60,  // what the BIOS leaves: 256 KB on the adapter
};

// ---- BIOS video service (INT 10h): the function in AH ---------------------------
enum {
    VIDEO_SET_MODE = 0x00,  // AL: the mode; with MODE_NO_CLEAR, video memory is kept
    VIDEO_CURSOR_SHAPE = 0x01,
    VIDEO_SET_CURSOR = 0x02,
    VIDEO_GET_CURSOR = 0x03,
    VIDEO_SCROLL_UP = 0x06,
    VIDEO_GET_MODE = 0x0F,
    VIDEO_DAC = 0x10,                  // AL: DAC_...
    VIDEO_FONT = 0x11,                 // AL: FONT_...
    VIDEO_ALTERNATE = 0x12,            // BL: ALTERNATE_...
    VIDEO_DISPLAY_COMBINATION = 0x1A,  // AL = 0; a VGA gives AL = 1Ah back
};

// ---- ... and the subfunction in AL (BL for VIDEO_ALTERNATE) ---------------------
enum {
    MODE_NO_CLEAR = 0x80,
    DAC_BLINK = 0x03,  // BL = 0: attribute bit 7 brightens the background; 1: it blinks
    DAC_SET_ONE = 0x10,
    DAC_SET_BLOCK = 0x12,
    DAC_GET_ONE = 0x15,
    DAC_GET_BLOCK = 0x17,
    FONT_ROM_8X14 = 0x01,  // load a ROM font into block 0
    FONT_ROM_8X8 = 0x02,
    FONT_ROM_8X16 = 0x04,
    FONT_WITH_MODE = 0x10,  // added to a load: the mode is set up for the font's height
    FONT_INFORMATION = 0x30,
    ALTERNATE_PRINT_SCREEN = 0x20,
};

// ---- BIOS video modes (AL of VIDEO_SET_MODE) -----------------------------------
enum {
    BIOS_MODE_TEXT = 0x03,     // 80x25 colour text
    BIOS_MODE_MONO = 0x07,     // 80x25 monochrome text
    BIOS_MODE_640X480 = 0x12,  // 16 colours, four planes
    BIOS_MODE_320X200 = 0x13,  // 256 colours, chain-4
};

// ---- VESA BIOS extension (INT 10h, AH = 4Fh): the function in AX ---------------
enum {
    VESA_FUNCTION = 0x4F,           // AH of every VESA function
    VESA_CONTROLLER_INFO = 0x4F00,  // ES:DI: a 256-byte block
    VESA_MODE_INFO = 0x4F01,        // CX: the mode; ES:DI: a 256-byte block
    VESA_SET_MODE = 0x4F02,         // BX: the mode
    VESA_GET_MODE = 0x4F03,
    VESA_SAVE_STATE = 0x4F04,
    VESA_WINDOW_CONTROL = 0x4F05,  // BH = 0: set window BL to DX; BH = 1: get it
    VESA_OK = 0x004F,              // AX after a function that succeeded
    VESA_FAILED = 0x014F,
};

// ---- The VESA BIOS's information blocks and modes ------------------------------
enum {
    VESA_INFO_SIZE = 256,            // a controller or mode information block
    VESA_BLOCKS_OFFSET = 0x12,       // controller block: video memory in 64 KiB blocks
    VESA_GRANULARITY_OFFSET = 0x04,  // mode block: window granularity in KiB
    VESA_PITCH_OFFSET = 0x10,        // mode block: bytes per scan line
    VESA_MODE_640X400 = 0x100,
    VESA_MODE_640X480 = 0x101,
    VESA_MODE_800X600 = 0x103,
    VESA_MODE_1024X768 = 0x105,
    VESA_MODE_1280X1024 = 0x107,
};

// ---- The chipsets' own BIOS functions (INT 10h, the function in AX) -----------
enum {
    EVEREX_INFO = 0x7000,  // AL = EVEREX_PRESENT; CH: memory
    EVEREX_PRESENT = 0x70,
    EVEREX_SET_MODE = 0x0070,  // BL: the mode
    COMPAQ_INFO = 0xBF03,      // AX kept; CL: COMPAQ_PRESENT set
    COMPAQ_PRESENT = 0x40,
    VIDEO7_INFO = 0x6F00,  // BX = VIDEO7_SIGNATURE
    VIDEO7_SIGNATURE = 0x5637,
    VIDEO7_SET_MODE = 0x6F05,  // BL: the mode
    VIDEO7_MEMORY = 0x6F07,    // AH: a memory code
    CHIPS_TECH_INFO = 0x5F00,  // AL = CHIPS_TECH_PRESENT; BH: a memory code
    CHIPS_TECH_PRESENT = 0x5F,
};

// ---- BIOS keyboard service (INT 16h): the function in AH -----------------------
enum {
    KBD_READ = 0x00,   // waits for a key: AL its character, AH its scan code
    KBD_CHECK = 0x01,  // the same without taking it; ZF set when none waits
    KBD_SHIFT_FLAGS = 0x02,
    KBD_STORE = 0x05,  // CL: the character, CH: the scan code; AL = 1 when full
    KBD_READ_EXTENDED = 0x10,
    KBD_CHECK_EXTENDED = 0x11,
};

// ---- DOS services (INT 21h): the function in AH ---------------------------------
enum {
    DOS_READ_ECHO = 0x01,   // waits for a character and writes it
    DOS_WRITE_CHAR = 0x02,  // DL
    DOS_DIRECT_IO = 0x06,   // DL = DIRECT_IO_INPUT: a waiting character (ZF set if none)
    DOS_READ_RAW = 0x07,    // waits for a character, no echo, no break check
    DOS_READ_NO_ECHO = 0x08,
    DOS_INPUT_STATUS = 0x0B,
    DOS_FLUSH_AND_READ = 0x0C,  // AL: the read function that follows
    DOS_SET_DRIVE = 0x0E,
    DOS_GET_DRIVE = 0x19,
    DOS_SET_DTA = 0x1A,
    DOS_PARSE_NAME = 0x29,  // AL after it: PARSE_...
    DOS_CHDIR = 0x3B,
    DOS_CREATE = 0x3C,
    DOS_OPEN = 0x3D,
    DOS_CLOSE = 0x3E,
    DOS_READ = 0x3F,
    DOS_WRITE = 0x40,
    DOS_DELETE = 0x41,
    DOS_SEEK = 0x42,
    DOS_ATTRIBUTES = 0x43,
    DOS_IOCTL = 0x44,
    DOS_GET_DIR = 0x47,
    DOS_ALLOC = 0x48,
    DOS_FREE = 0x49,
    DOS_EXIT = 0x4C,
    DOS_FIND_FIRST = 0x4E,
    DOS_FIND_NEXT = 0x4F,
    DOS_RENAME = 0x56,
    DOS_CREATE_NEW = 0x5B,
    DOS_TRUENAME = 0x60,
};

enum {
    DIRECT_IO_INPUT = 0xFF,  // DL of DOS_DIRECT_IO: read instead of write
    PARSE_WILDCARDS = 0x01,
    PARSE_INVALID_DRIVE = 0xFF,
};

// ---- Ports --------------------------------------------------------------------
enum {
    PIC_COMMAND = 0x20,  // interrupt controller; 20h there ends an IRQ
    PIC_END_OF_INTERRUPT = 0x20,
    PIC_MASK = 0x21,          // the controller's interrupt mask register
    KEYBOARD_DATA = 0x60,     // scan code of the last key event
    KEYBOARD_CONTROL = 0x61,  // bit 7 pulsed acknowledges the keyboard
    KEYBOARD_ACKNOWLEDGE = 0x80,
    ATTRIBUTE_CONTROLLER = 0x3C0,  // VGA attribute controller: index, then data, in turn
    ATTRIBUTE_READ = 0x3C1,        // the data of the register indexed
    MISC_OUTPUT_WRITE = 0x3C2,     // VGA miscellaneous output, write side
    SC_INDEX = 0x3C4,              // VGA sequencer (SR n)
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

// ---- VGA attribute controller: the mode control register -----------------------
enum {
    AC_INDEX_MASK = 0x1F,  // the index byte's register bits
    AC_MODE_CONTROL = 0x10,
    AC_MODE_GRAPHICS = 0x01,       // a graphics mode's pixels, not text cells
    AC_MODE_LINE_GRAPHICS = 0x04,  // characters C0h-DFh repeat their eighth column
    AC_MODE_BLINK = 0x08,          // attribute bit 7 blinks instead of brightening
};

// ---- Super VGA chipsets: their own ports, lock registers and unlock keys -------
// Detection tests these registers, the window routines move the window with
// them, and the board's chipset models answer them.
enum {
    MISC_PAGE_BIT = 0x20,  // miscellaneous output: the page some chipsets bank with
    TSENG_SEGMENT_SELECT = 0x3CD,
    TSENG_HERCULES_COMPAT = 0x3BF,  // ET4000 key port 1
    TSENG_MODE_CONTROL = 0x3D8,     // ET4000 key port 2
    TSENG_KEY_1 = 0x03,
    TSENG_KEY_2 = 0xA0,
    CT_SETUP = 0x46E8,
    CT_GLOBAL_ENABLE = 0x103,
    CT_INDEX = 0x3D6,
    AHEAD_INDEX = 0x3CF,  // its data port is 3D0h
    OAK_INDEX = 0x3DE,
    ATI_INDEX = 0x1CE,              // the extended registers' pair, also named by the ROM
    PARADISE_LOCK_REGISTER = 0x0F,  // GR 0Fh, also Compaq's and Ahead's
    PARADISE_UNLOCK = 0x05,
    AHEAD_UNLOCK = 0x20,
    CIRRUS_LOCK_REGISTER = 0x06,  // SR 06h, also Video7's
    CIRRUS_UNLOCK = 0x12,
    VIDEO7_UNLOCK = 0xEA,
    NCR_UNLOCK = 0x01,        // of NCR_EXTENSIONS_ENABLE
    AHEAD_REVISION_A = 0x20,  // GR 0Fh read back after AHEAD_UNLOCK
    AHEAD_REVISION_B = 0x21,
    CT_SETUP_ENTER = 0x1E,  // of CT_SETUP: the adapter in setup mode
    CT_SETUP_LEAVE = 0x0E,
    CT_EXTENSIONS_ON = 0x80,  // of CT_GLOBAL_ENABLE
};

// ---- Super VGA chipsets: their extended register indices -----------------------
// Named as the chipsets' data books name them; the comment gives where each
// lives (SR, GR, CR: behind the VGA's sequencer, graphics controller or CRTC
// index; XR: behind CT_INDEX; OTI: behind OAK_INDEX; ATI: behind the port the
// ROM names).
enum {
    TSENG_ET3000_OVERFLOW_HIGH = 0x25,    // CR; 5 bits
    TSENG_ET4000_EXTENDED_START = 0x33,   // CR; 4 bits
    TSENG_ET4000_VSCONF_2 = 0x37,         // CR; bit 3 and bits 0-1: the memory
    TRIDENT_VERSION = 0x0B,               // SR; reading it selects the new mode registers
    TRIDENT_NEW_MODE_CONTROL_1 = 0x0E,    // SR; the bank, bit 1 inverted
    TRIDENT_SOFTWARE_PROGRAMMING = 0x1F,  // CR; bits 0-1: the memory
    VIDEO7_IDENTIFICATION = 0x1F,         // CR; VIDEO7_UNLOCK ^ CR 0Ch
    VIDEO7_BANK_SELECT = 0xF6,            // SR; bits 2-3: the bank's high bits
    VIDEO7_PAGE_SELECT = 0xF9,            // SR; bit 0: the bank's low bit
    GENOA_EXTENDED_CONTROL = 0x2E,        // CR; 2 bits
    GENOA_MEMORY_SEGMENT = 0x06,          // SR; bits 0-2: the bank
    PARADISE_PR0A = 0x09,                 // GR; address offset A, 4 KiB steps
    PARADISE_PR0B = 0x0A,                 // GR; address offset B
    PARADISE_PR1 = 0x0B,                  // GR; memory size, bit 7: 512 KiB
    CIRRUS_SCRATCH_PAD_0 = 0x09,          // SR
    CIRRUS_SCRATCH_PAD_1 = 0x0A,          // SR; bits 0-1: the memory
    CIRRUS_OFFSET_0 = 0x09,               // GR; the bank, 4 KiB steps
    CT_SINGLE_LOW_MAP = 0x10,             // XR; the bank, 16 KiB steps
    ATI_MEMORY_CONFIG = 0xB0,             // ATI; revision 3 and later: the memory
    ATI_PAGE_SELECT = 0xB2,               // ATI; bits 1-4: the bank
    ATI_EARLY_CONFIG = 0xBB,              // ATI; before revision 3, bit 5: 512 KiB
    EVEREX_CONTROL = 0x08,                // SR; bit 7: the bank's low bit
    AHEAD_A_PAGE = 0x00,                  // behind AHEAD_INDEX; bits 0-2: the bank's high bits
    AHEAD_B_PAGE_SELECT = 0x0D,           // GR; the bank, read and write halves
    OAK_MEMORY_CONFIG = 0x0D,             // OTI; bits 6-7: the memory
    OAK_SEGMENT = 0x11,                   // OTI; the bank, read and write halves
    NCR_EXTENSIONS_ENABLE = 0x05,         // SR; NCR_UNLOCK opens NCR_CURSOR_MODE
    NCR_CURSOR_MODE = 0x10,               // SR
    NCR_HOST_OFFSET_HIGH = 0x18,          // SR; the bank, 16 KiB steps
    NCR_HOST_OFFSET_LOW = 0x19,           // SR
    COMPAQ_PAGE_0 = 0x45,                 // GR; the bank, 4 KiB steps
};

// ---- The ATI ROM: where it names itself and its extended port ------------------
enum {
    ATI_ROM_PORT = 0x10,       // word: the extended registers' index port
    ATI_ROM_SIGNATURE = 0x40,  // the bytes "31"
    ATI_ROM_REVISION = 0x43,   // a digit
    ATI_SIGNATURE = 0x3133,    // "31" read as a word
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
    CRTC_MAX_SCAN_LINE = 0x09,
    CRTC_CURSOR_START = 0x0A,
    CRTC_CURSOR_END = 0x0B,
    CRTC_START_HIGH = 0x0C,  // start address, high byte
};

// ---- Keyboard scan codes (set 1 make codes; a break code adds 80h) ------------
// A grey key (the cursor block, right Ctrl and Alt, keypad Enter and /) sends
// the make code of its keypad twin after an E0h prefix.
enum {
    SCAN_BREAK_BIT = 0x80,
    SCAN_EXTENDED_PREFIX = 0xE0,
    SCAN_ESC = 0x01,
    SCAN_1 = 0x02,  // then 2..9, 0, - and = in turn
    SCAN_2 = 0x03,
    SCAN_3 = 0x04,
    SCAN_4 = 0x05,
    SCAN_5 = 0x06,
    SCAN_6 = 0x07,
    SCAN_7 = 0x08,
    SCAN_8 = 0x09,
    SCAN_9 = 0x0A,
    SCAN_0 = 0x0B,
    SCAN_MINUS = 0x0C,
    SCAN_EQUALS = 0x0D,
    SCAN_BACKSPACE = 0x0E,
    SCAN_TAB = 0x0F,
    SCAN_Q = 0x10,  // the Q row: QWERTYUIOP[] in turn
    SCAN_W = 0x11,
    SCAN_E = 0x12,
    SCAN_R = 0x13,
    SCAN_T = 0x14,
    SCAN_Y = 0x15,
    SCAN_U = 0x16,
    SCAN_I = 0x17,
    SCAN_O = 0x18,
    SCAN_P = 0x19,
    SCAN_LEFT_BRACKET = 0x1A,
    SCAN_RIGHT_BRACKET = 0x1B,
    SCAN_ENTER = 0x1C,
    SCAN_CTRL = 0x1D,
    SCAN_A = 0x1E,  // the A row: ASDFGHJKL;'` in turn
    SCAN_S = 0x1F,
    SCAN_D = 0x20,
    SCAN_F = 0x21,
    SCAN_G = 0x22,
    SCAN_H = 0x23,
    SCAN_J = 0x24,
    SCAN_K = 0x25,
    SCAN_L = 0x26,
    SCAN_SEMICOLON = 0x27,
    SCAN_APOSTROPHE = 0x28,
    SCAN_GRAVE = 0x29,
    SCAN_LEFT_SHIFT = 0x2A,
    SCAN_BACKSLASH = 0x2B,  // then the Z row: ZXCVBNM,./ in turn
    SCAN_Z = 0x2C,
    SCAN_X = 0x2D,
    SCAN_C = 0x2E,
    SCAN_V = 0x2F,
    SCAN_B = 0x30,
    SCAN_N = 0x31,
    SCAN_M = 0x32,
    SCAN_COMMA = 0x33,
    SCAN_PERIOD = 0x34,
    SCAN_SLASH = 0x35,
    SCAN_RIGHT_SHIFT = 0x36,
    SCAN_KEYPAD_STAR = 0x37,
    SCAN_ALT = 0x38,
    SCAN_SPACE = 0x39,
    SCAN_CAPS_LOCK = 0x3A,
    SCAN_F1 = 0x3B,  // then F2..F10 in turn
    SCAN_F2 = 0x3C,
    SCAN_F3 = 0x3D,
    SCAN_F4 = 0x3E,
    SCAN_F5 = 0x3F,
    SCAN_F6 = 0x40,
    SCAN_F7 = 0x41,
    SCAN_F8 = 0x42,
    SCAN_F9 = 0x43,
    SCAN_F10 = 0x44,
    SCAN_NUM_LOCK = 0x45,
    SCAN_SCROLL_LOCK = 0x46,
    SCAN_HOME = 0x47,  // keypad 7
    SCAN_UP = 0x48,    // keypad 8
    SCAN_PGUP = 0x49,  // keypad 9
    SCAN_KEYPAD_MINUS = 0x4A,
    SCAN_LEFT = 0x4B,  // keypad 4
    SCAN_KEYPAD_5 = 0x4C,
    SCAN_RIGHT = 0x4D,  // keypad 6
    SCAN_KEYPAD_PLUS = 0x4E,
    SCAN_END = 0x4F,   // keypad 1
    SCAN_DOWN = 0x50,  // keypad 2
    SCAN_PGDN = 0x51,  // keypad 3
    SCAN_INS = 0x52,   // keypad 0
    SCAN_DEL = 0x53,   // keypad .
    SCAN_F11 = 0x57,
    SCAN_F12 = 0x58,
    SCAN_CODES = 0x80,  // make codes are below the break bit
};

// ---- The PC's keys, as a display names them --------------------------------------
// A key is its make code, with GREY_KEY added for a grey key: Up is
// GREY_UP (E0h 48h), keypad 8 is SCAN_UP (48h).
enum {
    GREY_KEY = 0x100,
    GREY_ENTER = GREY_KEY | SCAN_ENTER,  // keypad Enter
    GREY_CTRL = GREY_KEY | SCAN_CTRL,    // right Ctrl
    GREY_SLASH = GREY_KEY | SCAN_SLASH,  // keypad /
    GREY_ALT = GREY_KEY | SCAN_ALT,      // right Alt
    GREY_HOME = GREY_KEY | SCAN_HOME,
    GREY_UP = GREY_KEY | SCAN_UP,
    GREY_PGUP = GREY_KEY | SCAN_PGUP,
    GREY_LEFT = GREY_KEY | SCAN_LEFT,
    GREY_RIGHT = GREY_KEY | SCAN_RIGHT,
    GREY_END = GREY_KEY | SCAN_END,
    GREY_DOWN = GREY_KEY | SCAN_DOWN,
    GREY_PGDN = GREY_KEY | SCAN_PGDN,
    GREY_INS = GREY_KEY | SCAN_INS,
    GREY_DEL = GREY_KEY | SCAN_DEL,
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
