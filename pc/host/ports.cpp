// The I/O port bus: each unit answers the ports it decodes; a port nobody
// decodes reads FFh and ignores writes, as an open bus does.
#include "pc/host/adapters/chipset.h"
#include "pc/host/interrupts.h"
#include "pc/host/keyboard.h"
#include "pc/host/vga.h"

enum { OPEN_BUS = 0xFF };

struct port_unit {
    bool (*in)(uint16_t port, uint8_t *value);
    bool (*out)(uint16_t port, uint8_t value);
};

static const port_unit PORT_UNITS[] = {
    {chipset_port_in, chipset_port_out},
    {vga_port_in, vga_port_out},
    {keyboard_port_in, keyboard_port_out},
    {interrupts_port_in, interrupts_port_out},
};

uint8_t port_in(uint16_t port) {
    uint8_t value;
    for (const port_unit &unit : PORT_UNITS)
        if (unit.in(port, &value)) return value;
    return OPEN_BUS;
}

void port_out(uint16_t port, uint8_t value) {
    for (const port_unit &unit : PORT_UNITS)
        if (unit.out(port, value)) return;
}

// A 16-bit access is the low byte at port and the high byte at port + 1.
uint16_t port_in_word(uint16_t port) {
    uint8_t low = port_in(port);
    return (uint16_t)(low | port_in((uint16_t)(port + 1)) << 8);
}

void port_out_word(uint16_t port, uint16_t value) {
    port_out(port, (uint8_t)value);
    port_out((uint16_t)(port + 1), (uint8_t)(value >> 8));
}
