// The board's displays: an SDL2 window, the terminal, the web page, or none
// (headless).
// The board (board.cpp) calls them where a program waits or polls,
// as a PC's screen and keyboard would be seen then: key checks and reads,
// the input status register and the BIOS tick count. A display opens at its
// first poll (one always there, the page, at the reset).
#pragma once

#include <stdint.h>

// Closes any open display and takes the display= setting; without one a
// program starting gets the best display present, a test resetting none.
void display_reset(bool program_start);

// The program polls: present the screen (at most 60 times a second), take
// input events, deliver the key releases that are due.
void display_poll();

// The program is at long work: as display_poll, presenting less often.
void display_poll_work();

// The program waits for a key with none queued: wait up to a frame for input.
void display_wait();

// The program waits for the clock ns ahead: the host sleeps that long,
// taking input events and presenting meanwhile.
void display_rest(uint64_t ns);

// The program checks for a key and found none (empty_checks in a row): a
// program spinning on key checks lets the host rest a little.
void display_idle(uint32_t empty_checks);

// How the program looks at the clock: it reads the retrace bit
// (LOOK_STATUS, before the read polls), that read shows it a retrace start
// (LOOK_RETRACE_START), or it reads the tick count (LOOK_TICKS, before the
// read polls). A key's break waits until the program has been around its
// loop once since the make, or has left it (it waits on the BIOS for a key).
enum display_look { LOOK_STATUS, LOOK_RETRACE_START, LOOK_TICKS };
void display_clock_look(display_look look);

// Presents the screen now when it changed: where a display that writes no
// snapshot files (the page) shows the moment a snapshot would be taken.
void display_show();

// Whether a display with a real keyboard is open.
bool display_interactive();

// Whether the user closed the window.
bool display_closed_by_user();

// Whether the board's time follows real time (an open display), rather than
// the board's own clock paced by the display's rests.
bool display_real_time();
