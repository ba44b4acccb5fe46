// The screen as terminal cells. A graphics mode becomes upper half blocks,
// each cell two pixels high (foreground the upper, background the lower),
// scaled by one factor in both directions so that pixels stay square, each
// cell pixel the mean colour of the screen pixels it covers. A text mode
// keeps its cells: the code page 437 character as Unicode in its colours.
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "pc/host/display/term.h"
#include "pc/host/image/code_pages.h"
#include "pc/host/image/cp437_font.h"
#include "pc/host/image/text_picture.h"
#include "pc/host/screen_view.h"

static const term_cell BLANK_CELL = {' ', {0, 0, 0}, {0, 0, 0}};

// The cube's six levels and the grey ramp 232..255 (8, 18, .. 238).
static const uint8_t CUBE_LEVELS[6] = {0, 95, 135, 175, 215, 255};
enum { CUBE_FIRST = 16, GREY_FIRST = 232, GREY_STEPS = 24 };

static int cube_step(uint8_t v) {
    int best = 0;
    for (int i = 1; i < 6; i++)
        if (abs(v - CUBE_LEVELS[i]) < abs(v - CUBE_LEVELS[best])) best = i;
    return best;
}

static int distance(const uint8_t rgb[3], int r, int g, int b) {
    return (rgb[0] - r) * (rgb[0] - r) + (rgb[1] - g) * (rgb[1] - g) + (rgb[2] - b) * (rgb[2] - b);
}

uint8_t term_colour_256(const uint8_t rgb[3]) {
    int r = cube_step(rgb[0]), g = cube_step(rgb[1]), b = cube_step(rgb[2]);
    int cube_distance = distance(rgb, CUBE_LEVELS[r], CUBE_LEVELS[g], CUBE_LEVELS[b]);
    int mean = (rgb[0] + rgb[1] + rgb[2]) / 3;
    int step = mean < 8 ? 0 : (mean - 8 + 5) / 10;
    if (step >= GREY_STEPS) step = GREY_STEPS - 1;
    int grey = 8 + 10 * step;
    if (distance(rgb, grey, grey, grey) < cube_distance) return (uint8_t)(GREY_FIRST + step);
    return (uint8_t)(CUBE_FIRST + 36 * r + 6 * g + b);
}

// The mean colour of the screen pixels [x0, x1) x [y0, y1).
static void mean_colour(const screen_view *view, const uint8_t (*palette)[3], int x0, int x1,
                        int y0, int y1, uint8_t out[3]) {
    uint32_t sum[3] = {0, 0, 0};
    for (int y = y0; y < y1; y++) {
        const uint8_t *row = view->pixels + (size_t)y * view->pitch;
        for (int x = x0; x < x1; x++)
            for (int c = 0; c < 3; c++)
                sum[c] += palette[row[x]][c];
    }
    uint32_t count = (uint32_t)(x1 - x0) * (y1 - y0);
    for (int c = 0; c < 3; c++)
        out[c] = (uint8_t)((sum[c] + count / 2) / count);
}

// Screen pixel span [first, end) that output pixel i of n covers.
static void span(int i, int n, int size, int *first, int *end) {
    *first = (int)((int64_t)i * size / n);
    *end = (int)((int64_t)(i + 1) * size / n);
    if (*end <= *first) *end = *first + 1;
}

// The largest picture of the screen's proportions within columns x 2*rows.
static void fit(const screen_view *view, int columns, int rows, int *width, int *height) {
    int room_height = rows * 2;
    if ((int64_t)view->width * room_height <= (int64_t)view->height * columns) {
        *height = room_height;
        *width = (int)((int64_t)view->width * room_height / view->height);
    } else {
        *width = columns;
        *height = (int)((int64_t)view->height * columns / view->width);
    }
    if (*width < 1) *width = 1;
    if (*height < 1) *height = 1;
}

static void graphics_cells(const screen_view *view, const uint8_t (*palette)[3], int columns,
                           int rows, term_cell *cells) {
    int width, height;
    fit(view, columns, rows, &width, &height);
    int left = (columns - width) / 2, top = (rows - (height + 1) / 2) / 2;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            int x0, x1, y0, y1;
            span(x, width, view->width, &x0, &x1);
            span(y, height, view->height, &y0, &y1);
            term_cell *cell = &cells[(top + y / 2) * columns + left + x];
            cell->character = HALF_BLOCK;
            mean_colour(view, palette, x0, x1, y0, y1, y % 2 == 0 ? cell->fg : cell->bg);
        }
}

// Cells as the screen view resolves them: bits 4-7 the background.
static void text_cells(const screen_view *view, int columns, int rows, term_cell *cells,
                       int first_row) {
    int shown_columns = view->columns < columns ? view->columns : columns;
    int shown_rows = view->rows < rows ? view->rows : rows;
    int left = (columns - shown_columns) / 2, top = (rows - shown_rows) / 2;
    if (first_row < 0 || first_row > view->rows - shown_rows) first_row = 0;
    for (int row = 0; row < shown_rows; row++)
        for (int column = 0; column < shown_columns; column++) {
            const uint8_t *source = view->cells + ((first_row + row) * view->columns + column) * 2;
            term_cell *cell = &cells[(top + row) * columns + left + column];
            uint16_t character = CP437_UNICODE[source[0]];
            cell->character = character == 0 ? ' ' : character;
            memcpy(cell->fg, TEXT_COLOURS[source[1] & 0x0F], 3);
            memcpy(cell->bg, TEXT_COLOURS[source[1] >> 4], 3);
        }
}

void term_picture(const screen_view *view, const uint8_t (*palette)[3], int columns, int rows,
                  term_cell *cells, int first_row) {
    for (int i = 0; i < columns * rows; i++)
        cells[i] = BLANK_CELL;
    if (view->graphics)
        graphics_cells(view, palette, columns, rows, cells);
    else
        text_cells(view, columns, rows, cells, first_row);
}

// ---- Following the rows written --------------------------------------------------------

struct text_rows {
    const uint8_t *cells;
    int columns, rows;
};

static bool same_row(const text_rows *a, int row_a, const text_rows *b, int row_b) {
    size_t size = (size_t)a->columns * 2;
    return memcmp(a->cells + row_a * size, b->cells + row_b * size, size) == 0;
}

// Whether the changed row r of after is row r + shift of before.
static bool moved_row(const text_rows *before, const text_rows *after, int r, int shift) {
    return r + shift >= 0 && r + shift < after->rows && same_row(after, r, before, r + shift);
}

// The shift (before's row r + shift is now row r) that explains most
// changed rows, at least half of them; 0 when none does. Positive: the
// screen scrolled up, new rows came in at the bottom.
static int scroll_shift(const text_rows *before, const text_rows *after, int changed) {
    int best = 0, best_count = 0;
    for (int distance = 1; distance < after->rows; distance++)
        for (int shift : {distance, -distance}) {
            int count = 0;
            for (int r = 0; r < after->rows; r++)
                if (!same_row(after, r, before, r) && moved_row(before, after, r, shift)) count++;
            if (count > best_count) {
                best = shift;
                best_count = count;
            }
        }
    return best_count * 2 >= changed ? best : 0;
}

int term_follow_rows(const uint8_t *before, const uint8_t *after, int columns, int rows, int shown,
                     int first) {
    if (shown >= rows) return 0;
    text_rows was = {before, columns, rows}, now = {after, columns, rows};
    int changed = 0;
    for (int r = 0; r < rows; r++)
        changed += !same_row(&now, r, &was, r);
    if (changed == 0) return first;
    int shift = scroll_shift(&was, &now, changed);
    int top = rows, bottom = -1;  // the rows written
    for (int r = 0; r < rows; r++)
        if (!same_row(&now, r, &was, r) && (shift == 0 || !moved_row(&was, &now, r, shift))) {
            top = r < top ? r : top;
            bottom = r;
        }
    if (bottom < 0) return first;
    if (bottom - top + 1 > shown)
        first = shift > 0 ? bottom - shown + 1 : top;
    else if (top < first)
        first = top;
    else if (bottom >= first + shown)
        first = bottom - shown + 1;
    return first < 0 ? 0 : first > rows - shown ? rows - shown : first;
}
