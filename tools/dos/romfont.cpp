// ROMFONT OUT: writes the video BIOS's 8x8 font to OUT, 2048 bytes: 256
// glyphs of 8 rows, one byte a row, bit 7 the leftmost pixel. INT 10h
// AX=1130h gives the font's address: BH=3 the first 128 characters, BH=4
// the second 128 (the table INT 1Fh points at).
#include <stdio.h>

#include "pc/pc.h"

enum : uint8_t { FONT_INFO_LOW_8X8 = 3, FONT_INFO_HIGH_8X8 = 4 };
enum : uint16_t { FONT_INFO = 0x1130, HALF_BYTES = 128 * 8 };

static uint8_t glyphs[2 * HALF_BYTES];

// Copies one half of the font from where the BIOS says it lies.
static void read_half(uint8_t which, uint8_t *dst) {
    cpu_regs r = {};
    r.ax = FONT_INFO;
    r.bh = which;
    call_interrupt(INT_VIDEO, &r);
    far_read(dst, r.es, r.bp, HALF_BYTES);
}

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    read_half(FONT_INFO_LOW_8X8, glyphs);
    read_half(FONT_INFO_HIGH_8X8, glyphs + HALF_BYTES);
    FILE *out = fopen(argv[1], "wb");
    if (!out) return 1;
    bool written = fwrite(glyphs, 1, sizeof glyphs, out) == sizeof glyphs;
    return fclose(out) == 0 && written ? 0 : 1;
}
