// The miniature views. A cell (character ch, attribute a) becomes two
// pixels one above the other: the upper takes the foreground (a AND 0Fh)
// when the glyph's upper half has ink, else the background (a >> 4, all four
// bits, so blink shows as a bright background); the lower likewise with the
// lower half. The 80 columns sit in the middle of the screen.
#include "miniature_view.h"

#include "keyboard_handler.h"
#include "pc/pc.h"
#include "pc/pc_names.h"
#include "view_scroll.h"
#include "virtual_screen.h"

enum {
    FONT_BYTES_PER_CHARACTER = 32,  // plane 2 keeps 32 bytes a character
};

enum {
    FRAME_WIDTH = 320,
    FRAME_BYTES = 64000,
    FRAME_PARAGRAPHS = FRAME_BYTES / 16,
    FRAME_LINES = 99,
    FRAME_LEFT = 120,
    PLANAR_ROW_BYTES = 640 / 8,
    PLANAR_LINES = 239,
    PLANAR_LEFT = 280,
};

miniature_font minifont;

// ---- Font and density --------------------------------------------------------------

// Plane 2 readable at A000h: only plane 2 written, sequential addressing,
// read map 2, write and read mode 0, planes at A000h. Each register is one
// 16-bit output.
static void open_font_plane() {
    write_register_word(SC_INDEX, SC_MAP_MASK, 0x04);
    write_register_word(SC_INDEX, SC_MEMORY_MODE, 0x07);
    write_register_word(GC_INDEX, GC_READ_MAP, 0x02);
    write_register_word(GC_INDEX, GC_MODE, 0x00);
    write_register_word(GC_INDEX, GC_MISC, 0x00);
}

// Text access again: planes 0 and 1, odd/even, text memory at B800h.
static void close_font_plane() {
    write_register_word(SC_INDEX, SC_MAP_MASK, 0x03);
    write_register_word(SC_INDEX, SC_MEMORY_MODE, 0x03);
    write_register_word(GC_INDEX, GC_READ_MAP, 0x00);
    write_register_word(GC_INDEX, GC_MODE, 0x10);
    write_register_word(GC_INDEX, GC_MISC, 0x0E);
}

// Interrupts stay off only while one character is copied: nothing may touch
// the screen while the text memory is switched away.
void capture_font() {
    for (int c = 0; c < 256; c++) {
        disable_interrupts();
        open_font_plane();
        far_read(minifont.glyphs[c], VIDEO_SEGMENT, (uint16_t)(c * FONT_BYTES_PER_CHARACTER),
                 GLYPH_HEIGHT);
        close_font_plane();
        enable_interrupts();
    }
}

// Byte values, not pixel counts: 80h (one pixel at the left) weighs 128,
// 01h (one at the right) weighs 1.
static uint16_t half_weight(const uint8_t *rows) {
    uint16_t sum = 0;
    for (int row = 0; row < GLYPH_HALF; row++)
        sum = (uint16_t)(sum + rows[row]);
    return sum;
}

void build_density_table(uint16_t threshold) {
    minifont.top_ink[0] = minifont.bottom_ink[0] = false;
    for (int c = 1; c < 256; c++) {
        minifont.top_ink[c] = half_weight(minifont.glyphs[c]) > threshold;
        minifont.bottom_ink[c] = half_weight(minifont.glyphs[c] + GLYPH_HALF) > threshold;
    }
}

// ---- Drawing ---------------------------------------------------------------------------

void miniature_line(int16_t index, uint8_t *top, uint8_t *bottom) {
    uint8_t line[VS_LINE_BYTES];
    read_line(index, line);
    for (int k = 0; k < MINIATURE_COLUMNS; k++) {
        uint8_t ch = line[2 * k], attribute = line[2 * k + 1];
        uint8_t foreground = attribute & 0x0F, background = attribute >> 4;
        top[k] = minifont.top_ink[ch] ? foreground : background;
        bottom[k] = minifont.bottom_ink[ch] ? foreground : background;
    }
}

static void set_bios_mode(uint8_t mode) {
    cpu_regs r = {};
    r.ah = VIDEO_SET_MODE;
    r.al = mode;
    call_interrupt(INT_VIDEO, &r);
}

// ---- 320x200: rows 1-99 built in an off-screen frame, shown in one copy -------------------

// Screen row r shows line index view top + 24 + r: pixel rows 2r and 2r+1.
void draw_frame_320x200(uint16_t frame, int16_t view_top) {
    uint8_t top[MINIATURE_COLUMNS], bottom[MINIATURE_COLUMNS];
    for (int r = 1; r <= FRAME_LINES; r++) {
        miniature_line((int16_t)(view_top + 24 + r), top, bottom);
        far_write(frame, (uint16_t)(2 * r * FRAME_WIDTH + FRAME_LEFT), top, MINIATURE_COLUMNS);
        far_write(frame, (uint16_t)((2 * r + 1) * FRAME_WIDTH + FRAME_LEFT), bottom,
                  MINIATURE_COLUMNS);
    }
}

// Shown at the start of a retrace, so that the picture does not tear.
static void redraw_320x200(const miniature_view *view) {
    draw_frame_320x200(view->frame, view->view_top);
    wait_for_retrace();
    far_copy(VIDEO_SEGMENT, 0, view->frame, 0, FRAME_BYTES);
}

// ---- 640x480: rows 1-239 written pixel by pixel through the graphics controller --------

// Set/reset gives all four planes the colour, the bit mask picks the pixel,
// and the read loads the latches, so the write keeps the byte's other seven
// pixels.
static void put_planar_pixel(int x, int y, uint8_t colour) {
    write_register_word(GC_INDEX, GC_SET_RESET, colour);
    write_register_word(GC_INDEX, GC_ENABLE_SET_RESET, 0x0F);
    write_register_word(GC_INDEX, GC_BIT_MASK, (uint8_t)(0x80 >> (x % 8)));
    uint16_t at = (uint16_t)(y * PLANAR_ROW_BYTES + x / 8);
    far_write_byte(VIDEO_SEGMENT, at, far_read_byte(VIDEO_SEGMENT, at));
}

void draw_screen_640x480(int16_t view_top) {
    uint8_t top[MINIATURE_COLUMNS], bottom[MINIATURE_COLUMNS];
    for (int r = 1; r <= PLANAR_LINES; r++) {
        miniature_line((int16_t)(view_top + 24 + r), top, bottom);
        for (int k = 0; k < MINIATURE_COLUMNS; k++) {
            put_planar_pixel(PLANAR_LEFT + k, 2 * r, top[k]);
            put_planar_pixel(PLANAR_LEFT + k, 2 * r + 1, bottom[k]);
        }
    }
}

static void redraw_640x480(const miniature_view *view) { draw_screen_640x480(view->view_top); }

// ---- The views' loop ------------------------------------------------------------------

// What differs between the views: the mode, the scroll rule's row, and how
// a redraw reaches the screen.
struct view_kind {
    uint8_t bios_mode;
    const scroll_rule *scroll;
    bool frame;
    void (*redraw)(const miniature_view *view);
};
static const view_kind VIEW_KINDS[] = {
    {BIOS_MODE_320X200, &SCROLL_RULES[SCROLL_320X200], true, redraw_320x200},
    {BIOS_MODE_640X480, &SCROLL_RULES[SCROLL_640X480], false, redraw_640x480},
};
static_assert(sizeof VIEW_KINDS / sizeof VIEW_KINDS[0] == MINIATURE_KINDS, "one row per view");

bool open_miniature_view(miniature_view *view, int kind) {
    const view_kind *k = &VIEW_KINDS[kind];
    view->kind = kind;
    view->frame = 0;
    set_bios_mode(k->bios_mode);
    if (k->frame) {
        view->frame = dos_alloc(FRAME_PARAGRAPHS);
        if (view->frame == 0) return false;
        far_fill(view->frame, 0, 0, FRAME_BYTES);
    }
    vscreen.line_count = clamped_line_count(k->scroll->least_lines);
    view->last_drawn = 0;
    view->view_top = VIEW_TOP_START;
    vscreen.page_guard = false;
    return true;
}

// The redraw happens only when the view top moved: an idle view draws nothing.
bool miniature_view_pass(miniature_view *view) {
    const view_kind *k = &VIEW_KINDS[view->kind];
    if (view->view_top != view->last_drawn) {
        view->last_drawn = view->view_top;
        k->redraw(view);
    }
    view->view_top = scrolled_top(view->view_top, k->scroll);
    release_page_keys();
    return !key_held(SCAN_ESC);
}

void close_miniature_view(miniature_view *view) {
    set_bios_mode(BIOS_MODE_TEXT);
    if (view->frame != 0) dos_free(view->frame);
    view->frame = 0;
}

// Without memory for the 320x200 frame the view shows nothing and ends at once.
static void run_view(int kind) {
    miniature_view view;
    if (open_miniature_view(&view, kind))
        while (miniature_view_pass(&view)) {}
    close_miniature_view(&view);
}

void view_320x200() { run_view(MINIATURE_320X200); }
void view_640x480() { run_view(MINIATURE_640X480); }
