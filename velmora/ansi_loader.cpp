// The ANSI interpreter: ordinary characters go to the cursor; ESC starts a
// sequence that is collected until a character of the terminator set ends it
// and is then carried out (cursor moves, save and restore, rendition).
#include <string.h>

#include "art_loader.h"
#include "art_reader.h"
#include "textart/ansi_colours.h"
#include "virtual_screen.h"

enum {
    ANSI_BLOCK = 10000,
    ESC = 27,
    FIELD_SEPARATOR = ';',
    BOLD_BIT = 0x08,
    BLINK_BIT = 0x80,
};

// The characters that end an escape sequence (0x0E and "@" among them).
static const char terminators[] = "\x0E@ABCDHJKfhlmpsu";

// Interpreter state for one load.
static struct {
    art_cursor cursor;
    int16_t saved_line, saved_column;
    int16_t foreground, background;
    bool bold, blink;
    art_code sequence;
} ansi;

static void reset_ansi_state() {
    start_cursor(&ansi.cursor);
    ansi.saved_line = 1;
    ansi.saved_column = 1;
    ansi.foreground = ART_START_ATTRIBUTE;
    ansi.background = 0;
    ansi.bold = false;
    ansi.blink = false;
    ansi.sequence.active = false;
    ansi.sequence.length = 0;
}

// Every byte of a sequence is tested: a bit per character, from the set above.
static bool is_terminator(uint8_t b) {
    static uint8_t bits[32];
    static bool built;
    if (!built) {
        for (const char *t = terminators; *t; t++)
            bits[(uint8_t)*t >> 3] |= (uint8_t)(1 << (*t & 7));
        built = true;
    }
    return bits[b >> 3] & (1 << (b & 7));
}

// Value of a digit in base 10 or 16, -1 for any other character.
static int digit_value(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Converts text[begin, end) as the run-time string-to-integer conversion does:
// leading blanks, an optional sign, then decimal digits or "$" and hexadecimal
// digits. Anything else, no digits at all, or a value that does not fit 16
// bits (decimal -32768..32767, hexadecimal up to $FFFF) gives 0.
static int16_t piece_number(const char *text, int begin, int end) {
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        begin++;
    bool negative = begin < end && text[begin] == '-';
    if (begin < end && (text[begin] == '-' || text[begin] == '+')) begin++;
    int base = 10;
    int32_t limit = negative ? 32768 : 32767;
    if (begin < end && text[begin] == '$') {
        base = 16;
        limit = 0xFFFF;
        begin++;
    }
    if (begin >= end) return 0;
    int32_t value = 0;
    for (; begin < end; begin++) {
        int digit = digit_value(text[begin], base);
        if (digit < 0) return 0;
        value = value * base + digit;
        if (value > limit) return 0;
    }
    return wrap16(negative ? -value : value);
}

static int find_char(const art_code *s, char c, int from) {
    for (int i = from; i < s->length; i++)
        if (s->text[i] == c) return i;
    return -1;
}

static void clamp_cursor() {
    if (ansi.cursor.line < 1) ansi.cursor.line = 1;
    if (ansi.cursor.column < 1) ansi.cursor.column = 1;
    if (ansi.cursor.column > art_target.columns) ansi.cursor.column = art_target.columns;
}

// H and f: line before the first ";", column after it up to the final
// character; without ";" both read 0. The line has no upper limit.
static void position_cursor(const art_code *s) {
    int separator = find_char(s, FIELD_SEPARATOR, 2);
    int16_t line = 0, column = 0;
    if (separator >= 0) {
        line = piece_number(s->text, 2, separator);
        column = piece_number(s->text, separator + 1, s->length - 1);
    }
    ansi.cursor.line = line;
    ansi.cursor.column = column;
    clamp_cursor();
}

// A, B, C, D: the count between "[" and the command letter, 1 when empty.
static void move_cursor(const art_code *s, char command) {
    int end = find_char(s, command, 2);
    int16_t n = end == 2 ? 1 : piece_number(s->text, 2, end);
    art_cursor *c = &ansi.cursor;
    if (command == 'A') c->line = wrap16(c->line - n);
    if (command == 'B') c->line = wrap16(c->line + n);
    if (command == 'C') c->column = wrap16(c->column + n);
    if (command == 'D') c->column = wrap16(c->column - n);
    clamp_cursor();
}

static void apply_rendition(int16_t v) {
    if (v == 0) {
        ansi.foreground = ART_START_ATTRIBUTE;
        ansi.background = 0;
        ansi.bold = false;
        ansi.blink = false;
    } else if (v == 1) {
        ansi.bold = true;
    } else if (v == 4 || v == 7) {
        int16_t foreground = ansi.foreground;
        ansi.foreground = ansi.background;
        ansi.background = foreground;
    } else if (v == 5) {
        ansi.blink = true;
    } else if (v == 8) {
        ansi.foreground = ansi.background;
    } else if (v >= 30 && v <= 37) {
        ansi.foreground = ANSI_PC_COLOUR[v - 30];
    } else if (v >= 40 && v <= 47) {
        ansi.background = ANSI_PC_COLOUR[v - 40];
    }
}

// m: every ";"-separated field of the text after "ESC[" is applied in turn;
// the last field stops before the final "m". After each field bold adds 8 to
// the foreground and the attribute is recomputed.
static void set_rendition(const art_code *s) {
    int begin = 2;
    for (;;) {
        int separator = find_char(s, FIELD_SEPARATOR, begin);
        int end = separator >= 0 ? separator : s->length - 1;
        apply_rendition(piece_number(s->text, begin, end));
        if (ansi.bold) ansi.foreground |= BOLD_BIT;
        ansi.cursor.attribute =
            (uint8_t)(ansi.background * 16 + ansi.foreground + (ansi.blink ? BLINK_BIT : 0));
        if (separator < 0) return;
        begin = separator + 1;
    }
}

static void carry_out_sequence() {
    const art_code *s = &ansi.sequence;
    ansi.sequence.active = false;
    if (s->length < 2 || s->text[1] != '[') return;
    char command = s->text[s->length - 1];
    switch (command) {
    case 'H':
    case 'f': position_cursor(s); break;
    case 'A':
    case 'B':
    case 'C':
    case 'D': move_cursor(s, command); break;
    case 'J':
        ansi.cursor.line = 1;
        ansi.cursor.column = 1;
        break;
    case 's':
        ansi.saved_line = ansi.cursor.line;
        ansi.saved_column = ansi.cursor.column;
        break;
    case 'u':
        ansi.cursor.line = ansi.saved_line;
        ansi.cursor.column = ansi.saved_column;
        break;
    case 'm': set_rendition(s); break;
    default: break;  // "@", K, h, l, p and 0x0E do nothing
    }
}

// One byte of the file; false ends loading. CR, LF, 0x1A and ESC act even
// inside a sequence, and the line count is looked at before a sequence is
// carried out.
static bool take_ansi_byte(uint8_t b) {
    if (b == ART_CR) {
        next_line(&ansi.cursor);
        return true;
    }
    if (b == ART_LF) return true;
    if (b == ART_END_OF_FILE) return false;
    if (b == ESC) {
        ansi.sequence.active = true;
        ansi.sequence.length = 0;
    }
    if (ansi.sequence.active)
        append_code(&ansi.sequence, b);
    else
        place_character(&ansi.cursor, b);
    count_line(&ansi.cursor);
    if (ansi.sequence.active && is_terminator(b)) carry_out_sequence();
    return true;
}

art_byte_step begin_ansi_load() {
    reset_ansi_state();
    return take_ansi_byte;
}

void load_ansi_file(const char *name) {
    clear_virtual_screen();
    read_into_screen(name, ANSI_BLOCK, begin_ansi_load());
}
