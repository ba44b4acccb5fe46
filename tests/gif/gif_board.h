// Running the decoder on the simulated board: a fresh board in a graphics
// mode, a GIF written to a file, and what the screen and the DAC then hold.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "gif.h"
#include "gif_writer.h"

struct board_screen {
    int width = 0, height = 0;
    bytes pixels;              // width x height colour indices
    std::vector<uint8_t> dac;  // 768 6-bit components
};

// A fresh board with a VESA adapter, in the given mode.
void start_board(int16_t mode);

board_screen read_screen();

// A file in the tests' scratch folder.
std::string scratch_path(const std::string &name);

// Writes data to a scratch file and decodes it.
int16_t decode_bytes(const bytes &data, int16_t x = -1, int16_t y = -1, int16_t autoscale = 0);

// Writes data to a scratch file and checks it (gif_check).
int16_t check_bytes(const bytes &data, gif_report *report);

// Colour indices of one screen row, from x for count pixels.
bytes screen_row(const board_screen &screen, int y, int x = 0, int count = -1);
