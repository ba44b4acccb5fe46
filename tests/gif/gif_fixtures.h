// The fixtures the decoder is checked on: pictures of the project's own
// encoder with the cases that matter (every code size, interlaced heights,
// local tables, several images, placement, deferred clear codes, long strings)
// and the GIFs ImageMagick makes at build time.
#pragma once

#include <stdint.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "gif_writer.h"

enum { MODE_320x200 = 0, MODE_640x480 = 2, MODE_800x600 = 3 };

struct oracle_case {
    std::string name;
    std::function<bytes()> make;
    int16_t mode = MODE_320x200;
    int16_t x = -1, y = -1, autoscale = 0;
    // giflib refuses a stream without a trailer; it is shown the same
    // stream with one.
    bool missing_trailer = false;
};

// A one-image picture of noise in 2^bits colours.
gif_spec noise_picture(int width, int height, int bits, uint32_t seed);

// Test names print as the case's name.
inline void PrintTo(const oracle_case &c, std::ostream *out) { *out << c.name; }

std::vector<oracle_case> own_fixtures();

// The GIFs in a folder, sorted by name; those named large_* go to 640x480.
std::vector<oracle_case> folder_fixtures(const std::string &folder, const std::string &prefix);
