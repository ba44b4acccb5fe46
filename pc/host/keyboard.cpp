// The keyboard: the BIOS type-ahead buffer in the BIOS data area (the queue
// DOS and BIOS input read), the scripted keys fed into it one at a time, the
// BIOS keyboard service (INT 16h), and make/break codes through port 60h to
// a program's IRQ 1 handler or to the BIOS's own.
#include <ctype.h>
#include <string.h>
#include <strings.h>

#include <initializer_list>

#include "pc/host/board_state.h"

enum {
    KEYBOARD_DATA = 0x60,
    KEYBOARD_CONTROL = 0x61,
    BREAK_BIT = 0x80,
    EXTENDED_PREFIX = 0xE0,
    IDLE_CHECKS_MAX = 100000,  // key checks after the script ran out
    LEFT_SHIFT_SCAN = 0x2A,
    RIGHT_SHIFT_SCAN = 0x36,
    CTRL_SCAN = 0x1D,
    KEY_SHIFT_LEFT = 0x01,
    KEY_SHIFT_RIGHT = 0x02,
    KEY_SHIFT_CTRL = 0x04,
    CTRL_CODE_MASK = 0x1F,     // Ctrl with a letter gives its code 01h..1Ah
};

// ---- Key names and the US layout ------------------------------------------------

struct named_key {
    const char *name;
    board_key key;
};

static const named_key NAMED_KEYS[] = {
    {"esc", {0x1B, 0x01}},  {"enter", {0x0D, 0x1C}}, {"space", {0x20, 0x39}},
    {"tab", {0x09, 0x0F}},  {"bs", {0x08, 0x0E}},    {"up", {0x00, 0x48}},
    {"down", {0x00, 0x50}}, {"left", {0x00, 0x4B}},  {"right", {0x00, 0x4D}},
    {"pgup", {0x00, 0x49}}, {"pgdn", {0x00, 0x51}},  {"home", {0x00, 0x47}},
    {"end", {0x00, 0x4F}},  {"ins", {0x00, 0x52}},   {"del", {0x00, 0x53}},
    {"f1", {0x00, 0x3B}},   {"f2", {0x00, 0x3C}},    {"f3", {0x00, 0x3D}},
    {"f4", {0x00, 0x3E}},   {"f5", {0x00, 0x3F}},    {"f6", {0x00, 0x40}},
    {"f7", {0x00, 0x41}},   {"f8", {0x00, 0x42}},    {"f9", {0x00, 0x43}},
    {"f10", {0x00, 0x44}},
};

// Each row of printable keys has consecutive scan codes from its first.
struct key_row {
    const char *plain, *shifted;
    uint8_t first_scan;
};

static const key_row KEY_ROWS[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
    {" ", " ", 0x39},
};

static bool printable_key(char c, board_key *key) {
    if (c == '\0')
        return false;
    for (const key_row &row : KEY_ROWS)
        for (const char *keys : {row.plain, row.shifted})
            if (const char *at = strchr(keys, c)) {
                *key = board_key{(uint8_t)c, (uint8_t)(row.first_scan + (at - keys))};
                return true;
            }
    return false;
}

// A script token: one printable character, or a key name (any case).
bool keyboard_named_key(const char *token, board_key *key) {
    if (token[0] != '\0' && token[1] == '\0')
        return printable_key(token[0], key);
    for (const named_key &named : NAMED_KEYS)
        if (strcasecmp(named.name, token) == 0) {
            *key = named.key;
            return true;
        }
    return false;
}

// The key the BIOS makes of a make code with or without Shift, or false for none.
static bool key_of_scan(uint8_t scan, bool shifted, board_key *key) {
    for (const named_key &named : NAMED_KEYS)
        if (named.key.scan == scan) {
            *key = named.key;
            return true;
        }
    for (const key_row &row : KEY_ROWS)
        if (scan >= row.first_scan && scan < row.first_scan + strlen(row.plain)) {
            const char *keys = shifted ? row.shifted : row.plain;
            *key = board_key{(uint8_t)keys[scan - row.first_scan], scan};
            return true;
        }
    return false;
}

// ---- The BIOS type-ahead buffer (0040:001E..003D, head and tail offsets) -----------

static uint16_t next_slot(uint16_t offset) {
    offset += 2;
    return offset == BDA_KEY_BUFFER_END ? (uint16_t)BDA_KEY_BUFFER : offset;
}

bool keyboard_push(board_key key) {
    uint16_t tail = bda_read_word(BDA_KEY_TAIL);
    if (next_slot(tail) == bda_read_word(BDA_KEY_HEAD))
        return false;
    bda_write_word(tail, (uint16_t)(key.scan << 8 | key.ascii));
    bda_write_word(BDA_KEY_TAIL, next_slot(tail));
    return true;
}

static bool peek(board_key *key) {
    uint16_t head = bda_read_word(BDA_KEY_HEAD);
    if (head == bda_read_word(BDA_KEY_TAIL))
        return false;
    uint16_t word = bda_read_word(head);
    *key = board_key{(uint8_t)word, (uint8_t)(word >> 8)};
    return true;
}

static board_key pop() {
    board_key key{0, 0};
    peek(&key);
    bda_write_word(BDA_KEY_HEAD, next_slot(bda_read_word(BDA_KEY_HEAD)));
    board.keyboard.waiting = false;
    board.keyboard.idle_checks = 0;
    return key;
}

void keyboard_flush() { bda_write_word(BDA_KEY_TAIL, bda_read_word(BDA_KEY_HEAD)); }

// The program checks for or waits on a key. With none queued this starts a
// wait (one snapshot), then feeds the next scripted key. With the script used
// up a blocking read ends the run; checks end it after a long idle spell.
// Without a script an interactive display supplies real keys instead: a
// read waits for them, and checks never run out.
static bool key_ready(bool blocking, board_key *key) {
    keyboard_unit *k = &board.keyboard;
    board_poll_input();
    if (peek(key))
        return true;
    if (!k->waiting) {
        k->waiting = true;
        snapshot_on_wait();
    }
    if (k->script_next < board.settings.script_length) {
        keyboard_push(board.settings.script[k->script_next++]);
        return peek(key);
    }
    if (board_user_keys()) {
        while (blocking && !peek(key))
            board_wait_input();
        if (!blocking)
            board_idle_input(++k->idle_checks);
        return peek(key);
    }
    if (blocking || ++k->idle_checks >= IDLE_CHECKS_MAX)
        board_stop(EXIT_NO_MORE_KEYS, "no more keys");
    return false;
}

bool keyboard_key_available(board_key *key) { return key_ready(false, key); }

board_key keyboard_read_key() {
    board_key key;
    key_ready(true, &key);
    return pop();
}

// ---- INT 16h --------------------------------------------------------------------

enum {
    KBD_READ = 0x00,
    KBD_CHECK = 0x01,
    KBD_SHIFT_FLAGS = 0x02,
    KBD_STORE = 0x05,
    KBD_READ_EXTENDED = 0x10,
    KBD_CHECK_EXTENDED = 0x11,
};

void keyboard_bios_call(cpu_regs *r) {
    board_key key;
    switch (r->ah) {
    case KBD_READ:
    case KBD_READ_EXTENDED:
        key = keyboard_read_key();
        r->ax = (uint16_t)(key.scan << 8 | key.ascii);
        break;
    case KBD_CHECK:
    case KBD_CHECK_EXTENDED:
        if (keyboard_key_available(&key)) {
            r->ax = (uint16_t)(key.scan << 8 | key.ascii);
            r->flags &= ~CPU_ZERO_FLAG;
        } else {
            r->flags |= CPU_ZERO_FLAG;
        }
        break;
    case KBD_SHIFT_FLAGS: r->al = 0; break;
    case KBD_STORE: r->al = keyboard_push(board_key{r->cl, r->ch}) ? 0 : 1; break;
    default: break;
    }
}

// ---- Make/break codes through port 60h ------------------------------------------------

// The BIOS's own IRQ 1 handler: tracks Shift and Ctrl and turns make codes
// into buffered keys (Ctrl with a letter gives its control code).
static void bios_keyboard_interrupt(uint8_t code) {
    keyboard_unit *k = &board.keyboard;
    static const struct { uint8_t scan, flag; } MODIFIERS[] = {
        {LEFT_SHIFT_SCAN, KEY_SHIFT_LEFT},
        {RIGHT_SHIFT_SCAN, KEY_SHIFT_RIGHT},
        {CTRL_SCAN, KEY_SHIFT_CTRL},
    };
    for (const auto &modifier : MODIFIERS)
        if ((code & ~BREAK_BIT) == modifier.scan) {
            k->bios_shift = code & BREAK_BIT ? k->bios_shift & ~modifier.flag
                                             : k->bios_shift | modifier.flag;
            return;
        }
    board_key key;
    bool shifted = k->bios_shift & (KEY_SHIFT_LEFT | KEY_SHIFT_RIGHT);
    if (code == EXTENDED_PREFIX || (code & BREAK_BIT) || !key_of_scan(code, shifted, &key))
        return;
    if ((k->bios_shift & KEY_SHIFT_CTRL) && isalpha(key.ascii))
        key.ascii &= CTRL_CODE_MASK;
    keyboard_push(key);
}

// A program's handler reads the code from port 60h; without one the BIOS
// turns make codes into buffered keys.
void keyboard_event(uint8_t code) {
    board.keyboard.data = code;
    if (!interrupts_raise_keyboard())
        bios_keyboard_interrupt(code);
}

bool keyboard_input_pending() {
    board_key key;
    return peek(&key) || board.keyboard.dos_scan_pending;
}

bool keyboard_port_in(uint16_t port, uint8_t *value) {
    switch (port) {
    case KEYBOARD_DATA: *value = board.keyboard.data; return true;
    case KEYBOARD_CONTROL: *value = board.keyboard.control; return true;
    default: return false;
    }
}

bool keyboard_port_out(uint16_t port, uint8_t value) {
    switch (port) {
    case KEYBOARD_CONTROL: board.keyboard.control = value; return true;
    default: return false;
    }
}

void keyboard_reset() {
    bda_write_word(BDA_KEY_HEAD, BDA_KEY_BUFFER);
    bda_write_word(BDA_KEY_TAIL, BDA_KEY_BUFFER);
    bda_write_word(BDA_KEY_BUFFER_START_PTR, BDA_KEY_BUFFER);
    bda_write_word(BDA_KEY_BUFFER_END_PTR, BDA_KEY_BUFFER_END);
}
