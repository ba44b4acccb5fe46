// Interrupt 9 (IRQ 1): one make or break code per interrupt at port 60h.
// A break code is the make code with bit 7 set; the prefix E0h of the grey
// keys reads as the break code of 60h, so the code after it acts alone and a
// grey key sets the same flag as its keypad twin.
#include "keyboard_handler.h"

#include "pc/pc.h"
#include "pc/pc_names.h"

enum { SCAN_MASK = SCAN_CODES - 1 };

volatile uint8_t key_state[KEY_TABLE_SIZE];

// Runs with interrupts off. Acknowledges the keyboard by pulsing bit 7 of
// port 61h, then ends the interrupt at the controller. The previous handler
// is not called.
static void keyboard_interrupt() {
    uint8_t code = port_in(KEYBOARD_DATA);
    key_state[code & SCAN_MASK] = (code & SCAN_BREAK_BIT) ? 0 : 1;
    uint8_t control = port_in(KEYBOARD_CONTROL);
    port_out(KEYBOARD_CONTROL, (uint8_t)(control | KEYBOARD_ACKNOWLEDGE));
    port_out(KEYBOARD_CONTROL, control);
    port_out(PIC_COMMAND, PIC_END_OF_INTERRUPT);
}

void install_key_handler() {
    for (int k = 0; k < KEY_TABLE_SIZE; k++)
        key_state[k] = 0;
    install_keyboard_handler(keyboard_interrupt);
}

// The buffer is empty when its tail equals its head; both lie in the same
// 256-byte page of the BIOS data area, so the low byte is enough.
void remove_key_handler() {
    remove_keyboard_handler();
    far_write_byte(BDA_SEG, BDA_KEY_TAIL, far_read_byte(BDA_SEG, BDA_KEY_HEAD));
}
