// The display core: picks and opens a display, presents the visible screen
// when it changed (at most 60 frames a second), pumps input events where the
// program polls or waits, synthesizes key releases for terminals, and ends
// the program after its window is closed.
//
// Closing the window: from then on every key check or read finds Escape
// queued, and an installed keyboard handler sees Escape held (its make code
// repeated), which ends a slideshow or a view as the Escape key would. If
// the program has not ended after CLOSE_GRACE_NS the board ends it with exit
// code 0; the exit snapshot is written as on any exit.
#include "pc/host/display/display.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "pc/host/display/display_backend.h"

enum : uint64_t {
    MS = 1000000,
    PRESENT_NS = 1000000000 / 60,  // presents at most 60 times a second
    PUMP_NS = 1 * MS,              // input events at most every millisecond
    // A terminal key without releases is held this long after its last make:
    // above three repeat intervals of common terminals (25-33 a second), so a
    // key the terminal repeats stays held without a gap, and short enough to
    // end within a few frames of letting go. The terminal's first repeat
    // comes only after its repeat delay, so a held key acts once, pauses,
    // then acts steadily, as typematic keys do.
    KEY_HOLD_NS = 120 * MS,
    CLOSE_GRACE_NS = 2000 * MS,  // the program's time to end after the window closed
};

enum {
    RELEASES_MAX = 16,
    WAIT_SLICE_MS = 10,  // a blocking read re-checks this often
    SPIN_CHECKS = 64,    // empty key checks in a row before resting
    REST_US = 1000,
    ESCAPE_SCAN = 0x01,
    EXTENDED_PREFIX = 0xE0,
    BREAK_BIT = 0x80,
};

// A synthesized break code and when it is due.
struct pending_release {
    uint8_t scan;
    bool extended;
    uint64_t due_ns;
};

struct display_unit {
    const display_backend *candidates[2];  // tried in order at the first poll
    int candidate_count;
    const display_backend *backend;  // the open display, or none
    bool tried;
    bool in_poll;  // key delivery may poll again
    bool redraw;
    uint64_t last_present_ns, last_pump_ns;
    // The screen last presented, to skip unchanged frames.
    screen_view shown;
    uint8_t *shown_bytes;
    size_t shown_size;
    rgb_palette shown_palette;
    pending_release releases[RELEASES_MAX];
    int release_count;
    bool closing;
    uint64_t closed_ns;
};

static display_unit display;

static uint64_t display_clock_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000000 + (uint64_t)now.tv_nsec;
}

// ---- Choosing and opening ------------------------------------------------------------

static void display_close() {
    if (display.backend != nullptr) display.backend->close();
    display.backend = nullptr;
}

static void close_at_exit() { display_close(); }

// display=auto: a window when a desktop is there, else the terminal when
// standard output is one, else none.
static void choose(int setting, bool program_start) {
    display_unit *d = &display;
    if (setting == DISPLAY_AUTO && program_start) {
        if (getenv("DISPLAY") != nullptr || getenv("WAYLAND_DISPLAY") != nullptr)
            d->candidates[d->candidate_count++] = &SDL_DISPLAY;
        if (isatty(STDOUT_FILENO)) d->candidates[d->candidate_count++] = &TERM_DISPLAY;
    } else if (setting == DISPLAY_SDL) {
        d->candidates[d->candidate_count++] = &SDL_DISPLAY;
    } else if (setting == DISPLAY_TERM) {
        d->candidates[d->candidate_count++] = &TERM_DISPLAY;
    }
}

void display_reset(bool program_start) {
    display_close();
    uint8_t *bytes = display.shown_bytes;
    memset(&display, 0, sizeof display);
    display.shown_bytes = bytes;
    choose(board.settings.display, program_start);
}

// The first poll opens the first candidate that can run; a display asked
// for by name that cannot says so and the board runs headless.
static void open_display() {
    static bool hooked;
    display_unit *d = &display;
    d->tried = true;
    for (int i = 0; i < d->candidate_count && d->backend == nullptr; i++)
        if (d->candidates[i]->open(&DISPLAY_EVENTS)) d->backend = d->candidates[i];
    if (d->backend == nullptr && board.settings.display != DISPLAY_AUTO && d->candidate_count > 0)
        fprintf(stderr, "board: display=%s cannot run here; running headless\n",
                d->candidates[0]->name);
    if (d->backend == nullptr) return;
    if (d->shown_bytes == nullptr) d->shown_bytes = (uint8_t *)malloc(VIDEO_MEMORY_MAX);
    d->redraw = true;
    if (!hooked) {
        hooked = true;
        atexit(close_at_exit);
    }
}

bool display_interactive() { return display.backend != nullptr; }

bool display_real_time() { return display.backend != nullptr; }

// ---- Presenting -------------------------------------------------------------------------

// The bytes a view is drawn from: whole rows of pixels, or the cells.
static const uint8_t *view_bytes(const screen_view *view, size_t *size) {
    if (view->graphics) {
        *size = (size_t)view->pitch * (view->height - 1) + view->width;
        if (*size > VIDEO_MEMORY_MAX) *size = VIDEO_MEMORY_MAX;
        return view->pixels;
    }
    *size = (size_t)view->columns * view->rows * 2;
    return view->cells;
}

static bool same_view(const screen_view *a, const screen_view *b) {
    return a->graphics == b->graphics && a->width == b->width && a->height == b->height &&
           a->pitch == b->pitch && a->cell_height == b->cell_height;
}

// Presents when the screen differs from the one shown (or a redraw is due).
static void present() {
    display_unit *d = &display;
    screen_view view;
    rgb_palette palette;
    size_t size;
    video_screen_view(&view);
    video_palette_rgb(palette);
    const uint8_t *bytes = view_bytes(&view, &size);
    bool changed = d->redraw || !same_view(&view, &d->shown) || size != d->shown_size ||
                   memcmp(bytes, d->shown_bytes, size) != 0 ||
                   (view.graphics && memcmp(palette, d->shown_palette, sizeof palette) != 0);
    if (!changed) return;
    memcpy(d->shown_bytes, bytes, size);
    memcpy(d->shown_palette, palette, sizeof palette);
    d->shown = view;
    d->shown_size = size;
    d->redraw = false;
    d->backend->present(&view, palette);
}

static void display_redraw() { display.redraw = true; }

// ---- Keys ---------------------------------------------------------------------------------

static void display_key_make(uint8_t scan, bool extended) {
    if (extended) keyboard_event(EXTENDED_PREFIX);
    keyboard_event(scan);
}

static void display_key_break(uint8_t scan, bool extended) {
    if (extended) keyboard_event(EXTENDED_PREFIX);
    keyboard_event((uint8_t)(scan | BREAK_BIT));
}

// The grey cursor and editing keys send their codes after E0h.
static bool extended_key(board_key key) {
    static const uint8_t GREY_KEYS[] = {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53};
    if (key.ascii != 0) return false;
    for (uint8_t scan : GREY_KEYS)
        if (key.scan == scan) return true;
    return false;
}

// Holds the key until KEY_HOLD_NS after its last make; a repeat moves the
// release later, so a key the terminal repeats stays held throughout.
static void hold_key(uint8_t scan, bool extended) {
    display_unit *d = &display;
    uint64_t due = display_clock_ns() + KEY_HOLD_NS;
    for (int i = 0; i < d->release_count; i++)
        if (d->releases[i].scan == scan) {
            d->releases[i].due_ns = due;
            return;
        }
    display_key_make(scan, extended);
    if (d->release_count < RELEASES_MAX)
        d->releases[d->release_count++] = pending_release{scan, extended, due};
}

static void display_key_typed(board_key key) {
    if (!interrupts_keyboard_handler_installed()) {
        keyboard_push(key);
        return;
    }
    if (key.scan != 0) hold_key(key.scan, extended_key(key));
}

static void display_key_down(board_key key) {
    if (!interrupts_keyboard_handler_installed())
        keyboard_push(key);
    else if (key.scan != 0)
        display_key_make(key.scan, extended_key(key));
}

static void display_key_up(board_key key) {
    if (interrupts_keyboard_handler_installed() && key.scan != 0)
        display_key_break(key.scan, extended_key(key));
}

static void release_due_keys(uint64_t now) {
    display_unit *d = &display;
    for (int i = 0; i < d->release_count;)
        if (now >= d->releases[i].due_ns) {
            pending_release release = d->releases[i];
            d->releases[i] = d->releases[--d->release_count];
            display_key_break(release.scan, release.extended);
        } else {
            i++;
        }
}

// ---- The window closed ----------------------------------------------------------------------

static void display_window_closed() {
    if (!display.closing) {
        display.closing = true;
        display.closed_ns = display_clock_ns();
    }
}

// Escape for the program until it ends; the board ends it after the grace.
static void ask_to_end(uint64_t now) {
    static const board_key ESCAPE = {0x1B, ESCAPE_SCAN};
    if (now - display.closed_ns >= CLOSE_GRACE_NS) board_stop(0, "window closed");
    if (interrupts_keyboard_handler_installed())
        display_key_make(ESCAPE_SCAN, false);
    else if (!keyboard_input_pending())
        keyboard_push(ESCAPE);
}

const display_events DISPLAY_EVENTS = {
    display_key_make, display_key_break,     display_key_typed, display_key_down,
    display_key_up,   display_window_closed, display_redraw,    display_clock_ns,
};

// ---- Polling and waiting ------------------------------------------------------------------

// Takes input events (waiting up to wait_ms), then does what is due.
static void pump(int wait_ms) {
    display_unit *d = &display;
    d->backend->pump(wait_ms);
    uint64_t now = display_clock_ns();
    d->last_pump_ns = now;
    release_due_keys(now);
    if (d->closing) ask_to_end(now);
}

void display_poll() {
    display_unit *d = &display;
    if (d->in_poll || (d->tried && d->backend == nullptr) || d->candidate_count == 0) return;
    d->in_poll = true;
    if (!d->tried) open_display();
    if (d->backend != nullptr) {
        uint64_t now = display_clock_ns();
        if (now - d->last_pump_ns >= PUMP_NS) pump(0);
        if (!d->closing && now - d->last_present_ns >= PRESENT_NS) {
            d->last_present_ns = now;
            present();
        }
    }
    d->in_poll = false;
}

void display_wait() {
    display_unit *d = &display;
    display_poll();
    if (d->backend == nullptr || d->in_poll) return;
    uint64_t since = display_clock_ns() - d->last_present_ns;
    int wait_ms = since >= PRESENT_NS ? 0 : (int)((PRESENT_NS - since) / MS) + 1;
    d->in_poll = true;
    pump(wait_ms < WAIT_SLICE_MS ? wait_ms : WAIT_SLICE_MS);
    d->in_poll = false;
}

void display_rest(uint64_t ns) {
    display_unit *d = &display;
    if (d->backend == nullptr || d->in_poll) return;
    uint64_t end = display_clock_ns() + ns;
    for (uint64_t now = display_clock_ns(); now < end; now = display_clock_ns()) {
        uint64_t wait_ms = (end - now + MS - 1) / MS;
        d->in_poll = true;
        pump(wait_ms < WAIT_SLICE_MS ? (int)wait_ms : WAIT_SLICE_MS);
        d->in_poll = false;
    }
}

void display_idle(uint32_t empty_checks) {
    if (display.backend != nullptr && empty_checks > SPIN_CHECKS) usleep(REST_US);
}
