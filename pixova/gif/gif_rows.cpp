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
// no more pixels, after its last row, when no later row can reach the screen
// (rows only go down, unless the image is interlaced), or when no column can.
// Whatever its data holds beyond that is decoded but not drawn.
static uint16_t row_pixels_wanted() {
    if (gifd.rows_left == 0 || gifd.shown_from >= gifd.shown_to) return 0;
    if (!gifd.interlaced && gifd.image_top + gifd.image_row * gifd.scale >= gifd.screen_height)
        return 0;
    return gifd.image_width;
}

// Whether any screen row shows the current image row, with its repeats.
static bool row_reaches_screen() {
    int32_t y = gifd.image_top + gifd.image_row * gifd.scale;
    return y < gifd.screen_height && y + row_repeat_count() > 0;
}

// Of the current row's pixels still missing, how many from the next one on
// no screen row shows: all of a row off the screen; of a drawn row, the
// columns left of the screen and those past the screen or the row buffer. A
// block-copied row has none: it is at most a buffer wide.
static uint16_t hidden_run() {
    if (!gifd.row_drawn) return gifd.pixels_missing;
    if (gifd.row_direct) return 0;
    uint16_t column = (uint16_t)(gifd.image_width - gifd.pixels_missing);
    if (column < gifd.shown_from) return (uint16_t)(gifd.shown_from - column);
    return column < gifd.shown_to ? 0 : gifd.pixels_missing;
}

// How many rows, from the current one (hidden) on, no screen row shows in a
// row: up to the first row of its pass that reaches the screen, or to the
// pass's end. With scale s and image top t, a row r whose repeat count is
// rep rows (at most up to the image's height h) lies above the screen while
// t + min(r + rep, h) * s <= 0, that is while r <= -t / s - rep, unless the
// whole image does; rows below the screen stay below for the rest of the pass.
static uint16_t hidden_rows() {
    int32_t step = 1, repeat = 1;
    if (gifd.interlaced) {
        step = passes[gifd.pass].step;
        if (!gifd.first_image_done) repeat = passes[gifd.pass].repeat;
    }
    int32_t top = gifd.image_top, scale = gifd.scale, row = gifd.image_row;
    int32_t end = gifd.image_height;  // rows of the pass lie below it
    bool above = top + row * scale < gifd.screen_height;
    if (above && top + end * scale > 0) {
        int32_t first_shown = -top / scale - repeat + 1;
        if (first_shown < end) end = first_shown;
    }
    int32_t rows = (end - row + step - 1) / step;
    if (rows < 1) rows = 1;
    if (rows > gifd.rows_left) rows = gifd.rows_left;
    return (uint16_t)rows;
}

// Counts the hidden run that starts at the current pixel as already placed,
// so that its pixels only need to be counted off (gifd_pass_hidden). A row
// that no screen row shows takes the hidden rows after it into its run.
static void start_hidden_run() {
    uint16_t hidden = hidden_run();
    gifd.pixels_missing = (uint16_t)(gifd.pixels_missing - hidden);
    gifd.row_fill += (int32_t)hidden * gifd.scale;
    gifd.pixels_hidden = hidden;
    gifd.rows_hidden = 0;
    if (gifd.row_drawn) return;
    gifd.rows_hidden = (uint16_t)(hidden_rows() - 1);
    gifd.pixels_hidden += (uint32_t)gifd.rows_hidden * gifd.image_width;
}

// Starts the next image row: how many pixels it takes, whether it is drawn
// and block-copied, and its leading hidden pixels. An image that takes no
// more pixels hides all that come.
static void start_row() {
    gifd.row_fill = 0;
    gifd.pixels_missing = row_pixels_wanted();
    gifd.image_done = gifd.pixels_missing == 0;
    if (gifd.image_done) {
        gifd.row_drawn = gifd.row_direct = false;
        gifd.pixels_hidden = GIFD_ALL_HIDDEN;
        return;
    }
    gifd.row_drawn = row_reaches_screen();
    gifd.row_direct = gifd.row_drawn && gifd.scale == 1 && gifd.image_width <= GIFD_ROW_BUFFER_SIZE;
    start_hidden_run();
}

// The image columns a drawn row shows: from the first whose pixel ends right
// of the screen's left edge to the last that starts left of the right edge
// and inside the row buffer. At scale 3 and screen left -700, column 233
// covers x -1 to 1 and is the first shown.
static void find_shown_columns() {
    int32_t left = gifd.image_left, scale = gifd.scale;
    int32_t right = gifd.screen_width;
    int32_t buffer_end = left + gifd.row_skip + GIFD_ROW_BUFFER_SIZE;
    if (buffer_end < right) right = buffer_end;
    int32_t from = left < 0 ? -left / scale : 0;
    int32_t to = right > left ? (right - left + scale - 1) / scale : 0;
    if (from > gifd.image_width) from = gifd.image_width;
    if (to > gifd.image_width) to = gifd.image_width;
    gifd.shown_from = (uint16_t)from;
    gifd.shown_to = (uint16_t)to;
}

// Starts the row assembly of a new image. A row wider than the row buffer
// after scaling keeps its part from the screen's left edge on, which covers
// every visible pixel (no screen is wider than the buffer).
void gifd_start_rows() {
    int32_t row_width = (int32_t)gifd.image_width * gifd.scale;
    gifd.row_skip = 0;
    if (row_width > GIFD_ROW_BUFFER_SIZE && gifd.image_left < 0) gifd.row_skip = -gifd.image_left;
    find_shown_columns();
    gifd.image_row = 0;
    gifd.pass = 0;
    gifd.rows_left = gifd.image_height;
    start_row();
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

// Appends shown pixels to the row buffer, each written scale times; of a
// pixel that straddles the buffer's edge, what falls outside is dropped. At
// scale 1 (a row wider than the buffer) shown pixels lie wholly inside it.
static void append_scaled(const uint8_t *pixels, uint16_t count) {
    if (gifd.scale == 1) {
        memcpy(gifd.row_buffer + (gifd.row_fill - gifd.row_skip), pixels, count);
        gifd.row_fill += count;
        return;
    }
    for (uint16_t i = 0; i < count; i++) {
        int32_t from = gifd.row_fill - gifd.row_skip;
        int32_t to = from + gifd.scale;
        gifd.row_fill += gifd.scale;
        if (from < 0) from = 0;
        if (to > GIFD_ROW_BUFFER_SIZE) to = GIFD_ROW_BUFFER_SIZE;
        if (from < to) memset(gifd.row_buffer + from, pixels[i], (size_t)(to - from));
    }
}

// Writes the completed row, if drawn, as often as its repeat count says, one
// screen row below the other, then moves on to the next image row.
static void finish_row() {
    if (gifd.row_drawn) {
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
    }
    gifd_advance_image_row();
    gifd.rows_left--;
    start_row();
}

// Ends the row, once it misses no pixel: the last of the hidden rows its run
// took in, which are passed over in one step.
static void end_row_if_complete() {
    if (gifd.pixels_hidden != 0 || gifd.pixels_missing != 0) return;
    int32_t step = gifd.interlaced ? passes[gifd.pass].step : 1;
    gifd.image_row += (int32_t)gifd.rows_hidden * step;
    gifd.rows_left = (uint16_t)(gifd.rows_left - gifd.rows_hidden);
    finish_row();
}

// An image that takes no more pixels keeps all that come hidden: the LZW
// loop's counting off only brings its run down so far, and it goes back to
// the full run here.
uint16_t gifd_pass_hidden(uint16_t count) {
    if (gifd.image_done) {
        gifd.pixels_hidden = GIFD_ALL_HIDDEN;
        return count;
    }
    uint16_t passed = 0;
    while (passed < count && gifd.pixels_hidden > 0) {
        uint16_t left = (uint16_t)(count - passed);
        uint16_t taken = left < gifd.pixels_hidden ? left : (uint16_t)gifd.pixels_hidden;
        gifd.pixels_hidden -= taken;
        end_row_if_complete();
        passed = (uint16_t)(passed + taken);
        if (gifd.image_done) return count;
    }
    return passed;
}

// Appends pixels of the current row up to the end of its shown part, then
// counts what follows as hidden or ends the row.
static uint16_t append_shown(const uint8_t *pixels, uint16_t count) {
    uint16_t taken = count < gifd.pixels_missing ? count : gifd.pixels_missing;
    if (gifd.row_direct) {
        append_direct(pixels, taken);
    } else {
        uint16_t column = (uint16_t)(gifd.image_width - gifd.pixels_missing);
        uint16_t shown = (uint16_t)(gifd.shown_to - column);
        if (taken > shown) taken = shown;
        append_scaled(pixels, taken);
    }
    gifd.pixels_missing = (uint16_t)(gifd.pixels_missing - taken);
    start_hidden_run();
    end_row_if_complete();
    return taken;
}

// The row builder: takes a run of pixels in image order and splits it at
// every row end, however many rows it spans. Pixels that no screen row shows
// are counted off, pixels past the image's last row dropped.
void gifd_assemble_pixels(const uint8_t *pixels, uint16_t count) {
    if (gifd.row_direct && count < gifd.pixels_missing) {
        append_direct(pixels, count);
        gifd.pixels_missing = (uint16_t)(gifd.pixels_missing - count);
        return;
    }
    while (count > 0) {
        uint16_t taken = gifd_pass_hidden(count);
        if (taken == 0) taken = append_shown(pixels, count);
        pixels += taken;
        count = (uint16_t)(count - taken);
    }
}
