// A small program for the board's displays, driven from outside (tmux, a
// window under Xvfb). It puts a known picture on the screen and reports the
// keys it gets on standard output:
//   graphics  mode 13h: 16 bars of the text colours above red, green and
//             blue bands; waits for one key (INT 16h) and prints it
//   text      mode 3: coloured text with code page 437 characters; one key
//   large     VESA mode 107h (1280x1024): a white border around four
//             quadrants, red, green, blue and yellow; one key
//   handler   mode 13h with the bars and its own keyboard handler, polling
//             the retrace; reports "code XX" for each code as it sees it,
//             and prints the make and break codes up to
//             Escape's break
//   ticks     the same, polling the BIOS tick count instead of the retrace
//   view      text mode with its own keyboard handler keeping a table of
//             held keys, looked at once a frame at the retrace start as a
//             view does; counts the frames Down was seen held, reports
//             "seen N" at each count, and prints
//             "steps N" once Escape is seen held
//   starved   the same view starved of the CPU: it sleeps STARVED_US after
//             each read of the retrace bit, so the board's real-time clock
//             runs on past whole frames it never sees
// Reports go to standard error when it is not the terminal shown, so that
// a test can wait for each before it sends the next key.
#include <string.h>
#include <unistd.h>

#include "pc/libc.h"
#include "pc/pc.h"
#include "pc/pc_names.h"

enum {
    SCREEN_WIDTH = 320,
    SCREEN_HEIGHT = 200,
    BAR_WIDTH = SCREEN_WIDTH / 16,
    BAND_TOP = 100,
    BAND_HEIGHT = 33,
    FIRST_BAND_COLOUR = 100,
    CODES_MAX = 64,
    STARVED_US = 20000,
};

static void set_mode(uint8_t mode) {
    cpu_regs r;
    memset(&r, 0, sizeof r);
    r.al = mode;
    call_interrupt(INT_VIDEO, &r);
}

// Red, green and blue at full strength in three DAC registers.
static void load_band_colours() {
    static const uint8_t BANDS[3][3] = {{63, 0, 0}, {0, 63, 0}, {0, 0, 63}};
    port_out(DAC_WRITE_INDEX, FIRST_BAND_COLOUR);
    for (const auto &band : BANDS)
        for (uint8_t component : band)
            port_out(DAC_DATA, component);
}

static void draw_graphics() {
    set_mode(BIOS_MODE_320X200);
    load_band_colours();
    for (int y = 0; y < SCREEN_HEIGHT; y++)
        for (int x = 0; x < SCREEN_WIDTH; x++) {
            int band = (y - BAND_TOP) / BAND_HEIGHT;
            uint8_t colour = y < BAND_TOP ? (uint8_t)(x / BAR_WIDTH)
                                          : (uint8_t)(FIRST_BAND_COLOUR + (band < 3 ? band : 2));
            far_write_byte(VIDEO_SEGMENT, (uint16_t)(y * SCREEN_WIDTH + x), colour);
        }
}

enum {
    LARGE_WIDTH = 1280,
    LARGE_HEIGHT = 1024,
    LARGE_BORDER = 32,
    LARGE_COLOURS = 5,  // from FIRST_BAND_COLOUR: red, green, blue, yellow, white
};

static void vesa_call(uint16_t function, uint16_t bx, uint16_t dx) {
    cpu_regs r;
    memset(&r, 0, sizeof r);
    r.ax = function;
    r.bx = bx;
    r.dx = dx;
    call_interrupt(INT_VIDEO, &r);
}

// The 1280x1024 picture through the 64 KiB window, a row at a time.
static void draw_large() {
    static const uint8_t COLOURS[LARGE_COLOURS][3] = {
        {63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {63, 63, 0}, {63, 63, 63}};
    vesa_call(VESA_SET_MODE, VESA_MODE_1280X1024, 0);
    port_out(DAC_WRITE_INDEX, FIRST_BAND_COLOUR);
    for (const auto &colour : COLOURS)
        for (uint8_t component : colour)
            port_out(DAC_DATA, component);
    static uint8_t row[LARGE_WIDTH];
    for (uint32_t y = 0; y < LARGE_HEIGHT; y++) {
        for (uint32_t x = 0; x < LARGE_WIDTH; x++) {
            bool border = x < LARGE_BORDER || y < LARGE_BORDER || x >= LARGE_WIDTH - LARGE_BORDER ||
                          y >= LARGE_HEIGHT - LARGE_BORDER;
            int quadrant = (x >= LARGE_WIDTH / 2) + 2 * (y >= LARGE_HEIGHT / 2);
            row[x] = (uint8_t)(FIRST_BAND_COLOUR + (border ? 4 : quadrant));
        }
        for (uint32_t x = 0; x < LARGE_WIDTH;) {
            uint32_t at = y * LARGE_WIDTH + x;
            uint32_t count = 0x10000 - (at & 0xFFFF);
            if (count > LARGE_WIDTH - x) count = LARGE_WIDTH - x;
            vesa_call(VESA_WINDOW_CONTROL, 0, (uint16_t)(at >> 16));
            far_write(VIDEO_SEGMENT, (uint16_t)at, row + x, (uint16_t)count);
            x += count;
        }
    }
}

static void draw_text() {
    static const char LINE[] = "\x01 Board text \x03\x04\x05\x06 \xB0\xB1\xB2\xDB";
    set_mode(BIOS_MODE_TEXT);
    for (int row = 0; row < 25; row++)
        for (int i = 0; LINE[i] != '\0'; i++) {
            uint16_t at = (uint16_t)((row * 80 + i) * 2);
            far_write_byte(TEXT_SEGMENT, at, (uint8_t)LINE[i]);
            far_write_byte(TEXT_SEGMENT, (uint16_t)(at + 1), (uint8_t)(row % 15 + 1));
        }
}

static uint16_t read_key() {
    cpu_regs r;
    memset(&r, 0, sizeof r);
    call_interrupt(INT_KEYBOARD, &r);
    return r.ax;
}

// A line of progress for the test driving the probe.
static void report(const char *format, int value) {
    if (!isatty(STDERR_FILENO)) fprintf(stderr, format, value);
}

static volatile uint8_t codes[CODES_MAX];
static volatile int code_count;
static volatile uint8_t held[128];

static void keyboard_handler() {
    uint8_t code = port_in(KEYBOARD_DATA);
    if (code_count < CODES_MAX) codes[code_count++] = code;
    held[code & ~SCAN_BREAK_BIT] = (code & SCAN_BREAK_BIT) == 0;
    uint8_t control = port_in(KEYBOARD_CONTROL);
    port_out(KEYBOARD_CONTROL, control | KEYBOARD_ACKNOWLEDGE);
    port_out(KEYBOARD_CONTROL, control);
    port_out(PIC_COMMAND, PIC_END_OF_INTERRUPT);
}

static bool escape_released() {
    for (int i = 0; i < code_count; i++)
        if (codes[i] == (SCAN_ESC | SCAN_BREAK_BIT)) return true;
    return false;
}

static void run_handler(bool by_ticks) {
    draw_graphics();
    install_keyboard_handler(keyboard_handler);
    int reported = 0;
    while (!escape_released() && code_count < CODES_MAX) {
        if (by_ticks) {
            far_read_word(BDA_SEG, BDA_TIMER_TICKS);
        } else {
            wait_for_retrace();
        }
        for (; reported < code_count; reported++)
            report("code %02X\n", codes[reported]);
    }
    remove_keyboard_handler();
    set_mode(BIOS_MODE_TEXT);
    printf("codes");
    for (int i = 0; i < code_count; i++)
        printf(" %02X", codes[i]);
    printf("\n");
}

static int starved_us;

static bool in_retrace() {
    bool retrace = (port_in(INPUT_STATUS_1) & VERTICAL_RETRACE) != 0;
    if (starved_us > 0) usleep(starved_us);
    return retrace;
}

static void wait_for_retrace_start() {
    while (in_retrace()) {}
    while (!in_retrace()) {}
}

static void run_view(bool starved) {
    starved_us = starved ? STARVED_US : 0;
    set_mode(BIOS_MODE_TEXT);
    install_keyboard_handler(keyboard_handler);
    int steps = 0;
    for (;;) {
        wait_for_retrace_start();
        if (held[SCAN_ESC]) break;
        if (held[SCAN_DOWN]) report("seen %d\n", ++steps);
    }
    remove_keyboard_handler();
    printf("steps %d\n", steps);
}

int main(int argc, char **argv) {
    const char *what = argc > 1 ? argv[1] : "graphics";
    if (strcmp(what, "view") == 0 || strcmp(what, "starved") == 0) {
        run_view(strcmp(what, "starved") == 0);
        return 0;
    }
    if (strcmp(what, "handler") == 0 || strcmp(what, "ticks") == 0) {
        run_handler(strcmp(what, "ticks") == 0);
        return 0;
    }
    if (strcmp(what, "text") == 0)
        draw_text();
    else if (strcmp(what, "large") == 0)
        draw_large();
    else
        draw_graphics();
    uint16_t key = read_key();
    set_mode(BIOS_MODE_TEXT);
    printf("key %02X %02X\n", key >> 8, key & 0xFF);
    return 0;
}
