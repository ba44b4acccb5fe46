// The project's own small GIF encoder for test fixtures: any code size, local
// tables, several images, interlace, deferred clear codes, hand-written code
// sequences and deliberately broken streams.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;

// What the LZW encoder does when the table is full.
enum class table_full { clear, defer };

struct gif_image_spec {
    uint16_t left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    int local_bits = 0;  // 1..8: a local table of 2^bits colours; 0: none
    bytes local_table;   // its red, green, blue bytes
    int min_code_size = 8;
    bytes pixels;  // width x height indices, top row first
    table_full when_full = table_full::clear;
    // Hand-written codes (used instead of encoding pixels), packed at the
    // widths a decoder reads them with; the clear code is not added.
    std::vector<int> codes;
    // Encode only the first so many pixels (in stream order) and leave out
    // the end code, as a picture cut off in the middle; -1 for all.
    int stop_after = -1;
    int sub_block_size = 255;
};

struct gif_spec {
    const char *version = "89a";
    uint16_t width = 0, height = 0;
    int colour_resolution = 7;
    int global_bits = 0;  // 0: no global table
    bytes global_table;
    uint8_t background = 0;
    std::vector<gif_image_spec> images;
    bool extensions = false;  // graphic control, comment, application blocks
    bool trailer = true;
};

// A colour table of 2^bits entries: a fixed, varied pattern per seed.
bytes make_colour_table(int bits, int seed);

// Deterministic pseudo-random indices below colours.
bytes noise_pixels(int count, int colours, uint32_t seed);

// LZW codes for pixels (a clear code first, the end code last).
std::vector<int> lzw_codes(const bytes &pixels, int min_code_size, table_full when_full);

// Codes packed least significant bit first, each at the width the decoder
// reads it with.
bytes pack_codes(const std::vector<int> &codes, int min_code_size);

// The whole file.
bytes encode_gif(const gif_spec &spec);

// Pixels in the order an interlaced image stores its rows.
bytes interlace_rows(const bytes &pixels, int width, int height);

bool write_file(const std::string &path, const bytes &data);
bytes read_file(const std::string &path);
