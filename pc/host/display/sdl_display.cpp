// The window display (SDL2): the screen at the largest whole-number scale
// that fits the desktop's usable area, centred on it, kept sharp and square
// when the window is resized or full screen (F11 or Alt+Enter). A screen
// larger than the desktop is shown whole, smoothly scaled down to fit. Key
// presses and releases become the PC keyboard's make and break codes (scan
// code set 1).
//
// The SDL2 library is loaded when the window opens, so that headless and
// terminal runs load nothing of it (and start faster): its functions are
// looked up by name into the table below.
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include "pc/host/display/display_backend.h"
#include "pc/host/image/cp437_font.h"
#include "pc/host/image/text_picture.h"
#include "pc/host/screen_view.h"
#include "pc/pc_names.h"

enum {
    DESKTOP_SHARE_PERCENT = 90,  // the window takes at most this much of the desktop
};

struct sdl_display {
    SDL_Window *window;
    SDL_Renderer *renderer;
    SDL_Texture *texture;
    int width, height;  // the texture: the screen's pixels
    bool shown, fullscreen;
    bool smooth;   // the window is smaller than the screen: scaled down smoothly
    uint8_t *rgb;  // a text screen drawn with the font
    size_t rgb_size;
};

static sdl_display sdl;
static const display_events *events;  // the display core's, while open

// ---- The library, loaded on first use ---------------------------------------------------

static const char SDL_LIBRARY[] = "libSDL2-2.0.so.0";

// clang-format off
#define SDL_FUNCTIONS(F)                                                                       \
    F(Init) F(Quit) F(SetHint) F(GetCurrentVideoDriver) F(CreateWindow) F(DestroyWindow)      \
    F(ShowWindow) F(HideWindow) F(RaiseWindow) F(SetWindowSize) F(SetWindowPosition)          \
    F(SetWindowFullscreen) F(GetWindowDisplayIndex) F(GetDisplayUsableBounds)                 \
    F(CreateRenderer) F(DestroyRenderer) F(RenderSetLogicalSize) F(RenderSetIntegerScale)     \
    F(GetRendererOutputSize) F(SetRenderDrawColor) F(RenderClear) F(RenderCopy)               \
    F(RenderPresent) F(CreateTexture) F(DestroyTexture) F(SetTextureScaleMode) F(LockTexture) \
    F(UnlockTexture) F(PollEvent) F(WaitEventTimeout) F(GetWindowWMInfo)
// clang-format on

struct sdl_library {
#define SDL_POINTER(name) decltype(&SDL_##name) name;
    SDL_FUNCTIONS(SDL_POINTER)
#undef SDL_POINTER
};

static sdl_library sdl2;

// Loads the library and every function of the table; false when any is missing.
static bool load_library() {
    static void *library;
    if (library == nullptr) library = dlopen(SDL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    bool complete = true;
#define SDL_LOOKUP(name)                                                                           \
    sdl2.name = (decltype(sdl2.name))dlsym(library, "SDL_" #name);                                 \
    complete = complete && sdl2.name != nullptr;
    SDL_FUNCTIONS(SDL_LOOKUP)
#undef SDL_LOOKUP
    return complete;
}

// ---- The window destroyed by another X client ---------------------------------------------

// Xlib's default error handler ends the program (exit 1) on the errors that
// requests for a destroyed window bring. While the window is open on X11,
// an error about it means another client destroyed it: the display takes
// that as the window closing, and from then on every error is about it.
typedef int (*x_error_handler)(Display *, XErrorEvent *);

struct x_watch {
    x_error_handler (*set_handler)(x_error_handler);  // Xlib's XSetErrorHandler
    x_error_handler previous;
    unsigned long window;  // the window's X id
    bool lost, reported;
};

static x_watch xwatch;

static int on_x_error(Display *display, XErrorEvent *error) {
    bool about_window = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (about_window && error->resourceid == xwatch.window) xwatch.lost = true;
    if (xwatch.lost || xwatch.previous == nullptr) return 0;
    return xwatch.previous(display, error);
}

// Xlib is loaded already when SDL runs on X11; the handler comes from it.
static void watch_x_window() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl2.GetWindowWMInfo(sdl.window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void *xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    xwatch.set_handler = (decltype(xwatch.set_handler))dlsym(xlib, "XSetErrorHandler");
    if (xwatch.set_handler == nullptr) return;
    xwatch.window = info.info.x11.window;
    xwatch.previous = xwatch.set_handler(on_x_error);
}

static void unwatch_x_window() {
    if (xwatch.set_handler != nullptr) xwatch.set_handler(xwatch.previous);
    memset(&xwatch, 0, sizeof xwatch);
}

// ---- Keys: SDL scancodes to the PC's keys ---------------------------------------------------

// clang-format off
static const struct { SDL_Scancode key; uint16_t pc_key; } KEY_CODES[] = {
    {SDL_SCANCODE_ESCAPE, SCAN_ESC}, {SDL_SCANCODE_1, SCAN_1}, {SDL_SCANCODE_2, SCAN_2},
    {SDL_SCANCODE_3, SCAN_3}, {SDL_SCANCODE_4, SCAN_4}, {SDL_SCANCODE_5, SCAN_5},
    {SDL_SCANCODE_6, SCAN_6}, {SDL_SCANCODE_7, SCAN_7}, {SDL_SCANCODE_8, SCAN_8},
    {SDL_SCANCODE_9, SCAN_9}, {SDL_SCANCODE_0, SCAN_0}, {SDL_SCANCODE_MINUS, SCAN_MINUS},
    {SDL_SCANCODE_EQUALS, SCAN_EQUALS}, {SDL_SCANCODE_BACKSPACE, SCAN_BACKSPACE},
    {SDL_SCANCODE_TAB, SCAN_TAB}, {SDL_SCANCODE_Q, SCAN_Q}, {SDL_SCANCODE_W, SCAN_W},
    {SDL_SCANCODE_E, SCAN_E}, {SDL_SCANCODE_R, SCAN_R}, {SDL_SCANCODE_T, SCAN_T},
    {SDL_SCANCODE_Y, SCAN_Y}, {SDL_SCANCODE_U, SCAN_U}, {SDL_SCANCODE_I, SCAN_I},
    {SDL_SCANCODE_O, SCAN_O}, {SDL_SCANCODE_P, SCAN_P},
    {SDL_SCANCODE_LEFTBRACKET, SCAN_LEFT_BRACKET}, {SDL_SCANCODE_RIGHTBRACKET, SCAN_RIGHT_BRACKET},
    {SDL_SCANCODE_RETURN, SCAN_ENTER}, {SDL_SCANCODE_LCTRL, SCAN_CTRL}, {SDL_SCANCODE_A, SCAN_A},
    {SDL_SCANCODE_S, SCAN_S}, {SDL_SCANCODE_D, SCAN_D}, {SDL_SCANCODE_F, SCAN_F},
    {SDL_SCANCODE_G, SCAN_G}, {SDL_SCANCODE_H, SCAN_H}, {SDL_SCANCODE_J, SCAN_J},
    {SDL_SCANCODE_K, SCAN_K}, {SDL_SCANCODE_L, SCAN_L}, {SDL_SCANCODE_SEMICOLON, SCAN_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, SCAN_APOSTROPHE}, {SDL_SCANCODE_GRAVE, SCAN_GRAVE},
    {SDL_SCANCODE_LSHIFT, SCAN_LEFT_SHIFT}, {SDL_SCANCODE_BACKSLASH, SCAN_BACKSLASH},
    {SDL_SCANCODE_Z, SCAN_Z}, {SDL_SCANCODE_X, SCAN_X}, {SDL_SCANCODE_C, SCAN_C},
    {SDL_SCANCODE_V, SCAN_V}, {SDL_SCANCODE_B, SCAN_B}, {SDL_SCANCODE_N, SCAN_N},
    {SDL_SCANCODE_M, SCAN_M}, {SDL_SCANCODE_COMMA, SCAN_COMMA}, {SDL_SCANCODE_PERIOD, SCAN_PERIOD},
    {SDL_SCANCODE_SLASH, SCAN_SLASH}, {SDL_SCANCODE_RSHIFT, SCAN_RIGHT_SHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, SCAN_KEYPAD_STAR}, {SDL_SCANCODE_LALT, SCAN_ALT},
    {SDL_SCANCODE_SPACE, SCAN_SPACE}, {SDL_SCANCODE_CAPSLOCK, SCAN_CAPS_LOCK},
    {SDL_SCANCODE_F1, SCAN_F1}, {SDL_SCANCODE_F2, SCAN_F2}, {SDL_SCANCODE_F3, SCAN_F3},
    {SDL_SCANCODE_F4, SCAN_F4}, {SDL_SCANCODE_F5, SCAN_F5}, {SDL_SCANCODE_F6, SCAN_F6},
    {SDL_SCANCODE_F7, SCAN_F7}, {SDL_SCANCODE_F8, SCAN_F8}, {SDL_SCANCODE_F9, SCAN_F9},
    {SDL_SCANCODE_F10, SCAN_F10}, {SDL_SCANCODE_NUMLOCKCLEAR, SCAN_NUM_LOCK},
    {SDL_SCANCODE_SCROLLLOCK, SCAN_SCROLL_LOCK}, {SDL_SCANCODE_KP_7, SCAN_HOME},
    {SDL_SCANCODE_KP_8, SCAN_UP}, {SDL_SCANCODE_KP_9, SCAN_PGUP},
    {SDL_SCANCODE_KP_MINUS, SCAN_KEYPAD_MINUS}, {SDL_SCANCODE_KP_4, SCAN_LEFT},
    {SDL_SCANCODE_KP_5, SCAN_KEYPAD_5}, {SDL_SCANCODE_KP_6, SCAN_RIGHT},
    {SDL_SCANCODE_KP_PLUS, SCAN_KEYPAD_PLUS}, {SDL_SCANCODE_KP_1, SCAN_END},
    {SDL_SCANCODE_KP_2, SCAN_DOWN}, {SDL_SCANCODE_KP_3, SCAN_PGDN}, {SDL_SCANCODE_KP_0, SCAN_INS},
    {SDL_SCANCODE_KP_PERIOD, SCAN_DEL}, {SDL_SCANCODE_F12, SCAN_F12},
    {SDL_SCANCODE_KP_ENTER, GREY_ENTER}, {SDL_SCANCODE_RCTRL, GREY_CTRL},
    {SDL_SCANCODE_KP_DIVIDE, GREY_SLASH}, {SDL_SCANCODE_RALT, GREY_ALT},
    {SDL_SCANCODE_HOME, GREY_HOME}, {SDL_SCANCODE_UP, GREY_UP},
    {SDL_SCANCODE_PAGEUP, GREY_PGUP}, {SDL_SCANCODE_LEFT, GREY_LEFT},
    {SDL_SCANCODE_RIGHT, GREY_RIGHT}, {SDL_SCANCODE_END, GREY_END},
    {SDL_SCANCODE_DOWN, GREY_DOWN}, {SDL_SCANCODE_PAGEDOWN, GREY_PGDN},
    {SDL_SCANCODE_INSERT, GREY_INS}, {SDL_SCANCODE_DELETE, GREY_DEL},
};
// clang-format on

static uint16_t key_code(SDL_Scancode key) {
    for (const auto &entry : KEY_CODES)
        if (entry.key == key) return entry.pc_key;
    return 0;
}

// F11 and Alt+Enter switch full screen; they never reach the PC.
static bool fullscreen_key(const SDL_KeyboardEvent *key) {
    return key->keysym.scancode == SDL_SCANCODE_F11 ||
           (key->keysym.scancode == SDL_SCANCODE_RETURN && (key->keysym.mod & KMOD_ALT));
}

static void toggle_fullscreen() {
    sdl.fullscreen = !sdl.fullscreen;
    sdl2.SetWindowFullscreen(sdl.window, sdl.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    events->redraw();
}

static void key_event(const SDL_KeyboardEvent *key) {
    if (fullscreen_key(key)) {
        if (key->type == SDL_KEYDOWN && !key->repeat) toggle_fullscreen();
        return;
    }
    uint16_t code = key_code(key->keysym.scancode);
    if (code == 0) return;
    if (key->type == SDL_KEYDOWN)  // repeats too, as the keyboard's typematic does
        events->key_make((uint8_t)code, code & GREY_KEY);
    else
        events->key_break((uint8_t)code, code & GREY_KEY);
}

static void sdl_pump(int wait_ms) {
    SDL_Event event;
    bool have = wait_ms > 0 ? sdl2.WaitEventTimeout(&event, wait_ms) : sdl2.PollEvent(&event);
    for (; have; have = sdl2.PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            sdl2.HideWindow(sdl.window);
            events->window_closed();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: key_event(&event.key); break;
        case SDL_WINDOWEVENT: events->redraw(); break;
        default: break;
        }
    }
    if (xwatch.lost && !xwatch.reported) {
        xwatch.reported = true;
        events->window_closed();
    }
}

// ---- Window and picture ------------------------------------------------------------------

// SDL falls back to drivers that draw nowhere (offscreen, dummy) when the
// desktop named by DISPLAY does not answer: a window nobody can see or type
// into is no window at all.
static bool visible_driver(const char *driver) {
    static const char *const INVISIBLE[] = {"offscreen", "dummy", "evdev"};
    if (driver == nullptr) return false;
    for (const char *name : INVISIBLE)
        if (strcmp(driver, name) == 0) return false;
    return true;
}

static bool sdl_open(const display_events *core_events) {
    if (!load_library()) return false;
    events = core_events;
    sdl2.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl2.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (sdl2.Init(SDL_INIT_VIDEO) != 0) return false;
    if (!visible_driver(sdl2.GetCurrentVideoDriver())) {
        sdl2.Quit();
        return false;
    }
    memset(&sdl, 0, sizeof sdl);
    sdl.window = sdl2.CreateWindow(program_invocation_short_name, SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, 640, 400,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (sdl.window != nullptr) sdl.renderer = sdl2.CreateRenderer(sdl.window, -1, 0);
    if (sdl.renderer == nullptr) {
        if (sdl.window != nullptr) sdl2.DestroyWindow(sdl.window);
        sdl2.Quit();
        return false;
    }
    watch_x_window();
    return true;
}

// A window another client destroyed is left as it is: every request for it
// (and SDL's own error handling around them) would only report it gone.
static void sdl_close() {
    if (xwatch.lost) {
        unwatch_x_window();
        return;
    }
    if (sdl.texture != nullptr) sdl2.DestroyTexture(sdl.texture);
    sdl2.DestroyRenderer(sdl.renderer);
    sdl2.DestroyWindow(sdl.window);
    sdl2.Quit();
    unwatch_x_window();
    free(sdl.rgb);
    memset(&sdl, 0, sizeof sdl);
}

// The window for a screen of width x height: the largest whole multiple of
// it that fits the desktop's usable area (DESKTOP_SHARE_PERCENT of it), or,
// for a screen larger than that, the largest size of its proportions that
// fits; centred on that area.
static SDL_Rect fitting_window(int width, int height) {
    SDL_Rect desktop;
    int display_index = sdl2.GetWindowDisplayIndex(sdl.window);
    if (sdl2.GetDisplayUsableBounds(display_index < 0 ? 0 : display_index, &desktop) != 0)
        return SDL_Rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height};
    int room_w = desktop.w * DESKTOP_SHARE_PERCENT / 100;
    int room_h = desktop.h * DESKTOP_SHARE_PERCENT / 100;
    int by_width = room_w / width, by_height = room_h / height;
    int scale = by_width < by_height ? by_width : by_height;
    SDL_Rect window = {0, 0, width * scale, height * scale};
    if (scale < 1 && (int64_t)room_w * height <= (int64_t)room_h * width)
        window = SDL_Rect{0, 0, room_w, (int)((int64_t)height * room_w / width)};
    else if (scale < 1)
        window = SDL_Rect{0, 0, (int)((int64_t)width * room_h / height), room_h};
    window.x = desktop.x + (desktop.w - window.w) / 2;
    window.y = desktop.y + (desktop.h - window.h) / 2;
    return window;
}

// A new screen size: a new texture, and the window sized to fit it.
static bool resize(int width, int height) {
    if (sdl.texture != nullptr) sdl2.DestroyTexture(sdl.texture);
    sdl.texture = sdl2.CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, width, height);
    if (sdl.texture == nullptr) return false;
    sdl.width = width;
    sdl.height = height;
    sdl.smooth = false;
    sdl2.RenderSetLogicalSize(sdl.renderer, width, height);
    sdl2.RenderSetIntegerScale(sdl.renderer, SDL_TRUE);
    if (!sdl.fullscreen) {
        SDL_Rect window = fitting_window(width, height);
        sdl2.SetWindowSize(sdl.window, window.w, window.h);
        sdl2.SetWindowPosition(sdl.window, window.x, window.y);
    }
    return true;
}

// Whole multiples, sharp, in a window at least the screen's size; in a
// smaller one (a screen larger than the desktop, a window made small) the
// whole screen, scaled down smoothly.
static void choose_scaling() {
    int out_w, out_h;
    if (sdl2.GetRendererOutputSize(sdl.renderer, &out_w, &out_h) != 0) return;
    bool smooth = out_w < sdl.width || out_h < sdl.height;
    if (smooth == sdl.smooth) return;
    sdl.smooth = smooth;
    sdl2.RenderSetIntegerScale(sdl.renderer, smooth ? SDL_FALSE : SDL_TRUE);
    sdl2.SetTextureScaleMode(sdl.texture, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

static uint32_t argb(const uint8_t rgb[3]) {
    return 0xFF000000u | (uint32_t)rgb[0] << 16 | (uint32_t)rgb[1] << 8 | rgb[2];
}

// Fills the texture: palette colours of the pixels, or the text drawn with
// the board's font.
static void fill_texture(const screen_view *view, const rgb_palette palette, uint8_t *at,
                         int stride) {
    if (view->graphics) {
        uint32_t colours[256];
        for (int i = 0; i < 256; i++)
            colours[i] = argb(palette[i]);
        for (int y = 0; y < view->height; y++) {
            const uint8_t *row = view->pixels + (size_t)y * view->pitch;
            uint32_t *out = (uint32_t *)(at + (size_t)y * stride);
            for (int x = 0; x < view->width; x++)
                out[x] = colours[row[x]];
        }
        return;
    }
    size_t size = (size_t)view->width * view->height * 3;
    if (size > sdl.rgb_size) {
        free(sdl.rgb);
        sdl.rgb = (uint8_t *)malloc(size);
        sdl.rgb_size = sdl.rgb ? size : 0;
        if (sdl.rgb == nullptr) return;
    }
    text_picture(view->cells, view->columns, view->rows, view->cell_height, cp437_font_default(),
                 sdl.rgb);
    for (int y = 0; y < view->height; y++) {
        uint32_t *out = (uint32_t *)(at + (size_t)y * stride);
        for (int x = 0; x < view->width; x++)
            out[x] = argb(sdl.rgb + ((size_t)y * view->width + x) * 3);
    }
}

static void sdl_present(const screen_view *view, const rgb_palette palette) {
    if ((view->width != sdl.width || view->height != sdl.height) &&
        !resize(view->width, view->height))
        return;
    void *pixels;
    int stride;
    if (sdl2.LockTexture(sdl.texture, nullptr, &pixels, &stride) != 0) return;
    fill_texture(view, palette, (uint8_t *)pixels, stride);
    sdl2.UnlockTexture(sdl.texture);
    choose_scaling();
    sdl2.SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    sdl2.RenderClear(sdl.renderer);
    sdl2.RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
    sdl2.RenderPresent(sdl.renderer);
    if (!sdl.shown) {
        sdl.shown = true;
        sdl2.ShowWindow(sdl.window);
        sdl2.RaiseWindow(sdl.window);
    }
}

const display_backend SDL_DISPLAY = {"sdl", sdl_open, sdl_present, sdl_pump, sdl_close};
