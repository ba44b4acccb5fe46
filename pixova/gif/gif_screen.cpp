// Where and how the decoded picture lands on the screen: scale and origin,
// colour tables into the DAC, the background margins, and the row order and
// row repeats of interlaced images.
#include "gif_state.h"

#include "gif.h"
#include "graphics.h"

// GIF colour components to 6-bit DAC values, by colour resolution r (bits per
// primary = r + 1): ((c & mask) * multiplier) >> shift spreads the r + 1 top
// bits over 0..63.
struct colour_conversion {
    uint8_t mask, multiplier, shift;
};

static const colour_conversion conversions[8] = {
    {128, 63, 7}, {192, 21, 6}, {224, 9, 5}, {240, 17, 6},
    {248, 33, 7}, {252, 1, 2},  {252, 1, 2}, {252, 1, 2},
};

// A table too deep for its resolution is simply divided by 4.
static const colour_conversion divide_by_four = {252, 1, 2};

// The four passes of an interlaced image; repeat is how many rows a decoded
// row covers while the first image shows progressively.
struct interlace_pass {
    uint8_t first_row, step, repeat;
};

static const interlace_pass passes[INTERLACE_PASSES] = {
    {0, 8, 8}, {4, 8, 4}, {2, 4, 2}, {1, 2, 1},
};

// Origin on one axis: the given position, or centred (truncating toward zero,
// so an oversized picture is cut about equally on both sides).
static int16_t axis_origin(int16_t screen, uint16_t logical, int16_t scale,
                           int16_t position) {
    if (position != GIF_CENTRE) return position;
    return (int16_t)(((int32_t)screen - (int32_t)logical * scale) / 2);
}

// Scale factor and origin of the logical screen. Autoscale takes the largest
// whole factor at which the logical screen fits, never below 1; a logical
// screen with a zero side has no such factor and keeps scale 1.
void compute_placement(int16_t screen_w, int16_t screen_h, uint16_t logical_w,
                       uint16_t logical_h, int16_t x, int16_t y, int16_t autoscale) {
    int16_t scale = 1;
    if (autoscale && logical_w > 0 && logical_h > 0) {
        int16_t by_width = (int16_t)(screen_w / logical_w);
        int16_t by_height = (int16_t)(screen_h / logical_h);
        scale = by_width < by_height ? by_width : by_height;
        if (scale < 1) scale = 1;
    }
    gif.scale = scale;
    gif.origin_x = axis_origin(screen_w, logical_w, scale, x);
    gif.origin_y = axis_origin(screen_h, logical_h, scale, y);
}

// Reads 2^bits red, green, blue triples, converts them by the logical screen's
// colour resolution when that has bits enough ((resolution + 1) * 3 >= bits),
// and loads DAC registers 0 to 2^bits - 1. Later registers keep their values.
int16_t load_colour_table(uint16_t bits, uint8_t resolution) {
    int16_t count = (int16_t)(1 << bits);
    const colour_conversion &rule =
        (resolution + 1) * 3 >= bits ? conversions[resolution & 7] : divide_by_four;
    for (int16_t i = 0; i < count * 3; i++) {
        int component = gif_stream_byte();
        if (component < 0) return 0;
        gif.palette[i] = (uint8_t)(((uint16_t)(component & rule.mask) * rule.multiplier) >> rule.shift);
    }
    set_palette_block(gif.palette, 0, count);
    return count;
}

// Paints the screen outside the scaled logical screen with the background
// index. Index 0 paints nothing: a mode set has cleared the screen to 0.
void fill_background(uint16_t logical_w, uint16_t logical_h, uint8_t index) {
    if (index == 0) return;
    int32_t width = gif.screen_width;
    if (width > ROW_BUFFER_SIZE) width = ROW_BUFFER_SIZE;
    memset(gif.row_buffer, index, (size_t)width);

    int32_t top = gif.origin_y, bottom = top + (int32_t)logical_h * gif.scale;
    int32_t left = gif.origin_x, right = left + (int32_t)logical_w * gif.scale;
    for (int32_t y = 0; y < gif.screen_height; y++) {
        if (y < top || y >= bottom) {
            put_clipped_row(gif.row_buffer, width, 0, y);
            continue;
        }
        if (left > 0) put_clipped_row(gif.row_buffer, left, 0, y);
        if (right < width) put_clipped_row(gif.row_buffer, width - right, right, y);
    }
}

// Screen position of an image from its descriptor's left and top.
void place_image(uint16_t left, uint16_t top) {
    gif.image_left = gif.origin_x + (int32_t)left * gif.scale;
    gif.image_top = gif.origin_y + (int32_t)top * gif.scale;
}

// How many screen rows a completed image row covers: s, or while the first
// image of the run shows interlaced, the pass's repeat (cut at the image's
// last row) times s.
int32_t row_repeat_count() {
    if (!gif.interlaced || gif.first_image_done) return gif.scale;
    int32_t rows = passes[gif.pass].repeat;
    int32_t left_in_image = (int32_t)gif.image_height - gif.image_row;
    if (left_in_image < rows) rows = left_in_image;
    return rows * gif.scale;
}

// Moves to the image row decoded next: the next row, wrapping to 0 at the
// bottom; interlaced, by the pass's step, entering the next pass (and skipping
// passes with no rows) at the bottom. After the last pass rows keep growing.
void advance_image_row() {
    if (!gif.interlaced) {
        gif.image_row++;
        if (gif.image_row >= gif.image_height) gif.image_row = 0;
        return;
    }
    gif.image_row += passes[gif.pass].step;
    while (gif.image_row >= gif.image_height && gif.pass < INTERLACE_PASSES - 1) {
        gif.pass++;
        gif.image_row = passes[gif.pass].first_row;
    }
}
