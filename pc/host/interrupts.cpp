// The CPU's interrupt flag, interrupt 9's vector and the interrupt
// controller (8259A) as far as the keyboard's IRQ 1 needs them: a program's
// handler runs as the CPU enters an interrupt, with interrupts off until it
// returns; an IRQ raised while they are off waits for them to come on.
#include "pc/host/interrupts.h"

#include "pc/host/board_state.h"
#include "pc/pc_names.h"

static void run_keyboard_handler() {
    interrupt_unit *u = &board.interrupts;
    u->keyboard_pending = false;
    u->enabled = false;
    u->keyboard_handler();
    u->enabled = true;
}

void interrupts_raise_keyboard() {
    interrupt_unit *u = &board.interrupts;
    if (u->keyboard_handler == nullptr) return;
    u->keyboard_pending = true;
    if (u->enabled) run_keyboard_handler();
}

bool interrupts_keyboard_handler_installed() {
    return board.interrupts.keyboard_handler != nullptr;
}

void install_keyboard_handler(void (*handler)()) { board.interrupts.keyboard_handler = handler; }

void remove_keyboard_handler() {
    board.interrupts.keyboard_handler = nullptr;
    board.interrupts.keyboard_pending = false;
}

void disable_interrupts() { board.interrupts.enabled = false; }

void enable_interrupts() {
    interrupt_unit *u = &board.interrupts;
    u->enabled = true;
    if (u->keyboard_pending && u->keyboard_handler != nullptr) run_keyboard_handler();
}

bool interrupts_port_in(uint16_t port, uint8_t *value) {
    switch (port) {
    case PIC_COMMAND: *value = 0; return true;
    case PIC_MASK: *value = board.interrupts.mask; return true;
    default: return false;
    }
}

bool interrupts_port_out(uint16_t port, uint8_t value) {
    switch (port) {
    case PIC_COMMAND:
        if (value == PIC_END_OF_INTERRUPT) board.interrupts.end_of_interrupts++;
        return true;
    case PIC_MASK: board.interrupts.mask = value; return true;
    default: return false;
    }
}

void interrupts_reset() { board.interrupts.enabled = true; }
