// The plain-text loader: characters placed like the ANSI interpreter's
// ordinary ones, with at-sign colour codes (0x40, any character, background
// digit, foreground digit) in place of escape sequences.
#include "art_loader.h"
#include "art_reader.h"
#include "virtual_screen.h"

enum {
    PLAIN_BLOCK = 1000,
    COLOUR_CODE_START = 0x40,
    COLOUR_CODE_LENGTH = 4,
    CODE_BACKGROUND = 2,  // positions in the code, 0-based
    CODE_FOREGROUND = 3,
};

// Loader state for one load.
static struct {
    art_cursor cursor;
    art_code code;
} plain;

// Code minus 48 below "A", else minus 55, modulo 256: "0".."9" and "A".."F"
// give 0..15, lower-case and other characters other values.
static uint8_t code_digit(char c) {
    uint8_t code = (uint8_t)c;
    return (uint8_t)(code < 'A' ? code - 48 : code - 55);
}

static void apply_colour_code() {
    uint8_t background = code_digit(plain.code.text[CODE_BACKGROUND]);
    uint8_t foreground = code_digit(plain.code.text[CODE_FOREGROUND]);
    plain.cursor.attribute = (uint8_t)(background * 16 + foreground);
    plain.code.length = 0;
    plain.code.active = false;
}

// One byte of the file; false ends loading. A code collects CR and LF too,
// and is evaluated only at the next byte that is none of CR, LF and 0x1A.
static bool take_plain_byte(uint8_t b) {
    if (b == COLOUR_CODE_START) plain.code.active = true;
    if (plain.code.active) append_code(&plain.code, b);
    if (b == ART_CR) {
        next_line(&plain.cursor);
        return true;
    }
    if (b == ART_LF) return true;
    if (b == ART_END_OF_FILE) return false;
    if (!plain.code.active) place_character(&plain.cursor, b);
    if (plain.code.length >= COLOUR_CODE_LENGTH) apply_colour_code();
    count_line(&plain.cursor);
    return true;
}

art_byte_step begin_plain_load() {
    start_cursor(&plain.cursor);
    plain.code.active = false;
    plain.code.length = 0;
    return take_plain_byte;
}

void load_plain_file(const char *name) {
    clear_virtual_screen();
    read_into_screen(name, PLAIN_BLOCK, begin_plain_load());
}
