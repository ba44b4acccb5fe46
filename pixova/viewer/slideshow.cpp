// The slideshow: the pictures of the table in the order the tail's cycle
// selects, until one pass ends or the stop key is pressed.
#include "container.h"
#include "pixova.h"
#include "viewer.h"

#define MSG_BAD_CYCLE "Invalid cycle value!"

// Start, step and wrap of each cycle order (indices count from the end of
// the file: the first picture of a list has the highest index).
static const struct {
    bool start_at_last;
    int16_t step;
    bool wraps;
} cycle_orders[] = {
    {true, -1, false},   // 0: once, first list picture to last
    {true, -1, true},    // 1: repeated, first to last
    {false, +1, true},   // 2: repeated, last to first
    {false, +1, false},  // 3: once, last to first
};
static_assert(sizeof cycle_orders / sizeof cycle_orders[0] == CYCLE_ORDERS, "one order per cycle");

void run_slideshow() {
    if (tail.cycle >= CYCLE_ORDERS) fatal_error(MSG_BAD_CYCLE);
    const auto &order = cycle_orders[tail.cycle];
    // A stop key no key code can equal would leave a repeating show without
    // an end: Escape ends it then, for this run. A show that ends by itself
    // keeps its stop key and goes through all its pictures.
    if (order.wraps && tail.stopkey > HIGHEST_KEY_CODE) tail.stopkey = ESCAPE_KEY;
    int16_t last = (int16_t)(tail.count - 1);
    int16_t index = order.start_at_last ? last : 0;
    for (;;) {
        uint16_t key = show_picture(index);
        index = (int16_t)(index + order.step);
        if (order.wraps && index < 0) index = last;
        if (order.wraps && index > last) index = 0;
        if (key != NO_KEY && key == tail.stopkey) return;
        if (index < 0 || index > last) return;
    }
}
