// dump_text_font NAME OUT: writes the text font NAME names (as the renderer
// accepts it: "80x25", "80x50", "cp866", "IBM VGA50 865", ...) to OUT, 256
// glyphs of the font's height in rows, one byte a row, bit 7 the leftmost
// pixel; with no arguments, lists the names. For comparing the fonts with
// others' and for looking at them.
#include <stdio.h>

#include "pc/host/image/text_fonts.h"

enum { EXIT_USAGE = 2, EXIT_UNKNOWN_FONT = 3, EXIT_WRITE_FAILED = 4 };

int main(int argc, char **argv) {
    if (argc != 3) {
        int count = 0;
        const text_font_name *names = text_font_names(&count);
        fprintf(stderr, "usage: dump_text_font NAME OUT\nnames:\n");
        for (int k = 0; k < count; k++)
            fprintf(stderr, "  %-8s %s\n", names[k].name, names[k].description);
        return EXIT_USAGE;
    }
    static text_font font;
    if (!text_font_find(argv[1], &font)) {
        fprintf(stderr, "dump_text_font: no font named \"%s\"\n", argv[1]);
        return EXIT_UNKNOWN_FONT;
    }
    FILE *out = fopen(argv[2], "wb");
    bool written = out != nullptr;
    for (int code = 0; written && code < TEXT_FONT_GLYPHS; code++)
        written = fwrite(font.glyphs[code], (size_t)font.height, 1, out) == 1;
    if (out != nullptr && fclose(out) != 0) written = false;
    if (!written) {
        perror(argv[2]);
        return EXIT_WRITE_FAILED;
    }
    return 0;
}
