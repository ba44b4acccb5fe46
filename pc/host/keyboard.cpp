// The keyboard: the BIOS type-ahead buffer in the BIOS data area (the queue
// DOS and BIOS input read), the key script (typed keys fed into the buffer
// when the program waits for one; presses and releases fed to a keyboard
// handler a frame at a time), the BIOS keyboard service (INT 16h), and
// make/break codes through port 60h to a program's IRQ 1 handler or to the
// BIOS's own.
#include "pc/host/keyboard.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <initializer_list>

#include "pc/host/board_poll.h"
#include "pc/host/board_state.h"
#include "pc/host/interrupts.h"
#include "pc/host/memory_map.h"
#include "pc/host/timer.h"

enum {
    IDLE_CHECKS_MAX = 100000,  // key checks after the script ran out
    IDLE_FRAMES_MAX = 140,     // frames a handler waits after the script ran out
    PAUSE_FRAMES_MAX = 100000,
    KEY_SHIFT_LEFT = 0x01,
    KEY_SHIFT_RIGHT = 0x02,
    KEY_SHIFT_CTRL = 0x04,
    KEY_SHIFT_ALT = 0x08,
    CTRL_CODE_MASK = 0x1F,  // Ctrl with a letter gives its code 01h..1Ah
};

// ---- The PC's keys: names, BIOS keys and the US layout ------------------------------

// The keys that type no printable character: their name in key scripts,
// the PC's key (GREY_KEY set for a grey key, sent after E0h), and the
// character of their BIOS key (0 for a cursor or function key).
struct named_key {
    const char *name;
    uint16_t pc_key;
    uint8_t ascii;
};

static const named_key NAMED_KEYS[] = {
    {"esc", SCAN_ESC, 0x1B}, {"enter", SCAN_ENTER, 0x0D},  {"space", SCAN_SPACE, ' '},
    {"tab", SCAN_TAB, 0x09}, {"bs", SCAN_BACKSPACE, 0x08}, {"up", GREY_UP, 0},
    {"down", GREY_DOWN, 0},  {"left", GREY_LEFT, 0},       {"right", GREY_RIGHT, 0},
    {"pgup", GREY_PGUP, 0},  {"pgdn", GREY_PGDN, 0},       {"home", GREY_HOME, 0},
    {"end", GREY_END, 0},    {"ins", GREY_INS, 0},         {"del", GREY_DEL, 0},
    {"f1", SCAN_F1, 0},      {"f2", SCAN_F2, 0},           {"f3", SCAN_F3, 0},
    {"f4", SCAN_F4, 0},      {"f5", SCAN_F5, 0},           {"f6", SCAN_F6, 0},
    {"f7", SCAN_F7, 0},      {"f8", SCAN_F8, 0},           {"f9", SCAN_F9, 0},
    {"f10", SCAN_F10, 0},
};

static uint8_t make_code(const named_key &named) { return (uint8_t)named.pc_key; }

static board_key bios_key(const named_key &named) {
    return board_key{named.ascii, make_code(named)};
}

// Each row of printable keys has consecutive scan codes from its first.
struct key_row {
    const char *plain, *shifted;
    uint8_t first_scan;
};

static const key_row KEY_ROWS[] = {
    {"1234567890-=", "!@#$%^&*()_+", SCAN_1},
    {"qwertyuiop[]", "QWERTYUIOP{}", SCAN_Q},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", SCAN_A},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", SCAN_BACKSLASH},
    {" ", " ", SCAN_SPACE},
};

// The keypad's keys that type their character with or without Num Lock
// (its / is the main key's grey twin; its digits are the cursor keys).
static const board_key KEYPAD_CHARS[] = {
    {'*', SCAN_KEYPAD_STAR},
    {'-', SCAN_KEYPAD_MINUS},
    {'+', SCAN_KEYPAD_PLUS},
};

static bool printable_key(char c, board_key *key) {
    if (c == '\0') return false;
    for (const key_row &row : KEY_ROWS)
        for (const char *keys : {row.plain, row.shifted})
            if (const char *at = strchr(keys, c)) {
                *key = board_key{(uint8_t)c, (uint8_t)(row.first_scan + (at - keys))};
                return true;
            }
    return false;
}

// The row's key without Shift, else with it (as printable_key finds it).
typed_key keyboard_char_typed(char c) {
    if (c == '\0') return typed_key{0, 0, 0};
    for (const key_row &row : KEY_ROWS)
        for (int held : {0, (int)TYPED_SHIFT}) {
            const char *keys = held ? row.shifted : row.plain;
            if (const char *at = strchr(keys, c))
                return typed_key{(uint16_t)(row.first_scan + (at - keys)), (uint8_t)held, 0};
        }
    return typed_key{0, 0, 0};
}

// The keypad's digits 0 to 9, the keys that also move the cursor.
static const uint8_t KEYPAD_DIGITS[] = {SCAN_INS,      SCAN_END,   SCAN_DOWN, SCAN_PGDN, SCAN_LEFT,
                                        SCAN_KEYPAD_5, SCAN_RIGHT, SCAN_HOME, SCAN_UP,   SCAN_PGUP};

uint8_t keyboard_keypad_digit(int digit) { return KEYPAD_DIGITS[digit]; }

// The digit of a keypad key's make code, or -1.
static int keypad_digit_of(uint8_t scan) {
    for (int digit = 0; digit < (int)(sizeof KEYPAD_DIGITS); digit++)
        if (KEYPAD_DIGITS[digit] == scan) return digit;
    return -1;
}

// A script token: one printable character, or a key name (any case).
static bool named_or_printable_key(const char *token, board_key *key) {
    if (token[0] != '\0' && token[1] == '\0') return printable_key(token[0], key);
    for (const named_key &named : NAMED_KEYS)
        if (strcasecmp(named.name, token) == 0) {
            *key = bios_key(named);
            return true;
        }
    return false;
}

static bool parse_unsigned(const char *text, int base, uint32_t max, uint32_t *value) {
    char *end;
    if (!isxdigit((unsigned char)text[0])) return false;
    unsigned long n = strtoul(text, &end, base);
    *value = (uint32_t)n;
    return *end == '\0' && n <= max;
}

// A script token: a key typed ("a", "enter"), "+key" pressed and held,
// "-key" released, "~N" N frames without a token, "#HH" a raw code for port
// 60h. A lone "+", "-", "~" or "#" is the character itself.
bool keyboard_script_token(const char *text, script_token *token) {
    static const struct {
        char mark;
        uint8_t kind;
    } MARKS[] = {
        {'+', TOKEN_PRESS},
        {'-', TOKEN_RELEASE},
        {'~', TOKEN_PAUSE},
        {'#', TOKEN_CODE},
    };
    memset(token, 0, sizeof *token);
    token->kind = TOKEN_TYPE;
    if (text[0] != '\0' && text[1] != '\0')
        for (const auto &mark : MARKS)
            if (text[0] == mark.mark) token->kind = mark.kind;
    switch (token->kind) {
    case TOKEN_PAUSE:
        return isdigit((unsigned char)text[1]) &&
               parse_unsigned(text + 1, 10, PAUSE_FRAMES_MAX, &token->value);
    case TOKEN_CODE: return strlen(text) == 3 && parse_unsigned(text + 1, 16, 0xFF, &token->value);
    case TOKEN_TYPE: return named_or_printable_key(text, &token->key);
    default: return named_or_printable_key(text + 1, &token->key);
    }
}

// The key the BIOS makes of a make code with or without Shift, or false for none.
static bool key_of_scan(uint8_t scan, bool shifted, board_key *key) {
    for (const named_key &named : NAMED_KEYS)
        if (make_code(named) == scan) {
            *key = bios_key(named);
            return true;
        }
    for (const board_key &keypad : KEYPAD_CHARS)
        if (keypad.scan == scan) {
            *key = keypad;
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

board_key keyboard_scan_key(uint8_t scan) {
    board_key key{0, 0};
    key_of_scan(scan, false, &key);
    return key;
}

// ---- Where keys go ---------------------------------------------------------------------

// The one rule for every source of keys (the script, the displays, the web
// page): while the program has its own keyboard handler installed (IRQ 1),
// keys go to it as make and break codes through port 60h and the BIOS
// buffer gets none; otherwise they go into the BIOS buffer as typed keys.
bool keyboard_to_handler() { return interrupts_keyboard_handler_installed(); }

// ---- The BIOS type-ahead buffer (0040:001E..003D, head and tail offsets) -----------

static uint16_t next_slot(uint16_t offset) {
    offset += 2;
    return offset == BDA_KEY_BUFFER_END ? (uint16_t)BDA_KEY_BUFFER : offset;
}

bool keyboard_push(board_key key) {
    uint16_t tail = bda_read_word(BDA_KEY_TAIL);
    if (next_slot(tail) == bda_read_word(BDA_KEY_HEAD)) return false;
    bda_write_word(tail, (uint16_t)(key.scan << 8 | key.ascii));
    bda_write_word(BDA_KEY_TAIL, next_slot(tail));
    return true;
}

static bool peek(board_key *key) {
    uint16_t head = bda_read_word(BDA_KEY_HEAD);
    if (head == bda_read_word(BDA_KEY_TAIL)) return false;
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

// ---- The key script ---------------------------------------------------------------------

static bool script_left() { return board.keyboard.script_next < board.settings.script_length; }

static const script_token &next_token() {
    return board.settings.script[board.keyboard.script_next++];
}

// A pause holds the typed keys after it for its frames of board time. A
// program that reads a key, or checks for one without looking at the clock
// since its last check, is only waiting: the clock moves on to the pause's
// end. One that looks at the clock in between moves it itself.
static bool typed_pause_over(bool blocking) {
    keyboard_unit *k = &board.keyboard;
    if (timer_now_ns() >= k->typed_due_ns) return true;
    if (k->clock_looked && !blocking) return false;
    board.polls.spin(k->typed_due_ns);
    return true;
}

// For a program waiting for a typed key (no handler installed): tokens up to
// the first that gives a key. Typed and pressed keys go into the buffer,
// codes to the BIOS; releases pass, and a pause holds the keys after it
// (typed_pause_over). False when none gave a key. A typed key's break code
// still due to a handler is dropped with it.
static bool feed_typed_key(bool blocking) {
    board_key key;
    board.keyboard.typed_break = 0;
    while (script_left() && !peek(&key)) {
        if (!typed_pause_over(blocking)) return false;
        const script_token &token = next_token();
        if (token.kind == TOKEN_PAUSE)
            board.keyboard.typed_due_ns = timer_now_ns() + token.value * FRAME_NS;
        else if (token.kind == TOKEN_TYPE || token.kind == TOKEN_PRESS)
            keyboard_push(token.key);
        else if (token.kind == TOKEN_CODE)
            keyboard_event((uint8_t)token.value);
    }
    return peek(&key);
}

// A key token for a handler: a press sends the make code, a release the
// break code, a typed key its make code now and its break code a frame later.
static void send_to_handler(const script_token &token) {
    switch (token.kind) {
    case TOKEN_CODE: keyboard_event((uint8_t)token.value); break;
    case TOKEN_RELEASE: keyboard_event(token.key.scan | SCAN_BREAK_BIT); break;
    case TOKEN_TYPE:
        board.keyboard.typed_break = token.key.scan | SCAN_BREAK_BIT;
        keyboard_event(token.key.scan);
        break;
    default: keyboard_event(token.key.scan); break;
    }
}

// The pauses at the script's head, passed in this frame: a pause of N
// frames keeps the next N frames empty.
enum frame_start { FRAME_TOKENS_DUE, FRAME_PAUSED, FRAME_SCRIPT_DONE };

static frame_start pass_pauses(uint64_t frame) {
    keyboard_unit *k = &board.keyboard;
    while (script_left()) {
        const script_token &token = board.settings.script[k->script_next];
        if (token.kind != TOKEN_PAUSE) return FRAME_TOKENS_DUE;
        k->script_next++;
        k->next_frame = frame + token.value;
        if (token.value > 0) return FRAME_PAUSED;
    }
    return FRAME_SCRIPT_DONE;
}

// One frame of a program with a handler installed, that looks at the clock:
// a typed key's break code, else whether tokens are due. With the script
// used up (or none, headless) the run ends after IDLE_FRAMES_MAX frames.
bool keyboard_frame(uint64_t frame) {
    keyboard_unit *k = &board.keyboard;
    if (!keyboard_to_handler() || frame == k->fed_frame) return false;
    k->fed_frame = frame;
    if (k->typed_break != 0) {
        keyboard_event(k->typed_break);
        k->typed_break = 0;
        return false;
    }
    if (frame < k->next_frame) return false;
    frame_start start = pass_pauses(frame);
    if (start != FRAME_SCRIPT_DONE)
        k->idle_frames = 0;
    else if (!board.polls.user_keys() && ++k->idle_frames >= IDLE_FRAMES_MAX)
        board_stop(EXIT_NO_MORE_KEYS, "no more keys");
    return start == FRAME_TOKENS_DUE;
}

// The tokens of one frame: raw codes go with the key token after them; a
// pause after them ends the frame as at its start.
void keyboard_send_frame(uint64_t frame) {
    while (script_left()) {
        const script_token &token = next_token();
        if (token.kind == TOKEN_PAUSE) {
            board.keyboard.next_frame = frame + token.value;
            if (token.value > 0) return;
            continue;
        }
        send_to_handler(token);
        if (token.kind != TOKEN_CODE) return;
    }
}

// ---- Waiting for a key ----------------------------------------------------------------

// The program checks for or waits on a key, each step a poll of the board.
// With none queued this starts a wait (one snapshot), then feeds the script
// up to the next key. With the script used up a blocking read ends the run;
// checks end it after a long idle spell. Without a script an interactive
// display supplies real keys instead: a read waits for them, and checks
// never run out. While a handler is installed the BIOS gets no keys: the
// script goes to the handler.
static bool key_ready(bool blocking, board_key *key) {
    keyboard_unit *k = &board.keyboard;
    board.polls.poll(POLL_KEY_CHECK);
    if (peek(key)) return true;
    if (!k->waiting) {
        k->waiting = true;
        board.polls.poll(POLL_KEY_WAIT_START);
    }
    bool fed = !keyboard_to_handler() && feed_typed_key(blocking);
    k->clock_looked = false;
    if (fed) return peek(key);
    if (board.polls.user_keys()) {
        while (blocking && !peek(key))
            board.polls.poll(POLL_KEY_WAIT);
        if (!blocking) {
            k->idle_checks++;
            board.polls.poll(POLL_KEY_IDLE);
        }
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

// Alt held, the keypad's digit keys (not their grey twins) type a number;
// letting Alt go buffers the character of that code (modulo 256), without
// a scan code. True when the code was such a digit.
static bool alt_digit(uint8_t code, bool grey) {
    keyboard_unit *k = &board.keyboard;
    int digit = keypad_digit_of(code);
    if (!(k->bios_shift & KEY_SHIFT_ALT) || grey || digit < 0) return false;
    k->bios_alt_code = (uint8_t)(k->bios_alt_code * 10 + digit);
    k->bios_alt_typed = true;
    return true;
}

static void alt_released() {
    keyboard_unit *k = &board.keyboard;
    if (k->bios_alt_typed) keyboard_push(board_key{k->bios_alt_code, 0});
    k->bios_alt_typed = false;
    k->bios_alt_code = 0;
}

// The BIOS's own IRQ 1 handler: tracks Shift, Ctrl and Alt and turns make
// codes into buffered keys (Ctrl with a letter gives its control code, Alt
// with the keypad's digits the character of their code).
static void bios_keyboard_interrupt(uint8_t code) {
    keyboard_unit *k = &board.keyboard;
    static const struct {
        uint8_t scan, flag;
    } MODIFIERS[] = {
        {SCAN_LEFT_SHIFT, KEY_SHIFT_LEFT},
        {SCAN_RIGHT_SHIFT, KEY_SHIFT_RIGHT},
        {SCAN_CTRL, KEY_SHIFT_CTRL},
        {SCAN_ALT, KEY_SHIFT_ALT},
    };
    bool grey = k->bios_prefix;
    k->bios_prefix = code == SCAN_EXTENDED_PREFIX;
    for (const auto &modifier : MODIFIERS)
        if ((code & ~SCAN_BREAK_BIT) == modifier.scan) {
            bool released = code & SCAN_BREAK_BIT;
            if (released && modifier.flag == KEY_SHIFT_ALT) alt_released();
            k->bios_shift =
                released ? k->bios_shift & ~modifier.flag : k->bios_shift | modifier.flag;
            return;
        }
    if (alt_digit(code, grey)) return;
    board_key key;
    bool shifted = k->bios_shift & (KEY_SHIFT_LEFT | KEY_SHIFT_RIGHT);
    if (code == SCAN_EXTENDED_PREFIX || (code & SCAN_BREAK_BIT) ||
        !key_of_scan(code, shifted, &key))
        return;
    if ((k->bios_shift & KEY_SHIFT_CTRL) && isalpha(key.ascii)) key.ascii &= CTRL_CODE_MASK;
    keyboard_push(key);
}

// A program's handler reads the code from port 60h; without one the BIOS
// turns make codes into buffered keys.
void keyboard_event(uint8_t code) {
    board.keyboard.data = code;
    if (keyboard_to_handler())
        interrupts_raise_keyboard();
    else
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
    board.keyboard.fed_frame = UINT64_MAX;
}
