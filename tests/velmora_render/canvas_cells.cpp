// Prints what the renderer's loader makes of a file, for comparing with
// other renderers: canvas_cells FILE
//   result R | columns C | lines L | ice 0/1 | spacing 0/8/9 | fontname NAME or - |
//   font HEIGHT GLYPHS | palette RRGGBB x 16 | fontbits (hex, glyph after glyph)
//   then one line per picture line: C cells as CCAA hex (character, attribute),
//   or CCffffffbbbbbb with per-cell colours (a canvas of true colours
//   prints its entries as stored, CELL_OWN_COLOUR's bit included).
#include <stdio.h>

#include "art_load.h"

static sauce_record sauce;

int main(int argc, char **argv) {
    if (argc != 2) {
        fputs("usage: canvas_cells FILE\n", stderr);
        return 2;
    }
    art_format format = art_format_of_path(argv[1]);
    art_load_options options = default_load_options(format);
    canvas c;
    load_result result = load_art_path(argv[1], format, &options, &c, &sauce);
    printf("result %d\ncolumns %d\nlines %u\nice %d\nspacing %d\nfontname %s\n", (int)result,
           c.columns, (unsigned)c.lines, c.ice ? 1 : 0, c.letter_spacing,
           c.font_name[0] != '\0' ? c.font_name : "-");
    printf("font %d %d\npalette", c.font.height, c.font.glyphs);
    for (int i = 0; c.has_palette && i < CANVAS_COLOURS; i++)
        printf(" %02x%02x%02x", c.palette[i].red, c.palette[i].green, c.palette[i].blue);
    printf("\nfontbits ");
    for (size_t i = 0; i < (size_t)c.font.height * c.font.glyphs; i++)
        printf("%02x", c.font.bitmaps[i]);
    printf("\n");
    for (uint32_t y = 0; y < c.lines; y++) {
        const uint8_t *line = canvas_line(&c, y);
        for (int x = 0; x < c.columns; x++) {
            if (c.cell_colours != NULL) {
                const uint32_t *rgb = c.cell_colours + 2 * ((size_t)y * c.columns + x);
                printf("%02x%06x%06x ", line[2 * x], (unsigned)rgb[0], (unsigned)rgb[1]);
            } else {
                printf("%02x%02x ", line[2 * x], line[2 * x + 1]);
            }
        }
        printf("\n");
    }
    canvas_free(&c);
    return result == LOAD_OK ? 0 : 1;
}
