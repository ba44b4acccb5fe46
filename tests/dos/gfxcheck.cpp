// Leaves mode 13h with a known picture and palette for the screen dump test:
// pixel (x, y) = (x XOR y) AND 255, colour i = (i, 2i, 3i) AND 63.
#include "pc/pc.h"
#include "pc/pc_names.h"

enum : uint16_t {
    MODE_320X200 = 0x13,
    WIDTH = 320,
    HEIGHT = 200,
    COLOURS = 256,
    DAC_MAX = 63,
};

int main() {
    cpu_regs r = {};
    r.ax = MODE_320X200;
    call_interrupt(INT_VIDEO, &r);
    uint8_t row[WIDTH];
    for (uint16_t y = 0; y < HEIGHT; ++y) {
        for (uint16_t x = 0; x < WIDTH; ++x)
            row[x] = (uint8_t)(x ^ y);
        far_write(VIDEO_SEGMENT, y * WIDTH, row, WIDTH);
    }
    port_out(DAC_WRITE_INDEX, 0);
    for (int i = 0; i < COLOURS; ++i) {
        port_out(DAC_DATA, i & DAC_MAX);
        port_out(DAC_DATA, (2 * i) & DAC_MAX);
        port_out(DAC_DATA, (3 * i) & DAC_MAX);
    }
    return 0;
}
