// The ANSI interpreter: the text-art core's viewer ANSI mode places the
// characters and collects each escape sequence until a character of its
// terminator set; here the sequence is carried out (cursor moves, save and
// restore, rendition).
#include "art_loader.h"
#include "art_reader.h"
#include "textart/ansi_colours.h"
#include "virtual_screen.h"

enum {
    ANSI_BLOCK = 10000,
    FIELD_SEPARATOR = ';',
    BOLD_BIT = 0x08,
    BLINK_BIT = 0x80,
};

// Interpreter state for one load: the core (cursor, saved position, the
// sequence) and the rendition.
static struct {
    text_core core;
    int16_t foreground, background;
    bool bold, blink;
} ansi;

static void reset_ansi_state() {
    start_art_core(&ansi.core, TEXT_VIEWER_ANSI);
    ansi.foreground = TEXT_START_ATTRIBUTE;
    ansi.background = 0;
    ansi.bold = false;
    ansi.blink = false;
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

static int find_char(const text_code *s, char c, int from) {
    for (int i = from; i < s->length; i++)
        if (s->text[i] == c) return i;
    return -1;
}

static void clamp_cursor() {
    text_core *t = &ansi.core;
    if (t->line < 1) t->line = 1;
    if (t->column < 1) t->column = 1;
    if (t->column > t->columns) t->column = t->columns;
}

// H and f: line before the first ";", column after it up to the final
// character; without ";" both read 0. The line has no upper limit.
static void position_cursor(const text_code *s) {
    int separator = find_char(s, FIELD_SEPARATOR, 2);
    int16_t line = 0, column = 0;
    if (separator >= 0) {
        line = piece_number(s->text, 2, separator);
        column = piece_number(s->text, separator + 1, s->length - 1);
    }
    ansi.core.line = line;
    ansi.core.column = column;
    clamp_cursor();
}

// A, B, C, D: the count between "[" and the command letter, 1 when empty.
static void move_cursor(const text_code *s, char command) {
    int end = find_char(s, command, 2);
    int16_t n = end == 2 ? 1 : piece_number(s->text, 2, end);
    text_core *t = &ansi.core;
    if (command == 'A') t->line = wrap16(t->line - n);
    if (command == 'B') t->line = wrap16(t->line + n);
    if (command == 'C') t->column = wrap16(t->column + n);
    if (command == 'D') t->column = wrap16(t->column - n);
    clamp_cursor();
}

static void apply_rendition(int16_t v) {
    if (v == 0) {
        ansi.foreground = TEXT_START_ATTRIBUTE;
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
static void set_rendition(const text_code *s) {
    int begin = 2;
    for (;;) {
        int separator = find_char(s, FIELD_SEPARATOR, begin);
        int end = separator >= 0 ? separator : s->length - 1;
        apply_rendition(piece_number(s->text, begin, end));
        if (ansi.bold) ansi.foreground |= BOLD_BIT;
        ansi.core.attribute =
            (uint8_t)(ansi.background * 16 + ansi.foreground + (ansi.blink ? BLINK_BIT : 0));
        if (separator < 0) return;
        begin = separator + 1;
    }
}

static void carry_out_sequence() {
    const text_code *s = &ansi.core.code;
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
        ansi.core.line = 1;
        ansi.core.column = 1;
        break;
    case 's': text_save_position(&ansi.core); break;
    case 'u': text_restore_position(&ansi.core); break;
    case 'm': set_rendition(s); break;
    default: break;  // "@", K, h, l, p and 0x0E do nothing
    }
}

// One byte of the file; false ends loading.
static bool take_ansi_byte(uint8_t b) {
    text_step step = text_take_viewer(&ansi.core, b);
    if (step == TEXT_CODE) carry_out_sequence();
    return step != TEXT_STOPPED;
}

static art_byte_step begin_ansi_load() {
    reset_ansi_state();
    return take_ansi_byte;
}

void load_ansi_file(const char *name) {
    clear_virtual_screen();
    read_into_screen(name, ANSI_BLOCK, begin_ansi_load(), &ansi.core);
}
