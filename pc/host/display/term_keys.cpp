// Keys from a terminal: single bytes for characters and control keys, CSI
// (ESC [) and SS3 (ESC O) sequences for the cursor, editing and function
// keys, UTF-8 characters that code page 437 has, and the CSI ... u keys of
// the progressive-enhancement keyboard protocol with their event types,
// each as the PC's keyboard types it (keyboard.h's typed_key).
#include "pc/host/board_state.h"
#include "pc/host/display/term.h"
#include "pc/host/image/code_pages.h"
#include "pc/host/image/cp437_font.h"
#include "pc/host/keyboard.h"

enum {
    ESC = 0x1B,
    DEL = 0x7F,
    CTRL_LAST = 0x1A,   // Ctrl-A to Ctrl-Z send 01h to 1Ah
    SEQUENCE_MAX = 16,  // longer CSI sequences are dropped
};

static const typed_key NO_KEY = {0, 0, 0};

static typed_key pc_key(uint16_t key) { return typed_key{key, 0, 0}; }

// Final bytes of CSI and SS3 sequences without a number.
static const struct {
    char final;
    uint16_t key;
} FINAL_KEYS[] = {
    {'A', GREY_UP},  {'B', GREY_DOWN}, {'C', GREY_RIGHT}, {'D', GREY_LEFT}, {'H', GREY_HOME},
    {'F', GREY_END}, {'P', SCAN_F1},   {'Q', SCAN_F2},    {'R', SCAN_F3},   {'S', SCAN_F4},
};

// CSI n ~ sequences by their first number.
static const struct {
    int number;
    uint16_t key;
} TILDE_KEYS[] = {
    {1, GREY_HOME}, {2, GREY_INS}, {3, GREY_DEL}, {4, GREY_END}, {5, GREY_PGUP}, {6, GREY_PGDN},
    {7, GREY_HOME}, {8, GREY_END}, {11, SCAN_F1}, {12, SCAN_F2}, {13, SCAN_F3},  {14, SCAN_F4},
    {15, SCAN_F5},  {17, SCAN_F6}, {18, SCAN_F7}, {19, SCAN_F8}, {20, SCAN_F9},  {21, SCAN_F10},
};

// The Linux console's F1 to F5: ESC [ [ A to E.
static const uint8_t CONSOLE_F_KEYS[] = {SCAN_F1, SCAN_F2, SCAN_F3, SCAN_F4, SCAN_F5};

static typed_key final_key(uint8_t final) {
    for (const auto &entry : FINAL_KEYS)
        if (entry.final == final) return pc_key(entry.key);
    return NO_KEY;
}

static typed_key tilde_key(int number) {
    for (const auto &entry : TILDE_KEYS)
        if (entry.number == number) return pc_key(entry.key);
    return NO_KEY;
}

// The parameters of a CSI sequence: ESC [ [private] key ; modifiers:event ... final.
struct csi_params {
    bool is_private;  // "<", "=", ">" or "?" first: an answer, never a key
    int key;          // the first number
    int modifiers;    // 1 + Shift 1, Alt 2, Ctrl 4; 1 when absent
    int event;        // TERM_KEY_*
};

// Reads the parameters up to the final byte; returns the final byte's index,
// or -1 when none came within the bytes.
static int read_csi(const uint8_t *bytes, int length, csi_params *p) {
    int field = 0, sub = 0;
    *p = csi_params{false, 0, 0, 0};
    for (int i = 2; i < length && i < SEQUENCE_MAX; i++) {
        uint8_t c = bytes[i];
        if (c >= '0' && c <= '9') {
            int *number = field == 0 && sub == 0   ? &p->key
                          : field == 1 && sub == 0 ? &p->modifiers
                          : field == 1 && sub == 1 ? &p->event
                                                   : nullptr;
            if (number != nullptr && *number < 100000) *number = *number * 10 + (c - '0');
        } else if (c == ';') {
            field++;
            sub = 0;
        } else if (c == ':') {
            sub++;
        } else if (c >= '<' && c <= '?') {
            p->is_private = true;
        } else if (c >= 0x40 && c <= 0x7E) {
            p->modifiers = p->modifiers == 0 ? 1 : p->modifiers;
            p->event = p->event == 0 ? TERM_KEY_PRESS : p->event;
            return i;
        }
    }
    return -1;
}

enum {
    MOD_SHIFT = 1,
    MOD_CTRL = 4,
    CODE_ESCAPE = 27,
    CODE_ENTER = 13,
    CODE_TAB = 9,
    CODE_BACKSPACE = 127,
    CODE_KEYPAD_ENTER = 57414,
    CODE_KEYPAD_LEFT = 57417,  // then right, up, down, page up and down, home, end, insert, delete
};

static const uint16_t KEYPAD_KEYS[] = {GREY_LEFT, GREY_RIGHT, GREY_UP,  GREY_DOWN, GREY_PGUP,
                                       GREY_PGDN, GREY_HOME,  GREY_END, GREY_INS,  GREY_DEL};

// CSI code;modifiers u: the key by its Unicode code (unshifted), with the
// Shift and Ctrl held around it.
static typed_key unicode_key(int code, int modifiers) {
    int held = modifiers - 1;
    switch (code) {
    case CODE_ESCAPE: return pc_key(SCAN_ESC);
    case CODE_ENTER:
    case CODE_KEYPAD_ENTER: return pc_key(SCAN_ENTER);
    case CODE_TAB: return pc_key(SCAN_TAB);
    case CODE_BACKSPACE: return pc_key(SCAN_BACKSPACE);
    default: break;
    }
    if (code >= CODE_KEYPAD_LEFT && code < CODE_KEYPAD_LEFT + 10)
        return pc_key(KEYPAD_KEYS[code - CODE_KEYPAD_LEFT]);
    if (code < ' ' || code >= DEL) return NO_KEY;
    typed_key key = keyboard_char_typed((char)code);
    if (key.pc_key == 0) return NO_KEY;
    if (held & MOD_SHIFT) key.held |= TYPED_SHIFT;
    if (held & MOD_CTRL) key.held |= TYPED_CTRL;
    return key;
}

// ESC [ params final: the first number chooses for "~" and "u", the final
// byte otherwise; the event type follows the modifiers.
static int decode_csi(const uint8_t *bytes, int length, bool timed_out, typed_key *key,
                      int *event) {
    *key = NO_KEY;
    if (length >= 3 && bytes[2] == '[') {
        if (length < 4) return timed_out ? 3 : 0;
        uint8_t letter = bytes[3];
        if (letter >= 'A' && letter <= 'E') *key = pc_key(CONSOLE_F_KEYS[letter - 'A']);
        return 4;
    }
    csi_params p;
    int end = read_csi(bytes, length, &p);
    if (end < 0) {
        if (length >= SEQUENCE_MAX || timed_out)
            return length < SEQUENCE_MAX ? length : SEQUENCE_MAX;
        return 0;
    }
    *event = p.event;
    if (!p.is_private)
        *key = bytes[end] == '~'   ? tilde_key(p.key)
               : bytes[end] == 'u' ? unicode_key(p.key, p.modifiers)
                                   : final_key(bytes[end]);
    return end + 1;
}

static int decode_escape(const uint8_t *bytes, int length, bool timed_out, typed_key *key,
                         int *event) {
    if (length == 1 || (length == 2 && bytes[1] == 'O')) {
        *key = pc_key(SCAN_ESC);
        return timed_out ? 1 : 0;
    }
    if (bytes[1] == '[') return decode_csi(bytes, length, timed_out, key, event);
    if (bytes[1] == 'O') {
        *key = final_key(bytes[2]);
        return 3;
    }
    *key = pc_key(SCAN_ESC);  // ESC before another key (Alt): Escape, then that key
    return 1;
}

// A UTF-8 character: the code page 437 code that shows it, typed with Alt.
static int decode_utf8(const uint8_t *bytes, int length, bool timed_out, typed_key *key) {
    int size = bytes[0] >= 0xF0 ? 4 : bytes[0] >= 0xE0 ? 3 : 2;
    *key = NO_KEY;
    if (length < size) return timed_out ? length : 0;
    uint32_t code = bytes[0] & (0x7F >> size);
    for (int i = 1; i < size; i++)
        code = code << 6 | (bytes[i] & 0x3F);
    for (int c = 0x80; c < 0x100; c++)
        if (CP437_UNICODE[c] == code) *key = typed_key{0, 0, (uint8_t)c};
    return size;
}

// Control bytes: Enter, Tab, Backspace, and Ctrl with a letter.
static typed_key control_key(uint8_t c) {
    switch (c) {
    case '\r':
    case '\n': return pc_key(SCAN_ENTER);
    case '\t': return pc_key(SCAN_TAB);
    case '\b':
    case DEL: return pc_key(SCAN_BACKSPACE);
    default: break;
    }
    if (c >= 1 && c <= CTRL_LAST) {
        typed_key key = keyboard_char_typed((char)('a' + c - 1));
        key.held |= TYPED_CTRL;
        return key;
    }
    return NO_KEY;
}

int term_key_decode(const uint8_t *bytes, int length, bool timed_out, typed_key *key, int *event) {
    int ignored;
    event = event != nullptr ? event : &ignored;
    *event = TERM_KEY_PRESS;
    if (length <= 0) return 0;
    uint8_t c = bytes[0];
    if (c == ESC) return decode_escape(bytes, length, timed_out, key, event);
    if (c >= 0xC2 && c <= 0xF4) return decode_utf8(bytes, length, timed_out, key);
    if (c >= ' ' && c < DEL) {
        *key = keyboard_char_typed((char)c);
        return 1;
    }
    *key = c < ' ' || c == DEL ? control_key(c) : NO_KEY;
    return 1;
}
