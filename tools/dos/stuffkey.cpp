// STUFFKEY key...: puts up to 15 keys into the BIOS keyboard buffer, for the
// program run next. A key is a number, decimal or 0x hex: a character code
// (below 256) or scan code << 8 | character.
#include <stdio.h>
#include <stdlib.h>

#include "pc/pc.h"

enum {
    BIOS_STORE_KEY = 0x05,
    BUFFER_KEYS = 15,
};

int main(int argc, char **argv) {
    if (argc < 2 || argc > BUFFER_KEYS + 1) {
        fprintf(stderr, "usage: STUFFKEY key... (1 to 15 keys)\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        char *end;
        unsigned long key = strtoul(argv[i], &end, 0);
        if (*end || end == argv[i] || key > 0xFFFF) {
            fprintf(stderr, "STUFFKEY: bad key %s\n", argv[i]);
            return 2;
        }
        cpu_regs r = {};
        r.ah = BIOS_STORE_KEY;
        r.cx = (uint16_t)key;
        call_interrupt(INT_KEYBOARD, &r);
        if (r.al != 0) {
            fprintf(stderr, "STUFFKEY: keyboard buffer full\n");
            return 1;
        }
    }
    return 0;
}
