// The plain-text loader: the text-art core's viewer plain mode places the
// characters and collects at-sign colour codes (0x40, any character,
// background digit, foreground digit); here a code sets the attribute.
#include "art_loader.h"
#include "art_reader.h"
#include "virtual_screen.h"

enum {
    PLAIN_BLOCK = 1000,
    CODE_BACKGROUND = 2,  // positions in the code, 0-based
    CODE_FOREGROUND = 3,
};

// Loader state for one load.
static text_core plain;

// Code minus 48 below "A", else minus 55, modulo 256: "0".."9" and "A".."F"
// give 0..15, lower-case and other characters other values.
static uint8_t code_digit(char c) {
    uint8_t code = (uint8_t)c;
    return (uint8_t)(code < 'A' ? code - 48 : code - 55);
}

static void apply_colour_code() {
    uint8_t background = code_digit(plain.code.text[CODE_BACKGROUND]);
    uint8_t foreground = code_digit(plain.code.text[CODE_FOREGROUND]);
    plain.attribute = (uint8_t)(background * 16 + foreground);
}

// One byte of the file; false ends loading.
static bool take_plain_byte(uint8_t b) {
    text_step step = text_take_viewer(&plain, b);
    if (step == TEXT_CODE) apply_colour_code();
    return step != TEXT_STOPPED;
}

static art_byte_step begin_plain_load() {
    start_art_core(&plain, TEXT_VIEWER_PLAIN);
    return take_plain_byte;
}

void load_plain_file(const char *name) {
    clear_virtual_screen();
    read_into_screen(name, PLAIN_BLOCK, begin_plain_load(), &plain);
}
