// The board as a whole: start-up from the PCBOARD variable before main
// runs, the program's polls (the one place where the display, the key
// script's frames, snapshots and board time reach the program), the software
// interrupt dispatch with its call log, and the test API of board.h.
#include "pc/host/board.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "pc/host/adapters/chipset.h"
#include "pc/host/board_poll.h"
#include "pc/host/board_state.h"
#include "pc/host/console.h"
#include "pc/host/display/display.h"
#include "pc/host/dos_services.h"
#include "pc/host/interrupts.h"
#include "pc/host/keyboard.h"
#include "pc/host/memory_map.h"
#include "pc/host/settings.h"
#include "pc/host/snapshots.h"
#include "pc/host/timer.h"
#include "pc/host/vga.h"
#include "pc/host/video_bios.h"
#include "pc/host/video_modes.h"

// Clears the board record. Most of its megabytes are pages nobody has
// touched: handing the record's whole pages back to the kernel (on Linux,
// private anonymous memory reads as zeros after MADV_DONTNEED) costs only
// the pages in use, where writing zeros faults every page in. The bytes
// before the first whole page and after the last are written; a byte set
// beforehand shows whether the kernel really cleared the pages.
static void clear_board() {
    uint8_t *start = (uint8_t *)&board, *end = start + sizeof board;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    uint8_t *first = (uint8_t *)(((uintptr_t)start + page - 1) & ~(page - 1));
    uint8_t *last = (uint8_t *)((uintptr_t)end & ~(page - 1));
    if (first < last) {
        *first = 1;
        if (madvise(first, (size_t)(last - first), MADV_DONTNEED) == 0 && *first == 0) {
            memset(start, 0, (size_t)(first - start));
            memset(last, 0, (size_t)(end - last));
            return;
        }
    }
#endif
    memset(start, 0, (size_t)(end - start));
}

// ---- The program's polls: where the outside and board time reach it -------------
//
// The board runs only inside the program's own calls. Whatever happens
// outside it (the user's keys and window, the key script's frames,
// snapshots, time passing) reaches the program where it polls: a key check,
// a look at the clock, a block of long work. poll is that one place, which
// the units reach through the callbacks reset sets (board.polls);
// pc/README.md draws what each kind of poll may cause.

// The display polls; once it is open the board's time is real time, unless
// the display paces the board's own clock.
static void poll_display() {
    display_poll();
    if (display_real_time()) timer_follow_real_time();
}

// snapevery=N: a numbered snapshot at the first look at the clock in each
// N-th frame, the screen the program shows as board time passes.
static void snapshot_timed(uint64_t frame) {
    uint32_t every = board.settings.snap_every;
    snapshot_unit *s = &board.snapshots;
    if (every == 0 || frame < s->next_timed_frame) return;
    s->next_timed_frame = (frame / every + 1) * every;
    snapshot_on_wait();
}

// A look at the clock (the display has counted it first, for its key
// holds): the display polls, and in a new frame the key
// script's next tokens go to an installed keyboard handler, which runs
// before the read returns (a snapshot first, showing the screen the keys
// act on).
static uint64_t poll_clock(bool retrace) {
    poll_display();
    uint64_t now = timer_now_ns();
    uint64_t frame = now / FRAME_NS;
    board.keyboard.clock_looked = true;
    snapshot_timed(frame);
    if (keyboard_frame(frame)) {
        snapshot_on_wait();
        keyboard_send_frame(frame);
    }
    board.timer.retrace_polled |= retrace;
    return now;
}

// Often enough that a closed window or Ctrl-C ends long work well within a
// tenth of a second; rare enough that the clock is read once per block or row
// and the display polls at most a hundred times a second.
enum : uint64_t { WORK_POLL_NS = 10 * 1000 * 1000 };

// A program at work sees no keys, so a closed window cannot ask it to end:
// the board ends it, as it ends one that keeps running after the close.
// Headless there is nothing to poll, and the board's own clock stays put.
static void poll_work() {
    if (!display_interactive()) return;
    timer_unit *t = &board.timer;
    uint64_t now = timer_now_ns();
    if (now - t->work_polled_ns < WORK_POLL_NS) return;
    t->work_polled_ns = now;
    display_poll_work();
    if (display_closed_by_user()) board_stop(0, "window closed");
}

// Answers a poll of the given kind (board_poll.h draws what each may cause).
static uint64_t poll(board_poll_kind kind) {
    switch (kind) {
    case POLL_KEY_CHECK: poll_display(); break;
    case POLL_KEY_WAIT_START: snapshot_on_wait(); break;
    case POLL_KEY_WAIT: display_wait(); break;
    case POLL_KEY_IDLE: display_idle(board.keyboard.idle_checks); break;
    case POLL_TICKS: display_clock_look(LOOK_TICKS); return poll_clock(false);
    case POLL_RETRACE: display_clock_look(LOOK_STATUS); return poll_clock(true);
    case POLL_RETRACE_START: display_clock_look(LOOK_RETRACE_START); break;
    case POLL_WORK: poll_work(); break;
    }
    return 0;
}

// The program spins on the clock: time moves on to until_ns, then the clock
// is polled (board_poll.h).
static uint64_t poll_spin(uint64_t until_ns) {
    uint64_t now = timer_now_ns();
    if (until_ns > now && board.timer.clock != CLOCK_MANUAL) display_rest(until_ns - now);
    timer_advance_to(until_ns);
    return poll_clock(false);
}

// Whether keys come from a user at a display (no key script).
static bool user_keys() { return !board.settings.has_script && display_interactive(); }

// Rebuilds every unit; the display picks itself (display=auto) only for a
// program starting, so that tests resetting the board stay headless. At
// power-on the record is still all zero (static storage): clearing its
// megabytes again would only cost a program's start-up time.
static void reset(const char *settings, bool program_start) {
    char error[160];
    files_reset();
    if (!program_start) clear_board();
    board.polls = board_polls{poll, poll_spin, user_keys};
    if (!settings_parse(settings ? settings : "", &board.settings, error, sizeof error))
        board_stop(EXIT_BOARD_ERROR, "%s", error);
    timer_reset();
    memory_reset();
    vga_reset();
    chipset_reset();
    interrupts_reset();
    keyboard_reset();
    video_bios_reset();
    snapshots_reset();
    display_reset(program_start);
}

void board_reset(const char *settings) { reset(settings, false); }

#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
// Whether the program was started only to print its help or version (its
// first word --help, -h or --version): it then gets the default board
// without a display, whatever PCBOARD holds, so that a stale setting never
// keeps these answers from the user.
static bool asks_only_for_text(int argc, char **argv) {
    if (argc < 2 || argv == nullptr) return false;
    return strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0 ||
           strcmp(argv[1], "--version") == 0;
}

// Runs before the programs' own constructors and main: the board exists
// from the first instruction on, as a PC does. The C library hands the
// command line to constructors on Linux; the page's board has none.
__attribute__((constructor(101))) static void board_power_on(int argc, char **argv, char **) {
    reset(asks_only_for_text(argc, argv) ? "display=none" : getenv("PCBOARD"), true);
    console_start();
}
#else
__attribute__((constructor(101))) static void board_power_on() {
    reset(getenv("PCBOARD"), true);
    console_start();
}
#endif

// ---- Software interrupts --------------------------------------------------------

static void log_call(uint8_t vector, const cpu_regs *r) {
    interrupt_log *log = &board.log;
    int slot = (log->first + log->count) % INT_LOG_SIZE;
    log->calls[slot].vector = vector;
    log->calls[slot].in = *r;
    if (log->count < INT_LOG_SIZE)
        log->count++;
    else
        log->first = (log->first + 1) % INT_LOG_SIZE;
}

void call_interrupt(uint8_t vector, cpu_regs *r) {
    log_call(vector, r);
    switch (vector) {
    case INT_VIDEO: video_bios_call(r); break;
    case INT_KEYBOARD: keyboard_bios_call(r); break;
    case INT_DOS: dos_call(r); break;
    default: board_stop(EXIT_BOARD_ERROR, "INT %02Xh is not on this board", vector);
    }
}

// ---- Test API ---------------------------------------------------------------------

int board_interrupt_count() { return board.log.count; }

board_interrupt board_interrupt_at(int index) {
    const interrupt_call &call = board.log.calls[(board.log.first + index) % INT_LOG_SIZE];
    return board_interrupt{call.vector, call.in};
}

void board_interrupt_clear() {
    board.log.first = 0;
    board.log.count = 0;
}

void board_dac(uint8_t index, uint8_t rgb[3]) { memcpy(rgb, board.video.dac[index], 3); }

// A test may write anywhere through the pointer: a clear then clears all.
uint8_t *board_video_memory() {
    vga_settle_font();
    board.video.written_end = VIDEO_MEMORY_MAX;
    return board.video.memory;
}
uint32_t board_video_memory_size() { return board.video.memory_size; }
uint32_t board_window_base() { return board.video.window_base; }

uint8_t board_video_mode() { return board.video.mode->number; }

const uint8_t *board_text_screen(int *columns, int *rows) {
    const video_mode_info *mode = board.video.mode;
    *columns = bda_read_word(BDA_COLUMNS);
    *rows = bda_read_byte(BDA_ROWS_MINUS_ONE) + 1;
    return mode->graphics ? nullptr : memory_linear((uint32_t)mode->segment << 4);
}

bool board_alt_print_screen() { return board.video.alt_print_screen; }

bool board_queue_key(uint8_t ascii, uint8_t scan) { return keyboard_push(board_key{ascii, scan}); }

int board_queued_keys() {
    int head = bda_read_word(BDA_KEY_HEAD), tail = bda_read_word(BDA_KEY_TAIL);
    int size = BDA_KEY_BUFFER_END - BDA_KEY_BUFFER;
    return ((tail - head + size) % size) / 2;
}

void board_keyboard_event(uint8_t code) { keyboard_event(code); }

uint32_t board_end_of_interrupts() { return board.interrupts.end_of_interrupts; }

void board_set_clock_ns(uint64_t ns) {
    board.timer.clock = CLOCK_MANUAL;
    board.timer.board_ns = ns;
    board.timer.manual_step_ns = 0;
}

void board_set_clock_step_ns(uint64_t step) {
    board.timer.board_ns = timer_now_ns();
    board.timer.clock = CLOCK_MANUAL;
    board.timer.manual_step_ns = step;
}

bool board_snapshot(const char *png_path, const char *cells_path) {
    return snapshot_write(png_path, cells_path);
}
