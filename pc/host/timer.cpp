// The board's clock: nanoseconds of board time, and the BIOS tick count
// derived from it. Headless the board keeps its own time, which moves only
// where the program waits (so a run costs no waiting); with a display it
// follows the monotonic clock; tests may set it. The PIT runs at 1193182 Hz
// and the BIOS counts one tick per 65536 of its cycles, about 18.2065 ticks
// per second.
#include "pc/host/timer.h"

#include <time.h>

#include "pc/host/board_state.h"

enum : uint64_t {
    PIT_HZ = 1193182,
    PIT_CYCLES_PER_TICK = 65536,
    NS_PER_SECOND = 1000000000,
    TICKS_PER_DAY = 0x1800B0,  // the BIOS count wraps at midnight
};

// A program may read a clock again and see the same; reading it the same
// more often than this in a row is a wait loop spinning.
enum { REPEATS_BEFORE_SPIN = 1 };

static uint64_t monotonic_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * NS_PER_SECOND + (uint64_t)now.tv_nsec;
}

void timer_reset() {
    timer_unit *t = &board.timer;
    t->clock = CLOCK_BOARD;
    t->board_ns = 0;
    t->manual_step_ns = 0;
}

uint64_t timer_now_ns() {
    timer_unit *t = &board.timer;
    if (t->clock == CLOCK_REAL) return monotonic_ns() - t->start_ns;
    uint64_t now = t->board_ns;
    if (t->clock == CLOCK_MANUAL) t->board_ns += t->manual_step_ns;
    return now;
}

uint64_t timer_peek_ns() {
    const timer_unit *t = &board.timer;
    return t->clock == CLOCK_REAL ? monotonic_ns() - t->start_ns : t->board_ns;
}

void timer_follow_real_time() {
    timer_unit *t = &board.timer;
    if (t->clock != CLOCK_BOARD) return;
    t->start_ns = monotonic_ns() - t->board_ns;
    t->clock = CLOCK_REAL;
}

void timer_advance_to(uint64_t ns) {
    timer_unit *t = &board.timer;
    if (t->clock == CLOCK_BOARD && ns > t->board_ns) t->board_ns = ns;
}

// ns * PIT_HZ / (NS_PER_SECOND * PIT_CYCLES_PER_TICK) in 64 bits: the
// whole seconds' cycles give whole ticks and a rest below one tick, which
// joins the rest of a second (both products stay below 2^51).
uint32_t timer_ticks_at(uint64_t ns) {
    uint64_t cycles = ns / NS_PER_SECOND * PIT_HZ;
    uint64_t below_one_tick = cycles % PIT_CYCLES_PER_TICK * NS_PER_SECOND;
    uint64_t rest = below_one_tick + ns % NS_PER_SECOND * PIT_HZ;
    uint64_t ticks = cycles / PIT_CYCLES_PER_TICK + rest / (NS_PER_SECOND * PIT_CYCLES_PER_TICK);
    return (uint32_t)(ticks % TICKS_PER_DAY);
}

bool timer_spinning(clock_watch *watch, uint32_t value, bool broken) {
    bool again = value == watch->seen && !broken;
    watch->repeats = again ? watch->repeats + 1 : 0;
    return watch->repeats > REPEATS_BEFORE_SPIN;
}
