// velmora-render FILE OUT.png [--cells OUT.bin] [--lines]: loads a piece of
// text art with VELMORA's loaders (the ANSI interpreter for extension ANS,
// the plain-text loader otherwise) and draws the whole picture, 80 columns by
// 25 to 1000 lines, with the 8x16 code page 437 font and the 16 text colours;
// blink shows as a bright background. --cells also writes the raw cells,
// --lines prints the loader's unclipped line count. Exit code 0, or the
// run-time error report of a failed load.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "art_file.h"
#include "pc/host/board.h"
#include "pc/host/image/png_file.h"
#include "pc/host/image/text_picture.h"
#include "virtual_screen.h"

enum {
    EXIT_USAGE = 1,
    EXIT_NO_MEMORY = 8,
    EXIT_WRITE_FAILED = 29,  // DOS "write fault"
    PIXEL_BYTES = 3,
};

struct render_options {
    const char *input, *png, *cells;
    bool print_lines;
};

static bool parse_options(int argc, char **argv, render_options *o) {
    *o = render_options{nullptr, nullptr, nullptr, false};
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--cells") == 0 && i + 1 < argc) o->cells = argv[++i];
        else if (strcmp(argv[i], "--lines") == 0) o->print_lines = true;
        else if (argv[i][0] == '-' && argv[i][1] == '-') return false;
        else if (o->input == nullptr) o->input = argv[i];
        else if (o->png == nullptr) o->png = argv[i];
        else return false;
    }
    return o->input != nullptr && o->png != nullptr;
}

// The picture's cells, read out of the virtual screen line by line.
static uint8_t *picture_cells(int lines) {
    uint8_t *cells = (uint8_t *)malloc((size_t)lines * VS_LINE_BYTES);
    if (cells == nullptr) return nullptr;
    for (int i = 0; i < lines; i++) read_line((int16_t)i, cells + (size_t)i * VS_LINE_BYTES);
    return cells;
}

static bool write_png(const char *path, const uint8_t *cells, int lines) {
    int width = VS_COLUMNS * TEXT_CELL_WIDTH, height = lines * CP437_GLYPH_HEIGHT;
    uint8_t *rgb = (uint8_t *)malloc((size_t)width * height * PIXEL_BYTES);
    if (rgb == nullptr) return false;
    text_picture(cells, VS_COLUMNS, lines, CP437_GLYPH_HEIGHT, cp437_font_default(), rgb);
    bool written = png_write_rgb(path, width, height, rgb);
    free(rgb);
    return written;
}

static bool write_cells_file(const char *path, const uint8_t *cells, int lines) {
    FILE *out = fopen(path, "wb");
    if (out == nullptr) return false;
    bool written = fwrite(cells, VS_LINE_BYTES, (size_t)lines, out) == (size_t)lines;
    return fclose(out) == 0 && written;
}

int main(int argc, char **argv) {
    render_options options;
    if (!parse_options(argc, argv, &options)) {
        fprintf(stderr, "usage: velmora-render FILE OUT.png [--cells OUT.bin] [--lines]\n");
        return EXIT_USAGE;
    }
    board_reset("display=none");
    if (!allocate_virtual_screen()) return EXIT_NO_MEMORY;
    load_art_file(options.input);
    if (options.print_lines) printf("lines %d\n", (int)vscreen.line_count);
    int lines = picture_lines();
    uint8_t *cells = picture_cells(lines);
    bool written = cells != nullptr && write_png(options.png, cells, lines) &&
                   (options.cells == nullptr || write_cells_file(options.cells, cells, lines));
    free(cells);
    free_virtual_screen();
    if (!written) {
        fprintf(stderr, "velmora-render: cannot write the output\n");
        return EXIT_WRITE_FAILED;
    }
    return 0;
}
