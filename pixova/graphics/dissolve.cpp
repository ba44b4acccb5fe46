// The dissolve: a 320x200 picture is drawn into a block of memory beside
// the screen, then appears over the picture before it pixel by pixel in the
// order of a 16-bit shift register, which visits every offset once.
#include "adapter.h"
#include "graphics.h"
#include "pc/libc.h"
#include "pc/pc.h"
#include "pc/pc_names.h"

enum {
    OFFSCREEN_PARAGRAPHS = (OFFSCREEN_BYTES + 15) / 16,
    SHIFT_PERIOD = 65535,  // the register's states 1 to FFFFh, then offset 0
    SHIFT_TAPS = 0xB400,   // x^16 + x^14 + x^13 + x^11 + 1: every state once
    OFFSETS_PER_STEP = (SHIFT_PERIOD + 1) / DISSOLVE_STEPS,
    DAC_COLOURS = 256,
    ROW_BYTES = 320,
};

bool begin_offscreen() {
    if (get_current_mode() != 0 || offscreen_segment) return false;
    uint16_t seg = dos_alloc(OFFSCREEN_PARAGRAPHS);
    if (!seg) return false;
    far_fill(seg, 0, 0, OFFSCREEN_BYTES);  // as a mode set leaves the screen
    offscreen_segment = seg;
    return true;
}

// Squared distance of two DAC colours (3 bytes each).
static uint16_t distance(const uint8_t *a, const uint8_t *b) {
    uint16_t sum = 0;
    for (int c = 0; c < 3; c++) {
        int d = a[c] - b[c];
        sum = (uint16_t)(sum + d * d);
    }
    return sum;
}

// Each colour of the DAC as it is becomes the nearest of the new colours;
// the screen is rewritten with those, then the new colours are loaded at a
// retrace.
static void match_screen_to(const uint8_t *colours) {
    static uint8_t shown[DAC_COLOURS * 3];
    static uint8_t nearest[DAC_COLOURS];
    read_palette(shown);
    for (int i = 0; i < DAC_COLOURS; i++) {
        uint16_t best = 0xFFFF;
        for (int j = 0; j < DAC_COLOURS && best; j++) {
            uint16_t d = distance(&shown[i * 3], &colours[j * 3]);
            if (d < best) best = d, nearest[i] = (uint8_t)j;
        }
    }
    uint8_t row[ROW_BYTES];
    for (uint16_t at = 0; at < OFFSCREEN_BYTES; at += ROW_BYTES) {
        far_read(row, VIDEO_SEGMENT, at, ROW_BYTES);
        for (int x = 0; x < ROW_BYTES; x++)
            row[x] = nearest[row[x]];
        far_write(VIDEO_SEGMENT, at, row, ROW_BYTES);
    }
    set_palette_block(colours, 0, DAC_COLOURS);
}

static uint16_t next_state(uint16_t state) {
    return (uint16_t)(state >> 1 ^ (state & 1 ? SHIFT_TAPS : 0));
}

// Offset 0 goes first, then the register's states in turn; a stop leaves the
// rest of the picture unshown.
bool dissolve_offscreen(stop_test stop) {
    uint16_t seg = offscreen_segment;
    offscreen_segment = 0;
    match_screen_to(release_palette());
    uint16_t state = 1;
    bool finished = true;
    far_write_byte(VIDEO_SEGMENT, 0, far_read_byte(seg, 0));
    for (int step = 0; step < DISSOLVE_STEPS && finished; step++) {
        for (int i = step == 0 ? 1 : 0; i < OFFSETS_PER_STEP; i++, state = next_state(state))
            if (state < OFFSCREEN_BYTES)
                far_write_byte(VIDEO_SEGMENT, state, far_read_byte(seg, state));
        wait_for_retrace();
        finished = step == DISSOLVE_STEPS - 1 || !stop();
    }
    dos_free(seg);
    return finished;
}
