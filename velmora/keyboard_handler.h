// The keyboard interrupt that the views use: while it is installed a table
// tells which keys are held, by scan code, and the BIOS sees no keys at all.
#pragma once

#include <stdint.h>

enum {
    KEY_TABLE_SIZE = 128,
    // Set 1 make codes the views look at.
    SCAN_ESC = 0x01,
    SCAN_HOME = 0x47,
    SCAN_UP = 0x48,
    SCAN_PGUP = 0x49,
    SCAN_END = 0x4F,
    SCAN_DOWN = 0x50,
    SCAN_PGDN = 0x51,
};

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
