// The keyboard (keyboard.cpp): ports 60h and 61h, the BIOS type-ahead
// buffer and INT 16h, the PC's keys, key scripts. Board code only.
#pragma once

#include <stdint.h>

#include "pc/host/board_state.h"
#include "pc/pc.h"

void keyboard_reset();
bool keyboard_port_in(uint16_t port, uint8_t *value);
bool keyboard_port_out(uint16_t port, uint8_t value);
void keyboard_bios_call(cpu_regs *r);
// Whether keys go to the program's own keyboard handler (as make and break
// codes) rather than into the BIOS buffer: decided here alone.
bool keyboard_to_handler();
// A make or break code from the keyboard: through port 60h to a program's
// handler, or to the BIOS, which buffers the keys of make codes.
void keyboard_event(uint8_t code);
// Whether DOS or BIOS input has a key waiting.
bool keyboard_input_pending();
// Key input for DOS and BIOS: check (no wait) and read (waits).
bool keyboard_key_available(board_key *key);
board_key keyboard_read_key();
void keyboard_flush();
bool keyboard_push(board_key key);
// The BIOS key of a make code without Shift ({0, 0} for none).
board_key keyboard_scan_key(uint8_t scan);
// A character as the PC's keyboard types it: a PC key (GREY_KEY set for a
// grey key, sent after E0h) with Shift or Ctrl held around it, or for a
// character no key types (code page 437's upper half) its code typed on
// the keypad with Alt held, which the BIOS makes the character.
enum { TYPED_SHIFT = 1, TYPED_CTRL = 2 };
struct typed_key {
    uint16_t pc_key;   // 0 for none
    uint8_t held;      // TYPED_*
    uint8_t alt_code;  // without a PC key: the character's code (0 for none)
};
// The key that types a printable character on the US layout ({0} for none).
typed_key keyboard_char_typed(char c);
// The make code of the keypad's key for a digit.
uint8_t keyboard_keypad_digit(int digit);
bool keyboard_script_token(const char *text, script_token *token);
// The program looked at the clock in this frame: with a handler installed,
// a typed key's break code goes to it, or true when the key script's next
// tokens are due (at most one key a frame); the board then takes a snapshot
// and calls keyboard_send_frame to send them.
bool keyboard_frame(uint64_t frame);
void keyboard_send_frame(uint64_t frame);
