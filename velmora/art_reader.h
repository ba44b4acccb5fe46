// The reading loop both loaders share: the file read in blocks with the
// progress sign, each byte handed to the loader, whose text-art core places
// the characters into the virtual screen.
#pragma once

#include <stdint.h>

#include "textart/text_core.h"

// One byte of a file to a loader; false ends loading (0x1A).
typedef bool (*art_byte_step)(uint8_t b);

// Signed 16-bit arithmetic as the loaders' variables do it.
static inline int16_t wrap16(int32_t value) { return (int16_t)(uint16_t)value; }

// A core in the given viewer mode over the virtual screen: 80 columns,
// the cells of lines 1..1000 kept.
void start_art_core(text_core *t, text_mode mode);
// Reads the file block by block, advancing the progress sign at every 500th
// byte of a block, and hands each byte to take_byte until it returns false or
// a block comes back short; then sets the virtual screen's line count (the
// screen itself is cleared by the caller) from the core's.
void read_into_screen(const char *name, uint16_t block_size, art_byte_step take_byte,
                      const text_core *t);
