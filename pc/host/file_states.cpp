// The ticks of file system clocks (file_states.h).
#include "pc/host/file_states.h"

#include <stdint.h>

enum {
    FINE_TICK_NS = 20000000,  // two ticks of a 100 Hz clock
    COARSE_TICK_S = 3,        // file systems that stamp whole (or even) seconds
};

bool change_settled(struct timespec changed, struct timespec now) {
    if (changed.tv_nsec == 0) return now.tv_sec >= changed.tv_sec + COARSE_TICK_S;
    int64_t since =
        (int64_t)(now.tv_sec - changed.tv_sec) * 1000000000 + (now.tv_nsec - changed.tv_nsec);
    return since >= FINE_TICK_NS;
}
