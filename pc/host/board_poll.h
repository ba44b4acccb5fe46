// The program's polls, answered by the board (board.cpp) through the
// callbacks it sets, and the stop any unit may call. The board runs only
// inside the program's calls: the display's input, the key script's frames,
// snapshots and the passing of board time reach the program only where it
// polls, and every poll comes to board.polls. The units that decode the
// program's reads name the kind; what each may cause is drawn in
// pc/README.md. Board code only.
#pragma once

#include <stdint.h>

// Stops the run: "board: <message>" on stderr and the exit code
// (board_state.cpp, beside the record, so that every unit may call it).
[[noreturn]] void board_stop(int exit_code, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
enum { EXIT_BOARD_ERROR = 2, EXIT_NO_MORE_KEYS = 124 };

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
// The board's answers to the polls, which it sets at every reset (board.cpp):
// the units that decode the program's reads call up through them, so that
// every call between the board's files runs one way, from the board down.
struct board_polls {
    // Polls; returns the board's time in ns for a look at the clock, else 0
    // (the clock is not read: a test's stepping clock moves only when read).
    uint64_t (*poll)(board_poll_kind kind);
    // The program spins on the clock, seeing what it saw last: time moves on
    // to until_ns. The board's own clock jumps there; with a display the host
    // sleeps until then, taking input events; a test's clock stays. Then
    // polls as a look at the tick count does and returns the time.
    uint64_t (*spin)(uint64_t until_ns);
    // Whether keys come from a user at a display (no key script).
    bool (*user_keys)();
};
