// Loading the DAC colour registers through the BIOS.
#include "graphics.h"

#include "pc/pc.h"

enum {
    INPUT_STATUS_1 = 0x3DA,
    VERTICAL_RETRACE = 0x08,
    SET_DAC_BLOCK = 0x1012,
};

// The load starts at the beginning of a vertical retrace: first let any
// retrace in progress end, then wait for the next one to begin.
void set_palette_block(const uint8_t *table, int first, int count) {
    while (port_in(INPUT_STATUS_1) & VERTICAL_RETRACE) {
    }
    while (!(port_in(INPUT_STATUS_1) & VERTICAL_RETRACE)) {
    }
    far_ptr block = far_address_of(table);
    cpu_regs r = {};
    r.ax = SET_DAC_BLOCK;
    r.bx = (uint16_t)first;
    r.cx = (uint16_t)count;
    r.es = block.seg;
    r.dx = block.off;
    call_interrupt(INT_VIDEO, &r);
}
