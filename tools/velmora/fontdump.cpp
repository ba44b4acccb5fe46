// FONTDUMP OUT: captures the text font from plane 2 and builds the glyph
// density table as VELMORA does at start-up, and writes them to OUT: the
// 4096 glyph bytes (16 a character), then one byte a character with bit 0
// for ink in the upper half and bit 1 for ink in the lower half. Built for
// both machines, so that their tables can be compared.
#include "miniature_view.h"
#include "pc/libc.h"

enum { EXIT_USAGE = 1, EXIT_WRITE_FAILED = 29 };

int main(int argc, char **argv) {
    if (argc != 2) {
        printf("usage: FONTDUMP OUT\n");
        return EXIT_USAGE;
    }
    capture_font();
    build_density_table(DENSITY_THRESHOLD);
    uint8_t flags[256];
    for (int c = 0; c < 256; c++)
        flags[c] = (uint8_t)((minifont.top_ink[c] ? 1 : 0) | (minifont.bottom_ink[c] ? 2 : 0));
    FILE *out = fopen(argv[1], "wb");
    bool written =
        out != NULL &&
        fwrite(minifont.glyphs, 1, sizeof minifont.glyphs, out) == sizeof minifont.glyphs &&
        fwrite(flags, 1, sizeof flags, out) == sizeof flags;
    if (out != NULL && fclose(out) != 0) written = false;
    if (!written) {
        printf("cannot write %s\n", argv[1]);
        return EXIT_WRITE_FAILED;
    }
    return 0;
}
