// VIDDUMP file: writes the 256-colour screen of mode 13h (64000 bytes from
// A000:0000) and then the 768 bytes of the DAC to a file. Run it right after
// a program that left a graphics mode; it prints nothing on success, so the
// screen stays as the program left it.
#include <stdio.h>

#include "pc/pc.h"
#include "pc/pc_names.h"

enum : uint16_t {
    SCREEN_BYTES = 64000,
    CHUNK = 4000,
    DAC_BYTES = 768,
};

static uint8_t chunk[CHUNK];

static bool dump_screen(FILE *out) {
    for (uint16_t off = 0; off < SCREEN_BYTES; off += CHUNK) {
        far_read(chunk, VIDEO_SEGMENT, off, CHUNK);
        if (fwrite(chunk, 1, CHUNK, out) != CHUNK) return false;
    }
    return true;
}

// The DAC read index steps through red, green and blue of each colour.
static bool dump_dac(FILE *out) {
    port_out(DAC_READ_INDEX, 0);
    for (int i = 0; i < DAC_BYTES; ++i)
        chunk[i] = port_in(DAC_DATA);
    return fwrite(chunk, 1, DAC_BYTES, out) == DAC_BYTES;
}

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    FILE *out = fopen(argv[1], "wb");
    if (!out) return 1;
    bool ok = dump_screen(out) && dump_dac(out);
    return fclose(out) == 0 && ok ? 0 : 1;
}
