// The board's display on a web page, one of the display core's displays
// (pc/host/display/display.cpp): the visible screen as RGBA pixels that the
// page puts on its canvas, and the page's key events as the PC keyboard's
// make and break codes. The core's waits pump the page: the board sleeps
// through emscripten_sleep, as Asyncify unwinds the program's stack to the
// browser and rewinds it when the time is up, so the page never freezes.
//
// The page is always there (it opens with the board) and the board keeps
// its own clock here, which the core paces to real time: a view still sees
// every retrace and runs at 70 frames a second on average.
//
// Snapshots: the page is the picture, so no files are written; where the
// board would take one, the screen is shown at once and the page counts the
// moment (scripts and tests wait on the count).
#include <emscripten.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pc/host/board_poll.h"
#include "pc/host/board_state.h"
#include "pc/host/display/display.h"
#include "pc/host/display/display_backend.h"
#include "pc/host/image/text_picture.h"
#include "pc/host/keyboard.h"
#include "pc/host/screen_view.h"
#include "pc/host/snapshots.h"
#include "pc/host/timer.h"

enum : uint64_t {
    MS = 1000000,
    YIELD_NS = 20 * MS,  // a program that never waits still lets the page run
};

enum {
    CODES_MAX = 256,
    BYTES_PER_PIXEL = 4,
    TEXT_RGB_MAX = 132 * TEXT_CELL_WIDTH * 60 * CP437_GLYPH_HEIGHT * 3,
};

// The page's side (board_library.js).
extern "C" {
// Shows width x height RGBA pixels on the canvas.
void web_present(const uint8_t *rgba, int width, int height);
// Moves up to max make and break codes the page queued into codes; -1 when
// the page has stopped the program.
int web_take_codes(uint8_t *codes, int max);
// The program started waiting for a key (or a key script's token is due).
void web_key_wait();
// A new frame in which the program polls with a keyboard handler installed.
void web_handler_frame();
}

struct page_unit {
    const display_events *events;
    uint64_t last_yield_ns;
    bool extended;           // the last code taken was E0h: the next is a grey key's
    uint64_t handler_frame;  // 1 + the last frame told to the page
    uint8_t *rgba;           // the picture handed to the page
    uint8_t *text_rgb;       // a text screen drawn with the font
};

static page_unit page;

static bool page_open(const display_events *events) {
    page.events = events;
    page.extended = false;
    page.handler_frame = 0;
    if (page.rgba == nullptr) {
        page.rgba = (uint8_t *)malloc((size_t)VIDEO_MEMORY_MAX * BYTES_PER_PIXEL);
        page.text_rgb = (uint8_t *)malloc(TEXT_RGB_MAX);
    }
    return page.rgba != nullptr && page.text_rgb != nullptr;
}

// ---- Presenting ------------------------------------------------------------------------

// A graphics screen through the palette; a text screen drawn with the font.
static void draw_rgba(const screen_view *view, const rgb_palette palette) {
    uint8_t *out = page.rgba;
    size_t pixels = (size_t)view->width * view->height;
    if (!view->graphics) {
        text_picture(view->cells, view->columns, view->rows, view->cell_height,
                     cp437_font_default(), page.text_rgb);
        for (size_t i = 0; i < pixels; i++, out += BYTES_PER_PIXEL) {
            memcpy(out, page.text_rgb + i * 3, 3);
            out[3] = 0xFF;
        }
        return;
    }
    for (int y = 0; y < view->height; y++) {
        const uint8_t *row = view->pixels + (size_t)y * view->pitch;
        for (int x = 0; x < view->width; x++, out += BYTES_PER_PIXEL) {
            memcpy(out, palette[row[x]], 3);
            out[3] = 0xFF;
        }
    }
}

// Hands the page the screen (the core presents it when it changed).
static void page_present(const screen_view *view, const rgb_palette palette) {
    if (!view->graphics && (size_t)view->width * view->height * 3 > TEXT_RGB_MAX) return;
    draw_rgba(view, palette);
    web_present(page.rgba, view->width, view->height);
}

// ---- The page's keys ---------------------------------------------------------------------

// KeyboardEvent.code, as a US keyboard sends it, and the PC key each is.
struct page_key {
    const char *code;
    uint16_t pc_key;
};

// clang-format off
static const page_key PAGE_KEYS[] = {
    {"Escape", SCAN_ESC}, {"Digit1", SCAN_1}, {"Digit2", SCAN_2}, {"Digit3", SCAN_3},
    {"Digit4", SCAN_4}, {"Digit5", SCAN_5}, {"Digit6", SCAN_6}, {"Digit7", SCAN_7},
    {"Digit8", SCAN_8}, {"Digit9", SCAN_9}, {"Digit0", SCAN_0}, {"Minus", SCAN_MINUS},
    {"Equal", SCAN_EQUALS}, {"Backspace", SCAN_BACKSPACE}, {"Tab", SCAN_TAB}, {"KeyQ", SCAN_Q},
    {"KeyW", SCAN_W}, {"KeyE", SCAN_E}, {"KeyR", SCAN_R}, {"KeyT", SCAN_T}, {"KeyY", SCAN_Y},
    {"KeyU", SCAN_U}, {"KeyI", SCAN_I}, {"KeyO", SCAN_O}, {"KeyP", SCAN_P},
    {"BracketLeft", SCAN_LEFT_BRACKET}, {"BracketRight", SCAN_RIGHT_BRACKET},
    {"Enter", SCAN_ENTER}, {"ControlLeft", SCAN_CTRL}, {"KeyA", SCAN_A}, {"KeyS", SCAN_S},
    {"KeyD", SCAN_D}, {"KeyF", SCAN_F}, {"KeyG", SCAN_G}, {"KeyH", SCAN_H}, {"KeyJ", SCAN_J},
    {"KeyK", SCAN_K}, {"KeyL", SCAN_L}, {"Semicolon", SCAN_SEMICOLON},
    {"Quote", SCAN_APOSTROPHE}, {"Backquote", SCAN_GRAVE}, {"ShiftLeft", SCAN_LEFT_SHIFT},
    {"Backslash", SCAN_BACKSLASH}, {"KeyZ", SCAN_Z}, {"KeyX", SCAN_X}, {"KeyC", SCAN_C},
    {"KeyV", SCAN_V}, {"KeyB", SCAN_B}, {"KeyN", SCAN_N}, {"KeyM", SCAN_M},
    {"Comma", SCAN_COMMA}, {"Period", SCAN_PERIOD}, {"Slash", SCAN_SLASH},
    {"ShiftRight", SCAN_RIGHT_SHIFT}, {"NumpadMultiply", SCAN_KEYPAD_STAR},
    {"AltLeft", SCAN_ALT}, {"Space", SCAN_SPACE}, {"CapsLock", SCAN_CAPS_LOCK}, {"F1", SCAN_F1},
    {"F2", SCAN_F2}, {"F3", SCAN_F3}, {"F4", SCAN_F4}, {"F5", SCAN_F5}, {"F6", SCAN_F6},
    {"F7", SCAN_F7}, {"F8", SCAN_F8}, {"F9", SCAN_F9}, {"F10", SCAN_F10},
    {"NumLock", SCAN_NUM_LOCK}, {"ScrollLock", SCAN_SCROLL_LOCK}, {"Numpad7", SCAN_HOME},
    {"Numpad8", SCAN_UP}, {"Numpad9", SCAN_PGUP}, {"NumpadSubtract", SCAN_KEYPAD_MINUS},
    {"Numpad4", SCAN_LEFT}, {"Numpad5", SCAN_KEYPAD_5}, {"Numpad6", SCAN_RIGHT},
    {"NumpadAdd", SCAN_KEYPAD_PLUS}, {"Numpad1", SCAN_END}, {"Numpad2", SCAN_DOWN},
    {"Numpad3", SCAN_PGDN}, {"Numpad0", SCAN_INS}, {"NumpadDecimal", SCAN_DEL},
    {"F11", SCAN_F11}, {"F12", SCAN_F12}, {"NumpadEnter", GREY_ENTER},
    {"ControlRight", GREY_CTRL}, {"NumpadDivide", GREY_SLASH}, {"AltRight", GREY_ALT},
    {"Home", GREY_HOME}, {"ArrowUp", GREY_UP}, {"PageUp", GREY_PGUP}, {"ArrowLeft", GREY_LEFT},
    {"ArrowRight", GREY_RIGHT}, {"End", GREY_END}, {"ArrowDown", GREY_DOWN},
    {"PageDown", GREY_PGDN}, {"Insert", GREY_INS}, {"Delete", GREY_DEL},
};
// clang-format on

enum { PAGE_KEY_LINE_MAX = 24 };  // "NumpadMultiply e0 37\n" and room to spare

// The page's keys for the page, a line each: the code, then the make
// code's bytes in hex ("ArrowUp e0 48"); a break code sets 80h in the last.
extern "C" EMSCRIPTEN_KEEPALIVE const char *web_key_table() {
    static char text[sizeof PAGE_KEYS / sizeof PAGE_KEYS[0] * PAGE_KEY_LINE_MAX];
    size_t used = 0;
    for (const page_key &key : PAGE_KEYS) {
        used += snprintf(text + used, sizeof text - used, "%s", key.code);
        if (key.pc_key & GREY_KEY)
            used += snprintf(text + used, sizeof text - used, " %02x", SCAN_EXTENDED_PREFIX);
        used += snprintf(text + used, sizeof text - used, " %02x\n", (uint8_t)key.pc_key);
    }
    return text;
}

// ---- Keys and waiting ----------------------------------------------------------------------

// The codes the page queued, to the core as makes and breaks of PC keys
// (E0h before a grey key's code). A program the page has stopped (it runs
// another) ends here.
static void take_codes() {
    uint8_t codes[CODES_MAX];
    int count = web_take_codes(codes, CODES_MAX);
    if (count < 0) board_stop(0, "stopped by the page");
    for (int i = 0; i < count; i++) {
        uint8_t code = codes[i];
        if (code == SCAN_EXTENDED_PREFIX) {
            page.extended = true;
            continue;
        }
        uint8_t scan = code & ~SCAN_BREAK_BIT;
        if (code & SCAN_BREAK_BIT)
            page.events->key_break(scan, page.extended);
        else
            page.events->key_make(scan, page.extended);
        page.extended = false;
    }
}

// Tells the page each frame in which a keyboard handler takes the keys, so
// that scripts know when the program listens.
static void tell_handler_frame() {
    uint64_t frame = timer_now_ns() / FRAME_NS + 1;
    if (!keyboard_to_handler() || frame == page.handler_frame) return;
    page.handler_frame = frame;
    web_handler_frame();
}

// Keys come in only while the board sleeps (the page's events run then):
// a wait sleeps, and a program that has not slept for YIELD_NS gives the
// browser its turn; then the keys that came are taken.
static void page_pump(int wait_ms) {
    if (wait_ms > 0 || page.events->clock_ns() - page.last_yield_ns >= YIELD_NS) {
        emscripten_sleep(wait_ms);
        page.last_yield_ns = page.events->clock_ns();
    }
    tell_handler_frame();
    take_codes();
}

// Leaving the page ends it all: nothing to put back.
static void page_close() {}

static const display_backend PAGE_DISPLAY = {"page", page_open, page_present, page_pump,
                                             page_close};

// The page is always there; display=none keeps the board headless.
display_choice display_choose(int setting, bool) {
    display_choice choice = {};
    if (setting != DISPLAY_NONE) choice.candidates[choice.count++] = &PAGE_DISPLAY;
    choice.open_at_reset = true;
    choice.paces_clock = true;
    return choice;
}

// The page always opens.
void display_tell_not_opened(const display_backend *, bool) {}

// ---- Snapshots ---------------------------------------------------------------------------

void snapshots_reset() {}

void snapshot_on_wait() {
    display_show();
    web_key_wait();
}

bool snapshot_write(const char *, const char *) { return false; }
