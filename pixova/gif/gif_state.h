// The decoder's module state and its inner operations. Data flows one way:
// the stream and LZW side (gif_decode.cpp) feeds the screen side, which
// places the picture and loads its colours (gif_screen.cpp) and builds and
// writes its rows (gif_rows.cpp); nothing on the screen side calls back.
// Names shared between these files begin with gifd_ (GIFD_ for constants):
// they are the decoder's own, not for its callers (gif.h). One decoder, one
// decode at a time.
#pragma once

#include "pc/libc.h"

// The decoder's machine word: the code reader's accumulator and a table
// entry's block. 64 bits outside the DOS build, also where addresses are 32
// bits but the machine computes in 64 (WebAssembly); the DOS build's is its
// address size.
#ifdef PC_DOS
typedef size_t gifd_word;
#else
typedef uint64_t gifd_word;
#endif

enum {
    GIFD_STREAM_BUFFER_SIZE = 10240,
    GIFD_LZW_TABLE_SIZE = 4096,  // codes 0..4095: the 12-bit maximum
    GIFD_LZW_MAX_WIDTH = 12,
    GIFD_DECODE_STACK_SIZE = 4096,
    GIFD_ROW_BUFFER_SIZE = 2048,
    GIFD_PALETTE_SIZE = 768,      // 256 red, green, blue triples
    GIFD_LZW_ROOT = -1,           // prefix of a one-pixel string
    GIFD_LZW_NO_PREVIOUS = 4096,  // the entry a table's first code extends
    GIFD_INTERLACE_PASSES = 4,
    // Pixels a table entry holds of its string's end: a machine word's
    // worth, so that a walk moves a word at a time; one where the heap is
    // small (the DOS build's table must stay within 24 KiB).
    GIFD_BLOCK = PC_SMALL_HEAP ? 1 : sizeof(gifd_word),
    // Room for the bytes a block's walk writes past a string's end or
    // before its start: a machine word, which keeps the buffers aligned.
    GIFD_WALK_SLACK = sizeof(gifd_word),
};

// The string table: entry c is the string of entry prefix[c] (or nothing
// for a root) followed by the pixels in block[c], which hold the string's
// last (length[c] - 1) % GIFD_BLOCK + 1 pixels; every prefix's length is a
// multiple of GIFD_BLOCK, so all its blocks are full. first[c] is the
// string's first pixel and length[c] its length, 0 while c is not defined
// (the clear and end codes never are). One allocation per decode, with one
// entry past the codes (see gif_decode.cpp).
struct gifd_table {
    int16_t prefix[GIFD_LZW_TABLE_SIZE + 1];
    uint16_t length[GIFD_LZW_TABLE_SIZE + 1];
    uint8_t first[GIFD_LZW_TABLE_SIZE + 1];
    uint8_t block[GIFD_LZW_TABLE_SIZE + 1][GIFD_BLOCK];
};

struct gifd_state {
    // Input: the file and its 10240-byte buffer, taken byte by byte.
    FILE *file;
    uint8_t *stream_buffer;
    uint16_t stream_pos, stream_fill;
    int32_t stream_origin;  // bytes of the stream before the buffer's first
    uint16_t block_left;    // bytes left in the current data sub-block

    // Code reader: bits taken from the low end of the accumulator.
    gifd_word bit_buffer;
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
    // The pixels the current row still misses are a run that no screen row
    // shows, counted off as they come, then the rest. The run of a row off
    // the screen takes in the rows_hidden rows after it that are off the
    // screen too. An image that takes no more pixels hides all that come
    // (GIFD_ALL_HIDDEN).
    uint32_t pixels_hidden;
    uint16_t pixels_missing;  // after the hidden run
    uint16_t rows_hidden;
    bool image_done;
    uint16_t rows_left;             // image rows not yet completed
    uint16_t shown_from, shown_to;  // image columns a drawn row shows
    int32_t row_fill;               // screen pixels of the current row assembled so far
    int32_t row_skip;               // leading screen pixels of a row kept out of the buffer
    bool row_drawn;                 // some screen row shows the current row
    bool row_direct;                // drawn, scale 1 and the row fits: pixels are block-copied
    int32_t image_row;
    int16_t pass;

    // LZW state and the string table (allocated per decode).
    uint8_t min_code_size;
    uint16_t clear_code, end_code;
    uint16_t code_width, next_free, width_limit;
    int16_t previous_code;
    struct gifd_table *table;

    // Walks write whole blocks: up to GIFD_BLOCK - 1 bytes past a string's
    // end, and before its start where only its end is walked (in the stack,
    // whose strings end at GIFD_WALK_SLACK + GIFD_DECODE_STACK_SIZE).
    uint8_t decode_stack[GIFD_WALK_SLACK + GIFD_DECODE_STACK_SIZE + GIFD_WALK_SLACK];
    uint8_t row_buffer[GIFD_ROW_BUFFER_SIZE + GIFD_WALK_SLACK];
    uint8_t palette[GIFD_PALETTE_SIZE];

    // Where the stream is (gif_place), the images begun, and the first fault
    // found (gif_fault) with the offset it shows at. A check draws nothing and
    // loads no colours (gif_check).
    uint8_t place;
    uint32_t images;
    uint8_t fault;
    int32_t fault_at;
    bool checking;

    // The first-image flag, kept inverted so that the record starts zeroed
    // (and stays out of the program file): set after the first image of the
    // run decodes without error, never cleared. Only that first image can be
    // shown progressively.
    int16_t first_image_done;
};

static const uint32_t GIFD_ALL_HIDDEN = 0xFFFFFFFF;

extern gifd_state gifd;

// ---- The screen side (gif_screen.cpp) ---------------------------------------

void gifd_compute_placement(int16_t screen_w, int16_t screen_h, uint16_t logical_w,
                            uint16_t logical_h, int16_t x, int16_t y, int16_t autoscale);
// Converts a table of 2^bits entries, given as its red, green and blue bytes,
// and loads it into DAC registers 0 to 2^bits - 1.
void gifd_load_colour_table(const uint8_t *components, uint16_t bits, uint8_t resolution);
void gifd_fill_background(uint16_t logical_w, uint16_t logical_h, uint8_t index);
// Screen position of an image from its descriptor's left and top.
void gifd_place_image(uint16_t left, uint16_t top);

// ---- Rows (gif_rows.cpp) ----------------------------------------------------

// Writes count pixels to screen row y from x on, cut to the screen.
void gifd_put_clipped_row(const uint8_t *pixels, int32_t count, int32_t x, int32_t y);
// Starts the rows of the image just described (placed, with its size and
// interlace flag set).
void gifd_start_rows();
// Takes a run of pixels in image order; complete rows go to the screen.
void gifd_assemble_pixels(const uint8_t *pixels, uint16_t count);
// Counts off the leading pixels of a run of count that no screen row shows;
// returns how many, all of them once the image takes no more pixels. The LZW
// loop may count off a string shorter than pixels_hidden itself.
uint16_t gifd_pass_hidden(uint16_t count);
// Moves the current image row (and pass) to the row decoded next.
void gifd_advance_image_row();
