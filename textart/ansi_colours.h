// ANSI's colour numbers 0-7 (black, red, green, yellow, blue, magenta,
// cyan, white) as the PC's text colours: the one table every reader of
// ANSI art takes. Header only: no board, no library underneath.
#pragma once

#include <stdint.h>

enum { ANSI_COLOURS = 8 };

static const uint8_t ANSI_PC_COLOUR[ANSI_COLOURS] = {0, 4, 2, 6, 1, 5, 3, 7};
