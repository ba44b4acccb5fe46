// The simulated PC board's state: one plain record with a part per hardware
// unit, and the operations the units offer one another. Board code only; the
// programs see the board through pc/pc.h, the tests through board.h.
#pragma once

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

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

// ---- Display timing ---------------------------------------------------------------
// 70 frames a second (the 400-line modes); the vertical retrace is held for
// the last tenth of each frame.
enum : uint64_t { FRAME_NS = 1000000000 / 70, RETRACE_NS = FRAME_NS / 10 };
// A program may read the clock again and see the same; reading it the same
// more often than this in a row is a wait loop spinning (board_poll_spin).
enum { REPEATS_BEFORE_SPIN = 1 };

// ---- Settings -------------------------------------------------------------------
enum { DISPLAY_NONE, DISPLAY_SDL, DISPLAY_TERM, DISPLAY_AUTO };  // AUTO: display= not given
enum { ADAPTER_VGA, ADAPTER_VESA };
// The programs' console output: converted to UTF-8 for a UTF-8 terminal
// (AUTO), always (UTF8), or never (RAW: the code page 437 bytes).
enum { CONSOLE_AUTO, CONSOLE_UTF8, CONSOLE_RAW };
enum { SCRIPT_KEYS_MAX = 4096, SNAP_DIR_MAX = 512 };
enum { DRIVE_COUNT = 26, DRIVE_C = 2 };  // drives A: to Z:, numbered from 0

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
    int adapter;                          // ADAPTER_VGA or ADAPTER_VESA
    const struct chipset_model *chipset;  // Super VGA chipset model, or none
    bool everex_bios;                     // an Everex BIOS over the chipset
    uint32_t video_kib;                   // adapter memory
    int display;                          // DISPLAY_*
    int console;                          // CONSOLE_*
    int rows;                             // text rows at start: 25, 43 or 50
    int start_mode;                       // BIOS mode at start: 3 or 7
    bool has_script;                      // keys= was given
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
    uint32_t window_base;  // video memory offset seen at A000:0000
    uint8_t dac[256][3];   // 6-bit red, green, blue
    uint8_t dac_write_index, dac_read_index, dac_component;
    bool dac_reading;
    uint8_t pixel_mask;
    uint8_t misc_output;
    register_pair sequencer, graphics, crtc;
    uint8_t latches[4];             // one byte per plane, loaded by every planar read
    uint8_t attribute_palette[16];  // 16-colour modes: pixel value to DAC index
    bool retrace_seen;              // input status 1 last showed the retrace
    uint32_t retrace_repeats;       // reads in a row that showed it again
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
    uint8_t bios_shift;     // BIOS IRQ 1: Shift and Ctrl held (KEY_SHIFT_*)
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
    uint32_t ticks_seen;      // the tick count the program saw last
    uint32_t ticks_repeats;   // reads in a row that saw it again
    bool retrace_polled;      // the retrace bit was read since then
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

struct board_state {
    board_settings settings;
    memory_unit memory;
    video_unit video;
    interrupt_unit interrupts;
    keyboard_unit keyboard;
    timer_unit timer;
    dos_unit dos;
    interrupt_log log;
    snapshot_unit snapshots;
};

extern board_state board;

// ---- Board-wide --------------------------------------------------------------------
// Stops the run: "board: <message>" on stderr and the exit code.
[[noreturn]] void board_stop(int exit_code, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
enum { EXIT_BOARD_ERROR = 2, EXIT_NO_MORE_KEYS = 124 };

// Parses a settings string into a record of zeros; on failure writes a
// one-line reason to error.
bool settings_parse(const char *text, board_settings *settings, char *error, size_t error_size);

// A program starting: its standard output as the console= setting asks.
void console_start();

// ---- The program's polls ----------------------------------------------------------
// The board runs only inside the program's calls: the display's input, the
// key script's frames, snapshots and the passing of board time reach the
// program only where it polls, and every poll comes to board_poll in the
// hub. The units that decode the program's reads name the kind; what each
// may cause is drawn in pc/README.md.
enum board_poll_kind {
    // A key check or read (DOS and BIOS input): the display presents and
    // takes its input events, which may run a keyboard handler; the board's
    // time becomes real time once a display is open.
    POLL_KEY_CHECK,
    // The first check that finds no key since one was read: a snapshot.
    POLL_KEY_WAIT_START,
    // A blocking read finds no key: wait up to a frame for the user's keys.
    POLL_KEY_WAIT,
    // A check finds no key again (keyboard.idle_checks in a row): a
    // program spinning on key checks lets the host rest.
    POLL_KEY_IDLE,
    // A look at the clock, the tick count's low byte or the retrace bit:
    // the display polls as on a key check, and in a new frame the key
    // script's next tokens go to an installed keyboard handler, a snapshot
    // first.
    POLL_TICKS,
    POLL_RETRACE,
    // That read of the retrace bit shows the program a retrace start (the
    // bit set after a read that showed it clear): the display counts it
    // for its key holds.
    POLL_RETRACE_START,
    // Long work between waits (a block of a file read, a write to the
    // graphics window): at most every WORK_POLL_NS of the board's clock,
    // once a display is open, it presents and takes its input events (keys
    // stay queued for the program); a closed window ends the program.
    POLL_WORK,
};
// Polls; returns the board's time in ns for a look at the clock, else 0
// (the clock is not read: a test's stepping clock moves only when read).
uint64_t board_poll(board_poll_kind kind);
// The program spins on the clock, seeing what it saw last: time moves on to
// until_ns. The board's own clock jumps there; with a display the host
// sleeps until then, taking input events; a test's clock stays. Then polls
// as a look at the tick count does and returns the time.
uint64_t board_poll_spin(uint64_t until_ns);
// Whether keys come from a user at a display (no key script).
bool board_user_keys();

// ---- Unit operations ------------------------------------------------------------
void memory_reset();
uint8_t *memory_linear(uint32_t address);  // RAM bytes, for BIOS code
uint8_t bda_read_byte(uint16_t offset);
uint16_t bda_read_word(uint16_t offset);
void bda_write_byte(uint16_t offset, uint8_t value);
void bda_write_word(uint16_t offset, uint16_t value);

void timer_reset();
uint64_t timer_now_ns();
uint32_t timer_ticks_at(uint64_t ns);
// Real time from now on, going on from the board's own clock.
void timer_follow_real_time();
// Moves the board's own clock on to ns (never back); other clocks move by themselves.
void timer_advance_to(uint64_t ns);

void vga_reset();
void vga_window_read(uint32_t offset, uint8_t *dst, uint32_t count);
void vga_window_write(uint32_t offset, const uint8_t *src, uint32_t count);
bool vga_port_in(uint16_t port, uint8_t *value);
bool vga_port_out(uint16_t port, uint8_t value);
void vga_load_default_dac(bool graphics);
// Whether the sequencer addresses the four planes one CPU byte per plane
// byte (neither chain-4 nor odd/even), as mode 12h and font access do.
bool vga_planar();
// A planar mode's screen as DAC indices, width bytes a row: each pixel's
// four plane bits through the attribute controller's palette.
void vga_planar_pixels(const video_mode_info *mode, uint8_t *pixels);
// The planar registers and palette a mode set leaves (text: planes 0 and 1).
void vga_program_planar_defaults(bool text);
// The 8x16 font into plane 2, 32 bytes a character, as the BIOS loads it
// for the text modes.
void vga_load_text_font();
// Zeros all of video memory, as a graphics mode set does.
void vga_clear_memory();

void video_bios_reset();
void video_bios_call(cpu_regs *r);
void video_set_mode(uint8_t mode, bool clear);
void video_enter_mode(const struct video_mode_info *mode, bool clear);
// The cursor's start and end scan lines (high and low byte), in the BIOS data
// area and the CRTC.
void video_set_cursor_shape(uint16_t shape);
// A text font of height scan lines: the rows that fit the scan lines.
void video_set_text_font(uint8_t height);

void interrupts_reset();
bool interrupts_port_in(uint16_t port, uint8_t *value);
bool interrupts_port_out(uint16_t port, uint8_t value);
// Raises IRQ 1: runs a program's handler now, or once interrupts are on.
void interrupts_raise_keyboard();
bool interrupts_keyboard_handler_installed();

void keyboard_reset();
bool keyboard_port_in(uint16_t port, uint8_t *value);
bool keyboard_port_out(uint16_t port, uint8_t value);
void keyboard_bios_call(cpu_regs *r);
// Whether keys go to the program's own keyboard handler (as make and break
// codes) rather than into the BIOS buffer: decided here alone.
bool keyboard_to_handler();
// A make or break code from the keyboard: through port 60h to a program's
// handler, or to the BIOS, which buffers the keys of make codes.
void keyboard_event(uint8_t code);
// Whether DOS or BIOS input has a key waiting.
bool keyboard_input_pending();
// Key input for DOS and BIOS: check (no wait) and read (waits).
bool keyboard_key_available(board_key *key);
board_key keyboard_read_key();
void keyboard_flush();
bool keyboard_push(board_key key);
// The PC's keys: the BIOS key of a make code without Shift, the key that
// types a printable character ({0, 0} for none of either), and whether a
// key is a grey key, sent after E0h.
board_key keyboard_scan_key(uint8_t scan);
board_key keyboard_char_key(char c);
bool keyboard_key_extended(board_key key);
bool keyboard_script_token(const char *text, script_token *token);
// The program looked at the clock in this frame: with a handler installed,
// a typed key's break code goes to it, or true when the key script's next
// tokens are due (at most one key a frame); the hub then takes a snapshot
// and calls keyboard_send_frame to send them.
bool keyboard_frame(uint64_t frame);
void keyboard_send_frame(uint64_t frame);

void dos_call(cpu_regs *r);
void files_reset();

void snapshots_reset();
void snapshot_on_wait();
bool snapshot_write(const char *png_path, const char *cells_path);

// ---- The visible screen (video unit) -------------------------------------------------
// The visible screen as snapshots and displays draw it: a graphics mode's
// palette indices (pitch bytes a row), or a text mode's cells (character,
// attribute) with the character height; width and height in pixels.
struct screen_view {
    bool graphics;
    int width, height;
    const uint8_t *pixels;
    int pitch;
    const uint8_t *cells;
    int columns, rows, cell_height;
};
void video_screen_view(screen_view *view);
// The DAC as 8-bit RGB: a 6-bit value v shows as (v << 2) | (v >> 4).
void video_palette_rgb(uint8_t (*palette)[3]);

// ---- Video modes -------------------------------------------------------------------
struct video_mode_info {
    uint8_t number;
    bool graphics;
    uint16_t width, height;  // pixels shown
    uint16_t pitch;          // graphics: bytes per row of video memory
    uint16_t columns;        // text columns (BIOS view)
    uint16_t segment;        // where the CPU sees the screen
    uint8_t char_height;     // BIOS font height
    uint8_t memory_mode;     // sequencer register 4
    uint8_t graphics_mode;   // graphics controller register 5
    uint8_t memory_map;      // graphics controller register 6
    uint8_t misc_output;
};
