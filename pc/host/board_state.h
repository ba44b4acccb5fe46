// The simulated PC board's state: one plain record with a part per hardware
// unit, defined in board_state.cpp. Each unit's operations are in its own
// header (keyboard.h, timer.h, memory_map.h, vga.h, ...), the polls in
// board_poll.h. Board code only; the programs see the board through
// pc/pc.h, the tests through board.h.
#pragma once

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include "pc/host/board_poll.h"
#include "pc/host/long_paths.h"
#include "pc/pc.h"
#include "pc/pc_names.h"

// ---- Address space ------------------------------------------------------------
enum {
    MEMORY_SIZE = 0x100000,       // the 1 MiB real-mode address space
    VIDEO_MEMORY_MAX = 0x200000,  // largest adapter memory (2 MiB)
    VGA_MEMORY_SIZE = 0x40000,    // plain VGA: 256 KiB
    WINDOW_START = 0xA0000,       // A000h: graphics window
    WINDOW_SIZE = 0x10000,
    TEXT_START = 0xB0000,  // B000h mono and B800h colour text
    ROM_START = 0xC0000,   // C000h: video BIOS ROM
    ROM_SIZE = 0x8000,
    ARENA_FIRST_SEG = 0x1000,  // conventional memory DOS hands out
    ARENA_END_SEG = 0xA000,
    PINNED_FIRST_SEG = 0xE000,  // pseudo segments of pinned host data
    PINNED_SEG_STEP = 0x0100,
    PINNED_SLOTS = 16,
    DOS_BLOCKS_MAX = 64,
};

// ---- Clocks the program reads ----------------------------------------------------
// A clock value a program reads (the tick count, the retrace bit) as the
// spin rule counts it (timer_spinning).
struct clock_watch {
    uint32_t seen;     // the value the program saw last
    uint32_t repeats;  // reads in a row that saw it again
};

// ---- Settings -------------------------------------------------------------------
enum { DISPLAY_NONE, DISPLAY_SDL, DISPLAY_TERM, DISPLAY_AUTO };  // AUTO: display= not given
enum { ADAPTER_VGA, ADAPTER_VESA };
// The programs' console output: converted to UTF-8 for a UTF-8 terminal
// (AUTO), always (UTF8), or never (RAW: the code page 437 bytes).
enum { CONSOLE_AUTO, CONSOLE_UTF8, CONSOLE_RAW };
enum { SCRIPT_KEYS_MAX = 4096, SNAP_DIR_MAX = 512 };
enum { DRIVE_COUNT = 26, DRIVE_C = 2 };  // drives A: to Z:, numbered from 0

struct chipset_model;

struct board_key {
    uint8_t ascii, scan;
};

// One token of a key script (the keys= setting): a key typed, pressed or
// released, a pause of some frames, or a raw code for port 60h.
enum { TOKEN_TYPE, TOKEN_PRESS, TOKEN_RELEASE, TOKEN_PAUSE, TOKEN_CODE };

struct script_token {
    uint8_t kind;    // TOKEN_*
    board_key key;   // TYPE, PRESS, RELEASE
    uint32_t value;  // PAUSE: frames; CODE: the byte
};

struct board_settings {
    int adapter;                   // ADAPTER_VGA or ADAPTER_VESA
    const chipset_model *chipset;  // Super VGA chipset model, or none
    bool everex_bios;              // an Everex BIOS over the chipset
    uint32_t video_kib;            // adapter memory
    int display;                   // DISPLAY_*
    int console;                   // CONSOLE_*
    int rows;                      // text rows at start: 25, 43 or 50
    int start_mode;                // BIOS mode at start: 3 or 7
    bool has_script;               // keys= was given
    int script_length;
    script_token script[SCRIPT_KEYS_MAX];
    char snap_dir[SNAP_DIR_MAX];              // empty: no snapshots
    uint32_t snap_every;                      // frames between timed snapshots; 0: none
    char drive_roots[DRIVE_COUNT][PATH_MAX];  // drive= folders, absolute; empty: none
};

// ---- Units ------------------------------------------------------------------------
struct dos_block {
    uint16_t seg, paragraphs;
    bool used;
};

struct pinned_slot {
    const void *data;
    uint16_t seg;
};

struct memory_unit {
    uint8_t ram[MEMORY_SIZE];          // RAM, text memory, ROM image, BDA
    dos_block blocks[DOS_BLOCKS_MAX];  // the DOS arena, ordered by segment
    int block_count;
    pinned_slot pinned[PINNED_SLOTS];
    int next_pin;
    uint16_t last_pinned_seg;  // stands for DS in DOS calls
    bool text_banked;          // the chipset's banks also move the text window
};

// One index/data register pair (sequencer, graphics controller, CRTC).
struct register_pair {
    uint8_t index;
    uint8_t count;  // registers 0..count-1 exist
    uint8_t regs[256];
};

struct video_mode_info;

struct video_unit {
    uint8_t memory[VIDEO_MEMORY_MAX];
    uint32_t memory_size;
    uint32_t written_end;  // memory from here on holds zeros: a clear goes no further
    bool font_pending;     // the text font is due in plane 2 (see vga_load_text_font)
    uint32_t window_base;  // video memory offset seen at A000:0000
    uint8_t dac[256][3];   // 6-bit red, green, blue
    uint8_t dac_write_index, dac_read_index, dac_component;
    bool dac_reading;
    uint8_t pixel_mask;
    uint8_t misc_output;
    register_pair sequencer, graphics, crtc;
    uint8_t latches[4];             // one byte per plane, loaded by every planar read
    uint8_t attribute_palette[16];  // 16-colour modes: pixel value to DAC index
    uint8_t attribute_mode;         // attribute controller mode control (AC_MODE_*)
    uint8_t attribute_index;        // the attribute controller's index byte
    bool attribute_data_next;       // its flip-flop: the next write is data
    clock_watch retrace;            // input status 1's retrace bit
    const video_mode_info *mode;    // the BIOS mode in force
    uint16_t scan_lines;            // text: 400 (VGA) or 350 (43 rows)
    bool alt_print_screen;
};

// The CPU's interrupt flag, interrupt 9's vector and the interrupt
// controller (8259A) as far as IRQ 1 needs them.
struct interrupt_unit {
    void (*keyboard_handler)();  // a program's IRQ 1 handler, or none (the BIOS's)
    bool enabled;                // the CPU's interrupt flag
    bool keyboard_pending;       // IRQ 1 raised while interrupts were off
    uint32_t end_of_interrupts;  // EOIs written to port 20h
    uint8_t mask;                // port 21h
};

struct keyboard_unit {
    uint8_t data;           // port 60h
    uint8_t control;        // port 61h
    int script_next;        // next script token to feed
    uint64_t fed_frame;     // frame of the last token fed to a handler
    uint64_t next_frame;    // no token before this frame (a pause)
    uint8_t typed_break;    // break code due a frame after a typed key, or 0
    uint32_t idle_frames;   // frames a handler waited since the script ran out
    bool waiting;           // the program waits with no key queued
    uint32_t idle_checks;   // key checks since the script ran out
    bool dos_scan_pending;  // DOS input: 0 was returned, scan next
    uint8_t dos_scan;
    uint8_t bios_shift;     // BIOS IRQ 1: Shift, Ctrl and Alt held (KEY_SHIFT_*)
    bool bios_prefix;       // the last code was E0h: a grey key's code follows
    bool bios_alt_typed;    // digits typed on the keypad with Alt held
    uint8_t bios_alt_code;  // their number, modulo 256
    uint64_t typed_due_ns;  // no typed key before this board time (a pause)
    bool clock_looked;      // the program looked at the clock since its last key check
};

// The board's clock runs on its own (headless: it moves only where the
// program waits), with real time (a display is open), or as tests set it.
enum { CLOCK_BOARD, CLOCK_REAL, CLOCK_MANUAL };

struct timer_unit {
    int clock;                // CLOCK_*
    uint64_t board_ns;        // CLOCK_BOARD and CLOCK_MANUAL: the time
    uint64_t start_ns;        // CLOCK_REAL: monotonic clock at board time 0
    uint64_t manual_step_ns;  // added to the manual clock at every read
    clock_watch ticks;        // the tick count
    bool retrace_polled;      // the retrace bit was read since the last tick count
    uint64_t work_polled_ns;  // when long work last polled the display
};

enum { SEARCH_SLOTS = 8 };

struct search_entry;

struct search_slot {
    uint32_t id;
    search_entry *entries;
    int count;
};

struct dos_unit {
    search_slot searches[SEARCH_SLOTS];
    uint32_t next_search_id;
    int chosen_drive;  // 1 + the drive last made current; 0: C:
    // Current directory of each drive= drive, below its root ("" at the
    // root); C:'s is the process's own, unless it lies in an archive, which
    // no process can enter: then it is held here, below "/".
    char directories[DRIVE_COUNT][LONG_PATH_MAX];
};

enum { INT_LOG_SIZE = 1024 };

struct interrupt_call {
    uint8_t vector;
    cpu_regs in;
};

struct interrupt_log {
    interrupt_call calls[INT_LOG_SIZE];
    int first, count;  // ring buffer, oldest first
};

struct snapshot_unit {
    int taken;  // snapshots numbered so far
    // The snapshot folder, which directory searches leave out: the program
    // watched never sees the board's own output among its files.
    bool folder_known;
    dev_t folder_device;
    ino_t folder_inode;
    uint64_t next_timed_frame;  // snapevery=: the frame of the next timed snapshot
};

// The Super VGA chipset in front of the plain VGA (adapters/chipset.h has
// the models): where a chipset register lives, behind the sequencer,
// graphics controller or CRTC index (beyond the plain VGA registers), behind
// a chipset's own index/data pair, or a plain port (indexed by its low byte).
enum chip_space : uint8_t {
    SPACE_SR,
    SPACE_GR,
    SPACE_CR,
    SPACE_OAK,   // 3DEh/3DFh
    SPACE_CT,    // 3D6h/3D7h
    SPACE_ATI,   // the ATI extended port and the next
    SPACE_PORT,  // 3BFh, 3CDh, 3D0h, 3D8h
    SPACES,
};

enum { CHIP_REGISTERS_MAX = 256 };

// The chipset's register file by space and index; the models read and write
// it through the reference they are handed.
typedef uint8_t chip_registers[SPACES][CHIP_REGISTERS_MAX];

// Which model, its registers, its own index registers.
struct chipset_unit {
    const chipset_model *model;  // null: plain VGA
    bool everex_bios;            // an Everex BIOS on top of the chip
    chip_registers regs;
    uint8_t writable[SPACES][CHIP_REGISTERS_MAX];
    bool present[SPACES][CHIP_REGISTERS_MAX];
    uint8_t index[SPACES];  // index of the chipset's own pairs
    uint32_t port_accesses;
};

// The record holds what a board reset rebuilds. The display core's state
// (display_unit in display/display.cpp) lies outside it: it is the host's,
// not the PC's, and outlives a reset, which must first close the window or
// put the terminal back that the display opened.
struct board_state {
    board_polls polls;  // set by the board
    board_settings settings;
    memory_unit memory;
    video_unit video;
    chipset_unit chipset;
    interrupt_unit interrupts;
    keyboard_unit keyboard;
    timer_unit timer;
    dos_unit dos;
    interrupt_log log;
    snapshot_unit snapshots;
};

extern board_state board;
