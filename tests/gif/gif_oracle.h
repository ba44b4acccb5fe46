// giflib as the oracle: what a correct decoder leaves on the screen and in
// the DAC for a GIF, worked out from giflib's own decoding.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "gif_writer.h"

struct expected_screen {
    bool decoded = false;  // false: giflib refuses the file
    std::string error;
    int width = 0, height = 0;
    bytes pixels;              // width x height colour indices
    std::vector<uint8_t> dac;  // 768 6-bit components
};

// The screen of the given size after decoding data centred (or at x, y) with
// autoscale, starting from a cleared screen and the DAC as given.
expected_screen giflib_screen(const bytes &data, int screen_w, int screen_h, int x, int y,
                              bool autoscale, const std::vector<uint8_t> &dac_before);

// A GIF colour component as the DAC gets it for a table of 2^bits entries
// read with colour resolution r.
uint8_t dac_component(uint8_t c, int bits, int resolution);
