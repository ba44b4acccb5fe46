// Loading the DAC colour registers through the BIOS, and fading them: a
// picture drawn while the DAC is held black rises to its colours, and a
// picture leaving falls to black, one step a vertical retrace.
#include "graphics.h"

#include "pc/libc.h"
#include "pc/pc.h"
#include "pc/pc_names.h"

enum {
    DAC_COLOURS = 256,
    DAC_BYTES = DAC_COLOURS * 3,
};

// The colours a fade rises to or falls from, and whether loads go there
// (held) rather than into the DAC.
static uint8_t kept[DAC_BYTES];
static uint8_t step_colours[DAC_BYTES];
static bool held;

static void load_dac(const uint8_t *table, int first, int count) {
    far_ptr block = far_address_of(table);
    cpu_regs r = {};
    r.ax = VIDEO_DAC << 8 | DAC_SET_BLOCK;
    r.bx = (uint16_t)first;
    r.cx = (uint16_t)count;
    r.es = block.seg;
    r.dx = block.off;
    call_interrupt(INT_VIDEO, &r);
}

// The load starts at the beginning of a vertical retrace; while the palette
// is held the colours are only kept.
void set_palette_block(const uint8_t *table, int first, int count) {
    if (held) {
        memcpy(&kept[first * 3], table, (size_t)count * 3);
        return;
    }
    wait_for_retrace();
    load_dac(table, first, count);
}

void read_palette(uint8_t *table) {
    port_out(DAC_READ_INDEX, 0);
    for (int i = 0; i < DAC_BYTES; i++)
        table[i] = port_in(DAC_DATA);
}

void hold_palette(bool black) {
    read_palette(kept);
    held = true;
    if (!black) return;
    memset(step_colours, 0, sizeof step_colours);
    load_dac(step_colours, 0, DAC_COLOURS);
}

const uint8_t *release_palette() {
    held = false;
    return kept;
}

// Step s of FADE_STEPS: every component at s/FADE_STEPS of its kept value,
// loaded at the start of a retrace; stop is asked after each step.
static bool fade(int first_step, int last_step, int direction, stop_test stop) {
    for (int s = first_step;; s += direction) {
        for (int i = 0; i < DAC_BYTES; i++)
            step_colours[i] = (uint8_t)(kept[i] * s / FADE_STEPS);
        wait_for_retrace();
        load_dac(step_colours, 0, DAC_COLOURS);
        if (s == last_step) return true;
        if (stop()) return false;
    }
}

bool fade_in(stop_test stop) {
    release_palette();
    return fade(1, FADE_STEPS, +1, stop);
}

bool fade_out(stop_test stop) {
    read_palette(kept);
    return fade(FADE_STEPS - 1, 0, -1, stop);
}
