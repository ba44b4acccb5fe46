// Loading the DAC colour registers through the BIOS.
#include "graphics.h"

#include "pc/pc.h"
#include "pc/pc_names.h"

enum {
    SET_DAC_BLOCK = 0x1012,
};

// The load starts at the beginning of a vertical retrace.
void set_palette_block(const uint8_t *table, int first, int count) {
    wait_for_retrace();
    far_ptr block = far_address_of(table);
    cpu_regs r = {};
    r.ax = SET_DAC_BLOCK;
    r.bx = (uint16_t)first;
    r.cx = (uint16_t)count;
    r.es = block.seg;
    r.dx = block.off;
    call_interrupt(INT_VIDEO, &r);
}
