// The CPU's interrupt flag, interrupt 9's vector and the interrupt
// controller (interrupts.cpp). Board code only.
#pragma once

#include <stdint.h>

void interrupts_reset();
bool interrupts_port_in(uint16_t port, uint8_t *value);
bool interrupts_port_out(uint16_t port, uint8_t value);
// Raises IRQ 1: runs a program's handler now, or once interrupts are on.
void interrupts_raise_keyboard();
bool interrupts_keyboard_handler_installed();
