// Keys from a terminal: single bytes for characters and control keys, CSI
// (ESC [) and SS3 (ESC O) sequences for the cursor, editing and function
// keys, and UTF-8 characters that code page 437 has.
#include <string.h>

#include "pc/host/display/term.h"
#include "pc/host/image/cp437_font.h"

enum {
    ESC = 0x1B,
    DEL = 0x7F,
    CTRL_LAST = 0x1A,   // Ctrl-A to Ctrl-Z send 01h to 1Ah
    SEQUENCE_MAX = 16,  // longer CSI sequences are dropped
};

static const board_key NO_KEY = {0, 0};

static board_key named(const char *name) {
    board_key key = NO_KEY;
    keyboard_named_key(name, &key);
    return key;
}

// Final bytes of CSI and SS3 sequences without a number.
static const struct { char final; const char *key; } FINAL_KEYS[] = {
    {'A', "up"},   {'B', "down"}, {'C', "right"}, {'D', "left"}, {'H', "home"},
    {'F', "end"},  {'P', "f1"},   {'Q', "f2"},    {'R', "f3"},   {'S', "f4"},
};

// CSI n ~ sequences by their first number.
static const struct { int number; const char *key; } TILDE_KEYS[] = {
    {1, "home"}, {2, "ins"},  {3, "del"},  {4, "end"},  {5, "pgup"}, {6, "pgdn"},
    {7, "home"}, {8, "end"},  {11, "f1"},  {12, "f2"},  {13, "f3"},  {14, "f4"},
    {15, "f5"},  {17, "f6"},  {18, "f7"},  {19, "f8"},  {20, "f9"},  {21, "f10"},
};

// The Linux console's F1 to F5: ESC [ [ A to E.
static const char *const CONSOLE_F_KEYS[] = {"f1", "f2", "f3", "f4", "f5"};

static board_key final_key(uint8_t final) {
    for (const auto &entry : FINAL_KEYS)
        if (entry.final == final)
            return named(entry.key);
    return NO_KEY;
}

static board_key tilde_key(int number) {
    for (const auto &entry : TILDE_KEYS)
        if (entry.number == number)
            return named(entry.key);
    return NO_KEY;
}

// ESC [ params final: the first number chooses for "~", the final byte
// otherwise (modifier numbers after ";" are ignored).
static int decode_csi(const uint8_t *bytes, int length, bool timed_out, board_key *key) {
    *key = NO_KEY;
    if (length >= 3 && bytes[2] == '[') {
        if (length < 4)
            return timed_out ? 3 : 0;
        uint8_t letter = bytes[3];
        if (letter >= 'A' && letter <= 'E')
            *key = named(CONSOLE_F_KEYS[letter - 'A']);
        return 4;
    }
    int number = 0;
    bool first = true;
    for (int i = 2; i < length && i < SEQUENCE_MAX; i++) {
        uint8_t c = bytes[i];
        if (c >= '0' && c <= '9' && first)
            number = number * 10 + (c - '0');
        else if (c == ';')
            first = false;
        else if (c >= 0x40 && c <= 0x7E) {
            *key = c == '~' ? tilde_key(number) : final_key(c);
            return i + 1;
        }
    }
    if (length >= SEQUENCE_MAX || timed_out)
        return length < SEQUENCE_MAX ? length : SEQUENCE_MAX;
    return 0;
}

static int decode_escape(const uint8_t *bytes, int length, bool timed_out, board_key *key) {
    if (length == 1 || (length == 2 && bytes[1] == 'O')) {
        *key = named("esc");
        return timed_out ? 1 : 0;
    }
    if (bytes[1] == '[')
        return decode_csi(bytes, length, timed_out, key);
    if (bytes[1] == 'O') {
        *key = final_key(bytes[2]);
        return 3;
    }
    *key = named("esc");  // ESC before another key (Alt): Escape, then that key
    return 1;
}

// A UTF-8 character: the code page 437 code that shows it, without a scan code.
static int decode_utf8(const uint8_t *bytes, int length, bool timed_out, board_key *key) {
    int size = bytes[0] >= 0xF0 ? 4 : bytes[0] >= 0xE0 ? 3 : 2;
    *key = NO_KEY;
    if (length < size)
        return timed_out ? length : 0;
    uint32_t code = bytes[0] & (0x7F >> size);
    for (int i = 1; i < size; i++)
        code = code << 6 | (bytes[i] & 0x3F);
    for (int c = 0x80; c < 0x100; c++)
        if (CP437_UNICODE[c] == code)
            *key = board_key{(uint8_t)c, 0};
    return size;
}

// Control bytes: Enter, Tab, Backspace, and Ctrl with a letter (its code
// with the letter's scan code).
static board_key control_key(uint8_t c) {
    switch (c) {
    case '\r':
    case '\n': return named("enter");
    case '\t': return named("tab");
    case '\b':
    case DEL: return named("bs");
    default: break;
    }
    if (c >= 1 && c <= CTRL_LAST) {
        char letter[2] = {(char)('a' + c - 1), '\0'};
        board_key key = named(letter);
        key.ascii = c;
        return key;
    }
    return NO_KEY;
}

int term_key_decode(const uint8_t *bytes, int length, bool timed_out, board_key *key) {
    if (length <= 0)
        return 0;
    uint8_t c = bytes[0];
    if (c == ESC)
        return decode_escape(bytes, length, timed_out, key);
    if (c >= 0xC2 && c <= 0xF4)
        return decode_utf8(bytes, length, timed_out, key);
    if (c >= ' ' && c < DEL) {
        char text[2] = {(char)c, '\0'};
        *key = named(text);
        return 1;
    }
    *key = c < ' ' || c == DEL ? control_key(c) : NO_KEY;
    return 1;
}
