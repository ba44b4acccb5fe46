// The video unit's view of the visible screen, as snapshots and displays
// draw it: a graphics mode's pixels from the start of video memory (a planar
// mode's converted to DAC indices, a byte each), or a text mode's cells with
// blink resolved on the frame clock, and the DAC as 8-bit colours.
#include "pc/host/screen_view.h"

#include <string.h>

#include "pc/host/board_state.h"
#include "pc/host/image/text_picture.h"
#include "pc/host/memory_map.h"
#include "pc/host/timer.h"
#include "pc/host/vga.h"
#include "pc/host/video_modes.h"

enum {
    TEXT_CELLS_MAX = 0x8000 / 2,
    PLANAR_PIXELS_MAX = 640 * 480,
    // The VGA's character blink: the foreground shows for 16 frames, then
    // the background alone for 16.
    BLINK_PHASE_FRAMES = 16,
    ATTRIBUTE_BLINK = 0x80,
};

// With blink on, bit 7 of an attribute blinks the foreground and the
// background has 8 colours; off, bit 7 brightens the background.
static uint8_t shown_attribute(uint8_t attribute, bool blink, bool foreground_hidden) {
    if (!blink) return attribute;
    uint8_t background = attribute >> 4 & 7;
    bool hidden = foreground_hidden && (attribute & ATTRIBUTE_BLINK);
    return (uint8_t)(background << 4 | (hidden ? background : attribute & 0x0F));
}

// The cells as the attribute controller shows them now: the blink phase
// comes from the board's frame clock.
static const uint8_t *shown_cells(const uint8_t *cells, int count) {
    static uint8_t shown[TEXT_CELLS_MAX * 2];
    bool blink = board.video.attribute_mode & AC_MODE_BLINK;
    bool hidden = timer_peek_ns() / FRAME_NS / BLINK_PHASE_FRAMES % 2 == 1;
    for (int i = 0; i < count; i++) {
        shown[2 * i] = cells[2 * i];
        shown[2 * i + 1] = shown_attribute(cells[2 * i + 1], blink, hidden);
    }
    return shown;
}

// A graphics mode's pixels with the mode's pitch, or a text mode's cells
// with the rows and character height the BIOS keeps.
void video_screen_view(screen_view *view) {
    static uint8_t planar_pixels[PLANAR_PIXELS_MAX];
    const video_mode_info *mode = board.video.mode;
    memset(view, 0, sizeof *view);
    view->graphics = mode->graphics;
    if (mode->graphics) {
        vga_settle_font();
        view->width = mode->width;
        view->height = mode->height;
        view->pixels = board.video.memory;
        view->pitch = mode->pitch;
        if (vga_planar() && mode->width * mode->height <= PLANAR_PIXELS_MAX) {
            vga_planar_pixels(mode, planar_pixels);
            view->pixels = planar_pixels;
            view->pitch = mode->width;
        }
        return;
    }
    int columns = bda_read_word(BDA_COLUMNS), rows = bda_read_byte(BDA_ROWS_MINUS_ONE) + 1;
    int cell_height = bda_read_byte(BDA_CHAR_HEIGHT);
    if (columns * rows > TEXT_CELLS_MAX) rows = TEXT_CELLS_MAX / columns;
    if (cell_height < 1 || cell_height > 32) cell_height = CP437_GLYPH_HEIGHT;
    view->memory_cells = memory_linear((uint32_t)mode->segment << 4);
    view->cells = shown_cells(view->memory_cells, columns * rows);
    view->columns = columns;
    view->rows = rows;
    view->cell_height = cell_height;
    view->width = columns * TEXT_CELL_WIDTH;
    view->height = rows * cell_height;
}

// A 6-bit DAC value v shows as (v << 2) | (v >> 4): 0 to 0, 63 to 255.
void video_palette_rgb(uint8_t (*palette)[3]) {
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++) {
            uint8_t v = board.video.dac[i][c];
            palette[i][c] = (uint8_t)(v << 2 | v >> 4);
        }
}
