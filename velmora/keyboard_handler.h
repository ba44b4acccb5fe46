// The keyboard interrupt that the views use: while it is installed a table
// tells which keys are held, by scan code, and the BIOS sees no keys at all.
#pragma once

#include <stdint.h>

#include "pc/pc_names.h"

enum { KEY_TABLE_SIZE = SCAN_CODES };

// 1 while the key of that scan code is held; written only by the handler
// and by install.
extern volatile uint8_t key_state[KEY_TABLE_SIZE];

// Clears the table and points interrupt 9 at the handler.
void install_key_handler();
// Puts the previous interrupt 9 handler back and empties the BIOS keyboard
// buffer, so that keys from before the view do not reach the browser.
void remove_key_handler();
// Whether the key is held now.
inline bool key_held(uint8_t scan) { return key_state[scan] != 0; }
