// Linux's displays and how the display= setting picks one: the window on a
// desktop, the terminal where the keyboard and the screen are one.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "pc/host/board_state.h"
#include "pc/host/display/display_backend.h"
#include "pc/host/message_text.h"

// The desktop a window would open on, or none.
static const char *desktop_name() {
    const char *x11 = getenv("DISPLAY"), *wayland = getenv("WAYLAND_DISPLAY");
    return x11 != nullptr ? x11 : wayland;
}

// display=auto: a window when a desktop is named, else the terminal when
// the keyboard and the screen are one (standard input and output), else
// none; a test's reset (not a program's start) stays headless.
display_choice display_choose(int setting, bool program_start) {
    display_choice choice = {};
    const display_backend **next = choice.candidates;
    if (setting == DISPLAY_AUTO && program_start) {
        if (desktop_name() != nullptr) *next++ = &SDL_DISPLAY;
        if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) *next++ = &TERM_DISPLAY;
    } else if (setting == DISPLAY_SDL) {
        *next++ = &SDL_DISPLAY;
    } else if (setting == DISPLAY_TERM) {
        *next++ = &TERM_DISPLAY;
    }
    choice.count = (int)(next - choice.candidates);
    return choice;
}

// A desktop that gives no window (a stale DISPLAY) is named with what runs
// instead, so that nobody waits on a window that never shows. The name
// comes from the environment: escaped (message_text.h).
void display_tell_not_opened(const display_backend *backend, bool more) {
    if (backend != &SDL_DISPLAY) return;
    fputs("board: no window opens on the desktop '", stderr);
    put_message_text(desktop_name(), stderr);
    fprintf(stderr, "'; %s\n", more ? "using the terminal" : "running headless");
}
