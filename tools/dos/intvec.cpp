// INTVEC N OUT: writes interrupt vector N (decimal or 0x hex) as SSSS:OOOO
// and a line end to the file OUT, so that a test can see whether a program
// run in between left the vector as it found it.
#include <stdio.h>
#include <stdlib.h>

#include "pc/pc.h"

enum { VECTORS = 256 };

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: INTVEC N OUT\n");
        return 2;
    }
    unsigned long n = strtoul(argv[1], NULL, 0);
    if (n >= VECTORS) return 2;
    uint16_t off = far_read_word(0, (uint16_t)(n * 4));
    uint16_t seg = far_read_word(0, (uint16_t)(n * 4 + 2));
    FILE *out = fopen(argv[2], "w");
    if (out == NULL) return 1;
    fprintf(out, "%04X:%04X\n", seg, off);
    return fclose(out) == 0 ? 0 : 1;
}
