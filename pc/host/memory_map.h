// The memory map (memory_map.cpp): the 1 MiB address space the far memory
// calls of pc.h reach, and the BIOS data area as the BIOS code of the other
// units reads and writes it. Board code only.
#pragma once

#include <stdint.h>

void memory_reset();
// Whether the chipset's bank registers also move the text window (the
// chipset unit says so at its reset).
void memory_bank_text(bool banked);
uint8_t *memory_linear(uint32_t address);  // RAM bytes, for BIOS code
uint8_t bda_read_byte(uint16_t offset);
uint16_t bda_read_word(uint16_t offset);
void bda_write_byte(uint16_t offset, uint8_t value);
void bda_write_word(uint16_t offset, uint16_t value);
