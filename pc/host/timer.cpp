// The board's clock: nanoseconds since board start, from the monotonic
// clock (or set by tests), and the BIOS tick count derived from it. The PIT
// runs at 1193182 Hz and the BIOS counts one tick per 65536 of its cycles,
// about 18.2065 ticks per second.
#include <time.h>

#include "pc/host/board_state.h"

enum : uint64_t {
    PIT_HZ = 1193182,
    PIT_CYCLES_PER_TICK = 65536,
    NS_PER_SECOND = 1000000000,
    TICKS_PER_DAY = 0x1800B0,  // the BIOS count wraps at midnight
};

static uint64_t monotonic_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * NS_PER_SECOND + (uint64_t)now.tv_nsec;
}

void timer_reset() {
    board.timer.start_ns = monotonic_ns();
    board.timer.manual = false;
    board.timer.manual_step_ns = 0;
}

uint64_t timer_now_ns() {
    if (board.timer.manual) {
        uint64_t now = board.timer.manual_ns;
        board.timer.manual_ns += board.timer.manual_step_ns;
        return now;
    }
    return monotonic_ns() - board.timer.start_ns;
}

uint32_t timer_ticks_at(uint64_t ns) {
    unsigned __int128 cycles = (unsigned __int128)ns * PIT_HZ;
    uint64_t ticks = (uint64_t)(cycles / ((unsigned __int128)NS_PER_SECOND * PIT_CYCLES_PER_TICK));
    return (uint32_t)(ticks % TICKS_PER_DAY);
}
