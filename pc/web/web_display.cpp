// The board's display on a web page: the visible screen as RGBA pixels that
// the page puts on its canvas, and the page's key events as the PC
// keyboard's make and break codes. Where the program waits (a key read, the
// retrace or the tick count, a spin on key checks) the board sleeps through
// emscripten_sleep: Asyncify unwinds the program's stack to the browser and
// rewinds it when the time is up, so the page never freezes.
//
// The board keeps its own clock here (it moves only where the program
// waits, as headless), and the display paces it to real time: a wait for
// the board's time T sleeps until T after the pacing origin. A wake-up late
// by a few milliseconds is made good at the next wait, so a view still sees
// every retrace and runs at 70 frames a second on average.
//
// Snapshots: the page is the picture, so no files are written; where the
// board would take one, the screen is shown at once and the page counts the
// moment (scripts and tests wait on the count).
#include "pc/host/display/display.h"

#include <emscripten.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "pc/host/board_poll.h"
#include "pc/host/board_state.h"
#include "pc/host/image/text_picture.h"
#include "pc/host/keyboard.h"
#include "pc/host/screen_view.h"
#include "pc/host/snapshots.h"
#include "pc/host/timer.h"

enum : uint64_t {
    MS = 1000000,
    PRESENT_NS = FRAME_NS,      // presents at most once a board frame (70 a second)
    LAG_MAX_NS = 3 * FRAME_NS,  // further behind real time, the pacing starts afresh
    YIELD_NS = 20 * MS,         // a program behind real time still lets the page run
};

enum {
    WAIT_MS = 10,      // a blocking key read looks at the page's keys this often
    SPIN_CHECKS = 64,  // empty key checks in a row before resting
    REST_MS = 1,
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

struct web_display_unit {
    bool open;
    bool in_pump;        // a program's keyboard handler may poll again
    uint64_t origin_ns;  // real time at board time 0, for pacing
    uint64_t last_yield_ns;
    uint8_t codes[CODES_MAX];  // key codes taken from the page, not yet delivered
    int code_count;
    uint64_t made_frame[SCAN_CODES];  // 1 + the frame of each key's last make code
    uint64_t handler_frame;           // 1 + the last frame told to the page
    uint64_t last_present_ns;
    screen_view shown;  // the screen last presented, to skip unchanged frames
    uint8_t *shown_bytes;
    size_t shown_size;
    uint8_t shown_palette[256][3];
    uint8_t *rgba;      // the picture handed to the page
    uint8_t *text_rgb;  // a text screen drawn with the font
};

static web_display_unit web;

static uint64_t real_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000000 + (uint64_t)now.tv_nsec;
}

// The page is always there; display=none keeps the board headless.
void display_reset(bool) {
    web.open = board.settings.display != DISPLAY_NONE;
    web.origin_ns = real_ns() - timer_now_ns();
    web.last_present_ns = 0;
    web.shown_size = 0;
    if (web.open && web.rgba == nullptr) {
        web.shown_bytes = (uint8_t *)malloc(VIDEO_MEMORY_MAX);
        web.rgba = (uint8_t *)malloc((size_t)VIDEO_MEMORY_MAX * BYTES_PER_PIXEL);
        web.text_rgb = (uint8_t *)malloc(TEXT_RGB_MAX);
    }
}

bool display_interactive() { return web.open; }

bool display_real_time() { return false; }

// ---- Presenting ------------------------------------------------------------------------

// The bytes a view is drawn from: whole rows of pixels, or the cells.
static const uint8_t *view_bytes(const screen_view *view, size_t *size) {
    if (view->graphics) {
        *size = (size_t)view->pitch * (view->height - 1) + view->width;
        if (*size > VIDEO_MEMORY_MAX) *size = VIDEO_MEMORY_MAX;
        return view->pixels;
    }
    *size = (size_t)view->columns * view->rows * 2;
    return view->cells;
}

static bool unchanged(const screen_view *view, const uint8_t *bytes, size_t size,
                      const uint8_t (*palette)[3]) {
    const screen_view *s = &web.shown;
    return size == web.shown_size && view->graphics == s->graphics && view->width == s->width &&
           view->height == s->height && view->pitch == s->pitch &&
           view->cell_height == s->cell_height && memcmp(bytes, web.shown_bytes, size) == 0 &&
           memcmp(palette, web.shown_palette, sizeof web.shown_palette) == 0;
}

// A graphics screen through the palette; a text screen drawn with the font.
static void draw_rgba(const screen_view *view, const uint8_t (*palette)[3]) {
    uint8_t *out = web.rgba;
    size_t pixels = (size_t)view->width * view->height;
    if (!view->graphics) {
        text_picture(view->cells, view->columns, view->rows, view->cell_height,
                     cp437_font_default(), web.text_rgb);
        for (size_t i = 0; i < pixels; i++, out += BYTES_PER_PIXEL) {
            memcpy(out, web.text_rgb + i * 3, 3);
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

// Hands the page the screen when it differs from the one shown.
static void present() {
    screen_view view;
    uint8_t palette[256][3];
    size_t size;
    video_screen_view(&view);
    video_palette_rgb(palette);
    if (!view.graphics) memset(palette, 0, sizeof palette);  // text colours are fixed
    if ((size_t)view.width * view.height * 3 > TEXT_RGB_MAX && !view.graphics) return;
    const uint8_t *bytes = view_bytes(&view, &size);
    if (unchanged(&view, bytes, size, palette)) return;
    memcpy(web.shown_bytes, bytes, size);
    memcpy(web.shown_palette, palette, sizeof palette);
    web.shown = view;
    web.shown_size = size;
    draw_rgba(&view, palette);
    web_present(web.rgba, view.width, view.height);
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

// A key pressed and let go between two frames would be missed by a program
// that looks at its keyboard handler's key table once a frame, at the start
// of the retrace: with a handler installed, a break code waits until the
// next retrace has begun since its make code, and the codes behind it wait
// with it. Frames here are counted from retrace to retrace.
static uint64_t key_frame() { return (timer_now_ns() + RETRACE_NS) / FRAME_NS + 1; }

static bool break_due_later(uint8_t code) {
    uint8_t scan = code & ~SCAN_BREAK_BIT;
    return (code & SCAN_BREAK_BIT) && code != SCAN_EXTENDED_PREFIX && keyboard_to_handler() &&
           web.made_frame[scan] == key_frame();
}

// The codes the page queued go to the keyboard: a program's handler gets
// them through port 60h, the BIOS buffers the keys of make codes. A program
// the page has stopped (it runs another) ends here.
static void take_keys() {
    int count = web_take_codes(web.codes + web.code_count, CODES_MAX - web.code_count);
    if (count < 0) board_stop(0, "stopped by the page");
    web.code_count += count;
    int sent = 0;
    for (; sent < web.code_count; sent++) {
        uint8_t code = web.codes[sent];
        bool prefix = code == SCAN_EXTENDED_PREFIX && sent + 1 < web.code_count;
        if (break_due_later(prefix ? web.codes[sent + 1] : code)) break;  // E0h waits with its code
        if (!(code & SCAN_BREAK_BIT)) web.made_frame[code] = key_frame();
        keyboard_event(code);
    }
    web.code_count -= sent;
    memmove(web.codes, web.codes + sent, web.code_count);
}

// Lets the browser run for ms, then takes the keys that came meanwhile.
static void sleep_and_take_keys(int ms) {
    web.in_pump = true;
    emscripten_sleep(ms);
    web.last_yield_ns = real_ns();
    take_keys();
    web.in_pump = false;
}

// Tells the page each frame in which a keyboard handler takes the keys, so
// that scripts know when the program listens.
static void tell_handler_frame() {
    uint64_t frame = timer_now_ns() / FRAME_NS + 1;
    if (!keyboard_to_handler() || frame == web.handler_frame) return;
    web.handler_frame = frame;
    web_handler_frame();
}

// Keys come in only while the board sleeps (the page's events run then), so
// the program's polls take none: each sleep ends by taking them.
void display_poll() {
    if (!web.open || web.in_pump) return;
    tell_handler_frame();
    uint64_t now = real_ns();
    if (now - web.last_present_ns >= PRESENT_NS) {
        web.last_present_ns = now;
        present();
    }
}

// During long work (a load, a decode) the page still runs: the work gives
// the browser its turn every YIELD_NS of real time, and keys wait in the
// BIOS buffer as on a PC.
void display_poll_work() {
    if (!web.open || web.in_pump) return;
    uint64_t now = real_ns();
    if (now - web.last_yield_ns < YIELD_NS) return;
    present();
    sleep_and_take_keys(0);
}

// The page's key releases keep their own frame rule (break_due_later).
void display_clock_look(display_look) {}

// The page cannot close the program's display; leaving the page ends it all.
bool display_closed_by_user() { return false; }

// The screen shows what the program shows while it waits for a key.
void display_wait() {
    if (!web.open || web.in_pump) return;
    present();
    sleep_and_take_keys(WAIT_MS);
}

// Board time moves on by ns: sleep until real time reaches it. Far behind
// (after a key wait or a long computation) the pacing starts again from
// now; a little behind, the program catches up without sleeping, though
// never so long that the page stops.
void display_rest(uint64_t ns) {
    if (!web.open || web.in_pump) return;
    uint64_t due = web.origin_ns + timer_now_ns() + ns, now = real_ns();
    if (now > due + LAG_MAX_NS) {
        web.origin_ns += now - due;
        due = now;
    }
    present();
    if (due > now)
        sleep_and_take_keys((int)((due - now + MS - 1) / MS));
    else if (now - web.last_yield_ns >= YIELD_NS)
        sleep_and_take_keys(0);
}

void display_idle(uint32_t empty_checks) {
    if (web.open && !web.in_pump && empty_checks > SPIN_CHECKS) {
        present();
        sleep_and_take_keys(REST_MS);
    }
}

// ---- Snapshots ---------------------------------------------------------------------------

void snapshots_reset() {}

void snapshot_on_wait() {
    if (web.open) present();
    web_key_wait();
}

bool snapshot_write(const char *, const char *) { return false; }
