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
// The PC's keys: the BIOS key of a make code without Shift, the key that
// types a printable character ({0, 0} for none of either), and whether a
// key is a grey key, sent after E0h.
board_key keyboard_scan_key(uint8_t scan);
board_key keyboard_char_key(char c);
bool keyboard_key_extended(board_key key);
// The character the key typing c types with Shift on the US layout (c
// itself for a character typed with Shift, or no key's).
char keyboard_shifted_char(char c);
bool keyboard_script_token(const char *text, script_token *token);
// The program looked at the clock in this frame: with a handler installed,
// a typed key's break code goes to it, or true when the key script's next
// tokens are due (at most one key a frame); the hub then takes a snapshot
// and calls keyboard_send_frame to send them.
bool keyboard_frame(uint64_t frame);
void keyboard_send_frame(uint64_t frame);
