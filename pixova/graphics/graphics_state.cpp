// The graphics layer's records: what detection found, the mode in force and
// the VESA window granularity. Detection, mode setting, the window routines
// and row output all read them; none of those files owns them.
#include "adapter.h"

adapter_record adapter;
screen_state screen;
uint16_t vesa_granularity_kib = 0;
uint16_t offscreen_segment = 0;

void reset_graphics_state() {
    adapter = adapter_record{};
    screen = screen_state{};
    vesa_granularity_kib = 0;
    offscreen_segment = 0;
}
