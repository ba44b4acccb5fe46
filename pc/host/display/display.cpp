// The display core, one for every display (the window, the terminal, the
// page): picks and opens a display, presents the visible screen when it
// changed (at most 60 frames a second; each board frame on the page),
// pumps input events where the program polls or waits, holds key releases
// until the program has seen the key, paces the board's own clock for a
// display that keeps it, and ends the program after its window is closed.
//
// Key holds: a keyboard handler's program (a view) looks at its table of
// held keys once a pass of its loop, and a pass is paced by the clock: the
// retrace start, or the tick count. So every make code stays unbroken until
// the program has been around its loop once since: a tap that makes and
// breaks at once (an instant key in the window, a key from a terminal
// without releases) acts exactly once, and a later break waits for that.
// The passes are counted from what the program was shown, never from the
// time, as a program starved of the CPU may skip whole frames of the
// board's real-time clock. A program that reads no clock, or has stopped
// reading clocks (it waits on the BIOS for a key: it has left its loop, as
// VELMORA's browser after a view), is given the key for a frame's time
// instead: a break never waits on a program that no longer looks. A
// terminal's repeats make the key again each time, so a held key keeps
// acting at the terminal's repeat rate.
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

#include "pc/host/board_poll.h"
#include "pc/host/board_state.h"
#include "pc/host/display/display_backend.h"
#include "pc/host/keyboard.h"
#include "pc/host/screen_view.h"
#include "pc/host/timer.h"

enum : uint64_t {
    MS = 1000000,
    PRESENT_NS = 1000000000 / 60,  // presents at most 60 times a second
    // During long work a present would cost the work a frame's drawing
    // time, more than the work itself under a software renderer: 8 a second
    // show its progress.
    WORK_PRESENT_NS = 1000000000 / 8,
    PUMP_NS = 1 * MS,            // input events at most every millisecond
    CLOSE_GRACE_NS = 2000 * MS,  // the program's time to end after the window closed
    LAG_MAX_NS = 3 * FRAME_NS,   // further behind real time, the pacing starts afresh
};

enum {
    WAIT_SLICE_MS = 10,  // a blocking read re-checks this often
    SPIN_CHECKS = 64,    // empty key checks in a row before resting
    REST_MS = 1,
};

// The program's looks at the clock, counted (see display_clock_look).
struct clock_looks {
    uint32_t starts_shown;   // retrace starts its status reads showed
    uint32_t starts_passed;  // of those, the ones a later status read followed
    uint32_t tick_passes;    // tick reads that followed a tick read
    uint32_t reads;          // status and tick reads
    bool ticks_last;         // the last read was of the tick count
};

// A key by its make code: the looks when it was made, and a break waiting
// for the program to have seen it.
struct key_hold {
    clock_looks made;
    uint64_t break_from_ns;  // board time; for a program that reads no clock
    bool break_waiting;
    bool extended;
};

// A key code kept back so that the codes reach the program in the order the
// keys came: behind a break that waits, every later code waits too.
struct later_code {
    uint8_t scan;
    bool extended, make;
};
enum { LATER_CODES_MAX = 64 };  // far more than keys come in one frame

struct display_unit {
    display_choice choice;           // the displays tried in order at the first poll
    const display_backend *backend;  // the open display, or none
    uint64_t pace_origin_ns;         // real time at board time 0, for a paced clock
    bool tried;
    bool in_poll;  // key delivery may poll again
    bool redraw;
    uint64_t last_present_ns, last_pump_ns;
    uint64_t presented_frame;  // the board's frame at the last present
    // The screen last presented, to skip unchanged frames.
    screen_view shown;
    uint8_t *shown_bytes;
    size_t shown_size;
    rgb_palette shown_palette;
    key_hold holds[SCAN_CODES];
    int breaks_waiting;
    later_code later[LATER_CODES_MAX];
    int later_count;
    clock_looks looks;
    // The program has waited on the BIOS for a key since its last clock read.
    bool clocks_left;
    // Board time when the program last went back to its work from a poll:
    // a key arriving in the next poll is new to the program from then on.
    uint64_t looked_ns;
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

static void open_display();

void display_reset(bool program_start) {
    display_close();
    uint8_t *bytes = display.shown_bytes;
    memset(&display, 0, sizeof display);
    display.shown_bytes = bytes;
    display.choice = display_choose(board.settings.display, program_start);
    if (display.choice.open_at_reset && display.choice.count > 0) open_display();
}

void display_use(const display_backend *backend) {
    display_close();
    display.choice = display_choice{{backend}, 1, false, false};
    display.tried = false;
}

// The first poll (or the reset, for a display always there) opens the
// first candidate that can run. A display asked for by name that cannot
// says so and the board runs headless; one chosen by display=auto that
// cannot may say what runs instead (display_tell_not_opened).
static void open_display() {
    static bool hooked;
    display_unit *d = &display;
    const display_choice *choice = &d->choice;
    d->tried = true;
    bool named = board.settings.display != DISPLAY_AUTO;
    for (int i = 0; i < choice->count && d->backend == nullptr; i++) {
        if (choice->candidates[i]->open(&DISPLAY_EVENTS))
            d->backend = choice->candidates[i];
        else if (!named)
            display_tell_not_opened(choice->candidates[i], i + 1 < choice->count);
    }
    if (d->backend == nullptr && named && choice->count > 0)
        fprintf(stderr, "board: display=%s cannot run here; running headless\n",
                choice->candidates[0]->name);
    if (d->backend == nullptr) return;
    if (d->shown_bytes == nullptr) d->shown_bytes = (uint8_t *)malloc(VIDEO_MEMORY_MAX);
    d->redraw = true;
    d->looked_ns = timer_now_ns();
    d->pace_origin_ns = display_clock_ns() - d->looked_ns;
    if (!hooked) {
        hooked = true;
        atexit(close_at_exit);
    }
}

bool display_interactive() { return display.backend != nullptr; }

bool display_closed_by_user() { return display.closing; }

bool display_real_time() { return display.backend != nullptr && !display.choice.paces_clock; }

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

void display_show() {
    if (display.backend != nullptr && !display.in_poll) present();
}

static void display_redraw() { display.redraw = true; }

// ---- Keys ---------------------------------------------------------------------------------

static void send_make(uint8_t scan, bool extended) {
    if (extended) keyboard_event(SCAN_EXTENDED_PREFIX);
    keyboard_event(scan);
}

static void send_break(uint8_t scan, bool extended) {
    if (extended) keyboard_event(SCAN_EXTENDED_PREFIX);
    keyboard_event((uint8_t)(scan | SCAN_BREAK_BIT));
}

// When the break of a key made now may come if the program reads no
// clock: half a frame after the retrace start at which a program would see
// the key held. That is the next one, or, for a key arriving during a
// retrace that the program has not looked at since it began (looked_ns),
// this one. The retrace starts RETRACE_NS before each frame's end; for
// example a make 2 ms into a frame may break from 7.1 ms into the next one.
static uint64_t break_time(uint64_t now, uint64_t looked_ns) {
    uint64_t retrace = now - now % FRAME_NS + FRAME_NS - RETRACE_NS;
    if (now >= retrace && looked_ns >= retrace) retrace += FRAME_NS;
    return retrace + FRAME_NS / 2;
}

// Whether the program has been around its loop since the key was made,
// so that its one look at the keys in a pass has seen it held:
// - a program waiting for the retrace looks after a retrace start; once a
//   status read follows a start shown after the make, that look is behind;
// - a program reading the tick count once a pass looks between two reads;
// - a program that has read no clock since, or that has waited on the BIOS
//   for a key since its last read (it has left its loop), has the time rule.
// A make delivered within a read counts before what that read shows.
static bool seen_held(const key_hold *hold) {
    const clock_looks *now = &display.looks, *made = &hold->made;
    if (now->starts_passed > made->starts_shown || now->tick_passes > made->tick_passes)
        return true;
    bool no_clock = now->reads == made->reads || display.clocks_left;
    return no_clock && timer_now_ns() >= hold->break_from_ns;
}

void display_clock_look(display_look look) {
    clock_looks *looks = &display.looks;
    if (look != LOOK_RETRACE_START) display.clocks_left = false;
    switch (look) {
    case LOOK_STATUS:
        looks->starts_passed = looks->starts_shown;
        looks->ticks_last = false;
        looks->reads++;
        break;
    case LOOK_RETRACE_START: looks->starts_shown++; break;
    case LOOK_TICKS:
        if (looks->ticks_last) looks->tick_passes++;
        looks->ticks_last = true;
        looks->reads++;
        break;
    }
}

// Keeps a code back behind the breaks that wait; false when there are none
// to keep it behind (or no room: the code then goes at once).
static bool keep_back(uint8_t scan, bool extended, bool make) {
    const key_hold *hold = &display.holds[scan % SCAN_CODES];
    int others_waiting = display.breaks_waiting - (hold->break_waiting ? 1 : 0);
    bool behind = display.later_count > 0 || (make && others_waiting > 0);
    if (!behind || display.later_count == LATER_CODES_MAX) return false;
    display.later[display.later_count++] = later_code{scan, extended, make};
    return true;
}

// A make code now (again, for a repeat); any break waiting is taken back.
static void press(uint8_t scan, bool extended) {
    if (keep_back(scan, extended, true)) return;
    key_hold *hold = &display.holds[scan % SCAN_CODES];
    send_make(scan, extended);
    if (hold->break_waiting) display.breaks_waiting--;
    *hold = key_hold{display.looks, break_time(timer_now_ns(), display.looked_ns), false, extended};
}

// The break code now, or once the key has been seen held.
static void release(uint8_t scan, bool extended) {
    if (keep_back(scan, extended, false)) return;
    key_hold *hold = &display.holds[scan % SCAN_CODES];
    if (hold->break_waiting) return;
    if (seen_held(hold)) {
        send_break(scan, extended);
    } else {
        hold->break_waiting = true;
        hold->extended = extended;
        display.breaks_waiting++;
    }
}

// The breaks whose keys the program has seen held since, then the codes
// kept back behind them, in order, until one of those waits again.
static void release_seen_keys() {
    for (int scan = 0; scan < SCAN_CODES && display.breaks_waiting > 0; scan++) {
        key_hold *hold = &display.holds[scan];
        if (hold->break_waiting && seen_held(hold)) {
            hold->break_waiting = false;
            display.breaks_waiting--;
            send_break((uint8_t)scan, hold->extended);
        }
    }
    int taken = 0;
    while (taken < display.later_count && display.breaks_waiting == 0) {
        later_code code = display.later[taken++];
        int left = display.later_count - taken;
        display.later_count = 0;  // so that press and release act at once
        if (code.make)
            press(code.scan, code.extended);
        else
            release(code.scan, code.extended);
        display.later_count = left;
        memmove(display.later, display.later + taken, left * sizeof display.later[0]);
        taken = 0;
    }
}

static void display_key_make(uint8_t scan, bool extended) { press(scan, extended); }

static void display_key_break(uint8_t scan, bool extended) { release(scan, extended); }

// ---- The window closed ----------------------------------------------------------------------

static void display_window_closed() {
    if (!display.closing) {
        display.closing = true;
        display.closed_ns = display_clock_ns();
    }
}

// Escape for the program until it ends; the board ends it after the grace.
static void ask_to_end(uint64_t now) {
    const board_key ESCAPE = keyboard_scan_key(SCAN_ESC);
    if (now - display.closed_ns >= CLOSE_GRACE_NS) board_stop(0, "window closed");
    if (keyboard_to_handler())
        send_make(SCAN_ESC, false);
    else if (!keyboard_input_pending())
        keyboard_push(ESCAPE);
}

const display_events DISPLAY_EVENTS = {
    display_key_make, display_key_break, display_window_closed, display_redraw, display_clock_ns,
};

// ---- Polling and waiting ------------------------------------------------------------------

// Takes input events (waiting up to wait_ms), then does what is due.
static void pump(int wait_ms) {
    display_unit *d = &display;
    d->backend->pump(wait_ms);
    uint64_t now = display_clock_ns();
    d->last_pump_ns = now;
    release_seen_keys();
    if (d->closing) ask_to_end(now);
}

// Whether a present is due: present_ns of real time after the last; on a
// display that paces the board's own clock also at each new frame of the
// board's time outside long work, as its polls come a paced frame apart
// and a real-time interval would drop every other one of 70 frames.
static bool present_due(uint64_t now, uint64_t present_ns) {
    const display_unit *d = &display;
    if (now - d->last_present_ns >= present_ns) return true;
    return d->choice.paces_clock && present_ns == PRESENT_NS &&
           timer_now_ns() / FRAME_NS != d->presented_frame;
}

// Takes input events and presents when each is due (present_due).
static void poll(uint64_t present_ns) {
    display_unit *d = &display;
    if (d->in_poll || (d->tried && d->backend == nullptr) || d->choice.count == 0) return;
    d->in_poll = true;
    if (!d->tried) open_display();
    if (d->backend != nullptr) {
        uint64_t now = display_clock_ns();
        if (now - d->last_pump_ns >= PUMP_NS) pump(0);
        release_seen_keys();  // every poll: the program may be about to look
        if (!d->closing && present_due(now, present_ns)) {
            d->last_present_ns = now;
            d->presented_frame = timer_now_ns() / FRAME_NS;
            present();
        }
        d->looked_ns = timer_now_ns();
    }
    d->in_poll = false;
}

void display_poll() { poll(PRESENT_NS); }

void display_poll_work() { poll(WORK_PRESENT_NS); }

// A wait for a key: takes input events waiting up to wait_ms. A display
// that paces the board's own clock moves it on by the time waited, as real
// time moves on while a PC waits: a key's break that waits for a frame's
// time (a program on the BIOS) comes after that time there too.
static void pump_waiting(int wait_ms) {
    display_unit *d = &display;
    uint64_t start = display_clock_ns();
    d->in_poll = true;
    pump(wait_ms);
    d->in_poll = false;
    if (d->choice.paces_clock) timer_advance_to(timer_now_ns() + display_clock_ns() - start);
    d->looked_ns = timer_now_ns();
}

void display_wait() {
    display_unit *d = &display;
    d->clocks_left = true;
    display_poll();
    if (d->backend == nullptr || d->in_poll) return;
    uint64_t since = display_clock_ns() - d->last_present_ns;
    int wait_ms = since >= PRESENT_NS ? 0 : (int)((PRESENT_NS - since) / MS) + 1;
    pump_waiting(wait_ms < WAIT_SLICE_MS ? wait_ms : WAIT_SLICE_MS);
}

// When a rest of ns from now ends in real time. On a display that paces the
// board's own clock, board time T is due at T after the pacing origin; far
// behind (after long work) the pacing starts afresh from now, a little
// behind the program catches up without waiting.
static uint64_t rest_end(uint64_t ns) {
    display_unit *d = &display;
    uint64_t now = display_clock_ns();
    if (!d->choice.paces_clock) return now + ns;
    uint64_t due = d->pace_origin_ns + timer_now_ns() + ns;
    if (now > due + LAG_MAX_NS) {
        d->pace_origin_ns += now - due;
        due = now;
    }
    return due;
}

// Takes input events until the rest ends; a rest already due still pumps
// once, so that a display that must be given its turn (the page) gets it.
void display_rest(uint64_t ns) {
    display_unit *d = &display;
    if (d->backend == nullptr || d->in_poll) return;
    uint64_t end = rest_end(ns), now = display_clock_ns();
    d->in_poll = true;
    do {
        uint64_t wait_ms = now < end ? (end - now + MS - 1) / MS : 0;
        pump(wait_ms < WAIT_SLICE_MS ? (int)wait_ms : WAIT_SLICE_MS);
        now = display_clock_ns();
    } while (now < end);
    d->in_poll = false;
    d->looked_ns = timer_now_ns();
}

void display_idle(uint32_t empty_checks) {
    display.clocks_left = true;
    if (display.backend != nullptr && !display.in_poll && empty_checks > SPIN_CHECKS)
        pump_waiting(REST_MS);
}
