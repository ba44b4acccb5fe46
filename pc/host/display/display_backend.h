// What each display provides to the display core, and what the core hands
// the displays: key delivery to the board (one shape for every display: the
// PC keyboard's make and break codes) and the window-closed rule.
// Display code only.
#pragma once

#include <stdint.h>

#include "pc/host/board_state.h"
#include "pc/host/screen_view.h"

typedef uint8_t rgb_palette[256][3];

// What the display core offers a display, handed to it when it opens.
struct display_events {
    // A key pressed or released, by its set 1 make code (extended: a grey
    // key, sent after the E0h prefix), as every display sends its keys: a
    // terminal that reports no releases releases each key at once, and
    // types a character as the PC's keyboard would (Shift, Ctrl or Alt held
    // around it). An installed keyboard handler gets the codes through port
    // 60h; otherwise the BIOS buffers the keys they make.
    void (*key_make)(uint8_t scan, bool extended);
    void (*key_break)(uint8_t scan, bool extended);
    // The user closed the window: the program is asked to end (see display.cpp).
    void (*window_closed)();
    // The next present draws even an unchanged screen (resize, expose).
    void (*redraw)();
    // Monotonic nanoseconds, independent of the board's clock.
    uint64_t (*clock_ns)();
};

struct display_backend {
    const char *name;
    // Opens the display, keeping events until it closes; false when this
    // display cannot run here.
    bool (*open)(const display_events *events);
    // Draws the visible screen: indices into palette (graphics) or cells.
    void (*present)(const screen_view *view, const rgb_palette palette);
    void (*pump)(int wait_ms);  // takes input events, waiting up to wait_ms for the first
    void (*close)();            // also on exit(): leaves the host as it was
};

// Linux's displays: the window and the terminal.
extern const display_backend SDL_DISPLAY;
extern const display_backend TERM_DISPLAY;

// The displays a build has (displays.cpp on Linux, the page's in pc/web):
// those a display= setting tries at the first poll, in order.
enum { DISPLAY_CANDIDATES_MAX = 2 };
struct display_choice {
    const display_backend *candidates[DISPLAY_CANDIDATES_MAX];
    int count;
    // The display is always there (the page): it opens with the board, so
    // that long work before the program's first poll still lets it run.
    bool open_at_reset;
    // The board keeps its own clock and the core paces it: a rest lasts
    // until real time reaches the board's time, and a wait for a key moves
    // the board's time on as far as the display waited.
    bool paces_clock;
};
display_choice display_choose(int setting, bool program_start);
// A display chosen by display=auto could not open; more: another is tried.
void display_tell_not_opened(const display_backend *backend, bool more);

// The display core's events (display.cpp), for tools that drive a display
// themselves.
extern const display_events DISPLAY_EVENTS;

// For tests of the display core: the display its next poll opens, instead
// of the display= setting's (until the next reset).
void display_use(const display_backend *backend);
