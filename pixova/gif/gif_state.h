// The decoder's module state, shared by the stream and LZW side
// (gif_decode.cpp) and the screen side: placement, colour tables, background
// and interlace (gif_screen.cpp). One decoder, one decode at a time.
#pragma once

#include "pc/libc.h"

enum {
    STREAM_BUFFER_SIZE = 10240,
    LZW_TABLE_SIZE = 4096,    // codes 0..4095: the 12-bit maximum
    LZW_MAX_WIDTH = 12,
    DECODE_STACK_SIZE = 4096,
    ROW_BUFFER_SIZE = 2048,
    PALETTE_SIZE = 768,       // 256 red, green, blue triples
    LZW_ROOT = -1,            // prefix of a one-pixel string
    LZW_UNDEFINED = -2,       // prefix of an entry not yet defined
    INTERLACE_PASSES = 4,
};

struct gif_decoder {
    // Input: the file and its 10240-byte buffer, taken byte by byte.
    FILE *file;
    uint8_t *stream_buffer;
    uint16_t stream_pos, stream_fill;
    uint16_t block_left;  // bytes left in the current data sub-block

    // Code reader: bits taken from the low end of the accumulator, a machine
    // word.
    size_t bit_buffer;
    uint16_t bit_count;

    // Screen and placement.
    int16_t screen_width, screen_height;
    int16_t scale, origin_x, origin_y;
    uint16_t logical_width, logical_height;
    uint8_t colour_resolution;

    // Current image. Screen positions and rows are 32-bit: a descriptor at
    // 65535 scaled would not fit 16 bits.
    int32_t image_left, image_top;
    uint16_t image_width, image_height;
    bool interlaced;
    uint16_t pixels_missing;  // 0 once the image takes no more pixels
    uint16_t rows_left;       // image rows not yet completed
    int32_t row_fill;     // screen pixels of the current row assembled so far
    int32_t row_skip;     // leading screen pixels of a row kept out of the buffer
    bool row_direct;      // scale 1 and the row fits: pixels are block-copied
    int32_t image_row;
    int16_t pass;

    // LZW state and the string table (allocated per decode).
    uint8_t min_code_size;
    uint16_t clear_code, end_code;
    uint16_t code_width, next_free, width_limit;
    int16_t previous_code;
    int16_t *prefix;
    uint8_t *suffix;
    uint8_t *first;

    uint8_t decode_stack[DECODE_STACK_SIZE];
    uint8_t row_buffer[ROW_BUFFER_SIZE];
    uint8_t palette[PALETTE_SIZE];

    // The first-image flag, kept inverted so that the record starts zeroed
    // (and stays out of the program file): set after the first image of the
    // run decodes without error, never cleared. Only that first image can be
    // shown progressively.
    int16_t first_image_done;
};

extern gif_decoder gif;

// Next byte of the input stream, or -1 at its end (gif_decode.cpp).
int gif_stream_byte();

// Writes count pixels to screen row y from x on, cut to the screen.
void put_clipped_row(const uint8_t *pixels, int32_t count, int32_t x, int32_t y);

// The screen side (gif_screen.cpp).
void compute_placement(int16_t screen_w, int16_t screen_h, uint16_t logical_w,
                       uint16_t logical_h, int16_t x, int16_t y, int16_t autoscale);
// Reads and converts a table of 2^bits entries and loads it into the DAC;
// returns the number of entries, or 0 when the stream ends inside it.
int16_t load_colour_table(uint16_t bits, uint8_t resolution);
void fill_background(uint16_t logical_w, uint16_t logical_h, uint8_t index);
void place_image(uint16_t left, uint16_t top);
int32_t row_repeat_count();
void advance_image_row();
