// Reading the board's indexed PNG snapshots back: indices and palette.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct png_picture {
    int width = 0, height = 0;
    std::vector<uint8_t> indices;
    std::vector<uint8_t> palette;  // 256 RGB triples
};

// An indexed PNG as the board's snapshots write them; false for another kind.
bool read_indexed_png(const std::string &path, png_picture *out);
