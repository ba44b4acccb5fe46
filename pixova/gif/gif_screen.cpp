// Where and how the decoded picture lands on the screen: scale and origin,
// colour tables into the DAC and the background margins.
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

// Origin on one axis: the given position, or centred (truncating toward zero,
// so an oversized picture is cut about equally on both sides).
static int16_t axis_origin(int16_t screen, uint16_t logical, int16_t scale, int16_t position) {
    if (position != GIF_CENTRE) return position;
    return (int16_t)(((int32_t)screen - (int32_t)logical * scale) / 2);
}

// Scale factor and origin of the logical screen. Autoscale takes the largest
// whole factor at which the logical screen fits, never below 1; a logical
// screen with a zero side has no such factor and keeps scale 1.
void gifd_compute_placement(int16_t screen_w, int16_t screen_h, uint16_t logical_w,
                            uint16_t logical_h, int16_t x, int16_t y, int16_t autoscale) {
    int16_t scale = 1;
    if (autoscale && logical_w > 0 && logical_h > 0) {
        int16_t by_width = (int16_t)(screen_w / logical_w);
        int16_t by_height = (int16_t)(screen_h / logical_h);
        scale = by_width < by_height ? by_width : by_height;
        if (scale < 1) scale = 1;
    }
    gifd.scale = scale;
    gifd.origin_x = axis_origin(screen_w, logical_w, scale, x);
    gifd.origin_y = axis_origin(screen_h, logical_h, scale, y);
}

// Converts 2^bits red, green, blue triples by the logical screen's colour
// resolution when that has bits enough ((resolution + 1) * 3 >= bits), or
// divides them by 4, and loads DAC registers 0 to 2^bits - 1. Later
// registers keep their values.
void gifd_load_colour_table(const uint8_t *components, uint16_t bits, uint8_t resolution) {
    int16_t count = (int16_t)(1 << bits);
    const colour_conversion &rule =
        (resolution + 1) * 3 >= bits ? conversions[resolution & 7] : divide_by_four;
    for (int16_t i = 0; i < count * 3; i++)
        gifd.palette[i] =
            (uint8_t)(((uint16_t)(components[i] & rule.mask) * rule.multiplier) >> rule.shift);
    set_palette_block(gifd.palette, 0, count);
}

// Paints the screen outside the scaled logical screen with the background
// index. Index 0 paints nothing: a mode set has cleared the screen to 0.
void gifd_fill_background(uint16_t logical_w, uint16_t logical_h, uint8_t index) {
    if (index == 0) return;
    int32_t width = gifd.screen_width;
    if (width > GIFD_ROW_BUFFER_SIZE) width = GIFD_ROW_BUFFER_SIZE;
    memset(gifd.row_buffer, index, (size_t)width);

    int32_t top = gifd.origin_y, bottom = top + (int32_t)logical_h * gifd.scale;
    int32_t left = gifd.origin_x, right = left + (int32_t)logical_w * gifd.scale;
    for (int32_t y = 0; y < gifd.screen_height; y++) {
        if (y < top || y >= bottom) {
            gifd_put_clipped_row(gifd.row_buffer, width, 0, y);
            continue;
        }
        if (left > 0) gifd_put_clipped_row(gifd.row_buffer, left, 0, y);
        if (right < width) gifd_put_clipped_row(gifd.row_buffer, width - right, right, y);
    }
}

// Screen position of an image from its descriptor's left and top.
void gifd_place_image(uint16_t left, uint16_t top) {
    gifd.image_left = gifd.origin_x + (int32_t)left * gifd.scale;
    gifd.image_top = gifd.origin_y + (int32_t)top * gifd.scale;
}
