// The row builder: pixels in image order become rows, each written to the
// screen as soon as it is complete, as often as the picture's scale and the
// interlaced row order say, cut to the screen.
#include "gif_state.h"

#include "graphics.h"

enum {
    SHORT_RUN = 16,  // runs up to this length are copied without a library call
};

// The four passes of an interlaced image; repeat is how many rows a decoded
// row covers while the first image shows progressively.
struct interlace_pass {
    uint8_t first_row, step, repeat;
};

static const interlace_pass passes[GIFD_INTERLACE_PASSES] = {
    {0, 8, 8},
    {4, 8, 4},
    {2, 4, 2},
    {1, 2, 1},
};

// How many screen rows a completed image row covers: s, or while the first
// image of the run shows interlaced, the pass's repeat (cut at the image's
// last row) times s.
static int32_t row_repeat_count() {
    if (!gifd.interlaced || gifd.first_image_done) return gifd.scale;
    int32_t rows = passes[gifd.pass].repeat;
    int32_t left_in_image = (int32_t)gifd.image_height - gifd.image_row;
    if (left_in_image < rows) rows = left_in_image;
    return rows * gifd.scale;
}

// Moves to the image row decoded next: the next row, wrapping to 0 at the
// bottom; interlaced, by the pass's step, entering the next pass (and skipping
// passes with no rows) at the bottom. After the last pass rows keep growing.
void gifd_advance_image_row() {
    if (!gifd.interlaced) {
        gifd.image_row++;
        if (gifd.image_row >= gifd.image_height) gifd.image_row = 0;
        return;
    }
    gifd.image_row += passes[gifd.pass].step;
    while (gifd.image_row >= gifd.image_height && gifd.pass < GIFD_INTERLACE_PASSES - 1) {
        gifd.pass++;
        gifd.image_row = passes[gifd.pass].first_row;
    }
}

// Writes count pixels to screen row y from x on, cut to the screen.
void gifd_put_clipped_row(const uint8_t *pixels, int32_t count, int32_t x, int32_t y) {
    if (y < 0 || y >= gifd.screen_height) return;
    if (x < 0) {
        pixels -= x;
        count += x;
        x = 0;
    }
    if (count > gifd.screen_width - x) count = gifd.screen_width - x;
    if (count <= 0) return;
    put_row((uint16_t)x, (uint16_t)y, (uint16_t)count, pixels);
}

// Pixels the current row takes: the image width, or 0 once the image takes
// no more pixels, after its last row or when no later row can reach the
// screen (rows only go down, unless the image is interlaced). Whatever its
// data holds beyond that is decoded but not drawn.
static uint16_t row_pixels_wanted() {
    if (gifd.rows_left == 0) return 0;
    if (!gifd.interlaced && gifd.image_top + gifd.image_row * gifd.scale >= gifd.screen_height)
        return 0;
    return gifd.image_width;
}

// Starts the row assembly of a new image. A row wider than the row buffer
// after scaling keeps its part from the screen's left edge on, which covers
// every visible pixel (no screen is wider than the buffer).
void gifd_start_rows() {
    int32_t row_width = (int32_t)gifd.image_width * gifd.scale;
    gifd.row_skip = 0;
    if (row_width > GIFD_ROW_BUFFER_SIZE && gifd.image_left < 0) gifd.row_skip = -gifd.image_left;
    gifd.row_direct = gifd.scale == 1 && row_width <= GIFD_ROW_BUFFER_SIZE;
    gifd.row_fill = 0;
    gifd.image_row = 0;
    gifd.pass = 0;
    gifd.rows_left = gifd.image_height;
    gifd.pixels_missing = row_pixels_wanted();
}

// Appends pixels to the row buffer as they are (scale 1, the row fits). Most
// strings are a few pixels long: those are copied without a library call.
static inline void append_direct(const uint8_t *pixels, uint16_t count) {
    uint8_t *out = gifd.row_buffer + gifd.row_fill;
    gifd.row_fill += count;
    if (count > SHORT_RUN) {
        memcpy(out, pixels, count);
        return;
    }
    while (count-- > 0)
        *out++ = *pixels++;
}

// Appends pixels to the row buffer, each written scale times; whatever falls
// outside the buffer's part of the row is dropped.
static void append_scaled(const uint8_t *pixels, uint16_t count) {
    for (uint16_t i = 0; i < count; i++) {
        int32_t from = gifd.row_fill - gifd.row_skip;
        int32_t to = from + gifd.scale;
        gifd.row_fill += gifd.scale;
        if (from < 0) from = 0;
        if (to > GIFD_ROW_BUFFER_SIZE) to = GIFD_ROW_BUFFER_SIZE;
        if (from < to) memset(gifd.row_buffer + from, pixels[i], (size_t)(to - from));
    }
}

// Writes the completed row as often as its repeat count says, one screen row
// below the other, then moves on to the next image row.
static void finish_row() {
    int32_t length = gifd.row_fill - gifd.row_skip;
    if (length > GIFD_ROW_BUFFER_SIZE) length = GIFD_ROW_BUFFER_SIZE;
    int32_t x = gifd.image_left + gifd.row_skip;
    int32_t y = gifd.image_top + gifd.image_row * gifd.scale;
    int32_t copies = row_repeat_count();
    int32_t k = y < 0 ? -y : 0;
    int32_t below_screen = gifd.screen_height - y;
    if (copies > below_screen) copies = below_screen;
    for (; k < copies; k++)
        gifd_put_clipped_row(gifd.row_buffer, length, x, y + k);

    gifd.row_fill = 0;
    gifd_advance_image_row();
    gifd.rows_left--;
    gifd.pixels_missing = row_pixels_wanted();
}

// The row builder: takes a run of pixels in image order and splits it at
// every row end, however many rows it spans. Pixels past the image's last
// row are dropped.
void gifd_assemble_pixels(const uint8_t *pixels, uint16_t count) {
    if (gifd.row_direct && count < gifd.pixels_missing) {
        append_direct(pixels, count);
        gifd.pixels_missing = (uint16_t)(gifd.pixels_missing - count);
        return;
    }
    while (count > 0 && gifd.pixels_missing > 0) {
        uint16_t taken = count < gifd.pixels_missing ? count : gifd.pixels_missing;
        if (gifd.row_direct) {
            append_direct(pixels, taken);
        } else {
            append_scaled(pixels, taken);
        }
        pixels += taken;
        count = (uint16_t)(count - taken);
        gifd.pixels_missing = (uint16_t)(gifd.pixels_missing - taken);
        if (gifd.pixels_missing == 0) finish_row();
    }
}
