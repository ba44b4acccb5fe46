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

// A 1x1 picture whose image data goes on long after its one pixel: each code
// from the first free one up to 4095 repeats the previous string followed by
// its first pixel, then code 4095 comes again extra_codes times. From 5.7 KB
// it decodes to about 8 million pixels (each further code adds 4094).
gif_spec overlong_pixel_picture(int extra_codes);

// A picture of noise whose image data starts with clears clear codes.
gif_spec clear_flood_picture(int clears, int bits);

// A logical screen of width x height holding images of the same size, each
// of one colour in the longest strings the table holds: the table filled as
// in overlong_pixel_picture, then code 4095 until the image is complete. Three
// images of 65535 x 65535 take 4.7 MB and 12.9 billion pixels.
gif_spec longest_string_picture(int width, int height, int images);

// Images of 1 x 65535 pixels on a logical screen as large, each a root and
// then the next free code each time: strings of 2, 3, ... pixels, 362 codes
// (471 bytes) to fill the image. Centred, half the rows lie above the screen.
gif_spec growing_string_picture(int images);

// A picture of 4 colours where only the columns [left, right) of the rows
// [top, bottom) hold noise of colours 0 to 2; the rest is colour 3, in long
// strings.
gif_spec noise_window_picture(int width, int height, int left, int top, int right, int bottom);

// Test names print as the case's name.
inline void PrintTo(const oracle_case &c, std::ostream *out) { *out << c.name; }

std::vector<oracle_case> own_fixtures();

// The GIFs in a folder, sorted by name; those named large_* go to 640x480.
std::vector<oracle_case> folder_fixtures(const std::string &folder, const std::string &prefix);
