// The board's clock and the BIOS tick count (timer.cpp). Board code only.
#pragma once

#include <stdint.h>

#include "pc/host/board_state.h"

// Display timing: 70 frames a second (the 400-line modes); the vertical
// retrace is held for the last tenth of each frame.
enum : uint64_t { FRAME_NS = 1000000000 / 70, RETRACE_NS = FRAME_NS / 10 };

void timer_reset();
uint64_t timer_now_ns();
// The time as timer_now_ns tells it, without moving a stepped test clock:
// for what the display shows, which is no read by the program.
uint64_t timer_peek_ns();
uint32_t timer_ticks_at(uint64_t ns);
// Real time from now on, going on from the board's own clock.
void timer_follow_real_time();
// Moves the board's own clock on to ns (never back); other clocks move by themselves.
void timer_advance_to(uint64_t ns);
// The spin rule: a program that reads one clock value again and again is
// waiting for it to change. Counts the reads in a row that see the value
// the watch saw last (a look at another clock in between, broken, starts
// the row over) and tells whether they are more than the rule allows: then
// the program spins, and board.polls.spin moves time on. The caller records
// the value the program is shown in watch->seen.
bool timer_spinning(clock_watch *watch, uint32_t value, bool broken);
