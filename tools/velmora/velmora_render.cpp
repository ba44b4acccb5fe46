// velmora-render FILE OUT.png [--cells OUT.bin] [--lines]: loads a piece of
// text art with VELMORA's loaders (the ANSI interpreter for extension ANS,
// the plain-text loader otherwise) and draws the whole picture, 80 columns by
// 25 to 1000 lines, with the 8x16 code page 437 font and the 16 text colours;
// blink shows as a bright background. --cells also writes the raw cells,
// --lines prints the loader's unclipped line count. Exit code 0, or the
// run-time error report of a failed load.
//
// Outputs are written beside their names and put in place only when both
// are complete, so a failed or interrupted run leaves every file as it was.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "art_file.h"
#include "pc/host/board.h"
#include "pc/host/image/png_file.h"
#include "pc/host/image/text_picture.h"
#include "pending_file.h"
#include "virtual_screen.h"

enum {
    EXIT_USAGE = 2,
    EXIT_NO_MEMORY = 8,
    EXIT_WRITE_FAILED = 29,  // DOS "write fault"
    PIXEL_BITS = 4,          // the 16 text colours
    TEXT_COLOUR_COUNT = 16,
};

static const char USAGE[] = "usage: velmora-render FILE OUT.png [--cells OUT.bin] [--lines]\n";
static const char HELP[] =
    "Draws a piece of text art (ANSI art for extension ANS, otherwise plain text\n"
    "with at-sign colour codes) as a PNG picture, 8x16 pixels a cell, 80 columns\n"
    "by 25 to 1000 lines.\n"
    "  --cells OUT.bin  also write the raw cells, character and attribute\n"
    "  --lines          print the loader's line count\n"
    "  --help, -h       show this text\n"
    "  --version        show the version\n";

enum parse_result { PARSE_RUN, PARSE_HELP, PARSE_VERSION, PARSE_BAD };

struct render_options {
    const char *input, *png, *cells;
    bool print_lines;
};

static parse_result parse_options(int argc, char **argv, render_options *o) {
    *o = render_options{nullptr, nullptr, nullptr, false};
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) return PARSE_HELP;
        if (strcmp(argv[i], "--version") == 0) return PARSE_VERSION;
        if (strcmp(argv[i], "--cells") == 0 && i + 1 < argc)
            o->cells = argv[++i];
        else if (strcmp(argv[i], "--lines") == 0)
            o->print_lines = true;
        else if (argv[i][0] == '-' && argv[i][1] == '-')
            return PARSE_BAD;
        else if (o->input == nullptr)
            o->input = argv[i];
        else if (o->png == nullptr)
            o->png = argv[i];
        else
            return PARSE_BAD;
    }
    return o->input != nullptr && o->png != nullptr ? PARSE_RUN : PARSE_BAD;
}

// An output may not be the input (by file identity, as the board finds the
// input), the other output, or an existing file that is not a regular file
// (a folder, a device, a pipe), which renaming would replace.
static bool output_refused(const char *output, const char *input, const char *other) {
    struct stat info, other_info;
    const char *reason = nullptr;
    if (stat(output, &info) == 0 && !S_ISREG(info.st_mode))
        reason = "is not a regular file";
    else if (dos_same_file(output, input))
        reason = "is the input file";
    else if (other != nullptr &&
             (strcmp(output, other) == 0 ||
              (stat(other, &other_info) == 0 && stat(output, &info) == 0 &&
               info.st_dev == other_info.st_dev && info.st_ino == other_info.st_ino)))
        reason = "is named twice as an output";
    if (reason != nullptr) fprintf(stderr, "velmora-render: %s %s\n", output, reason);
    return reason != nullptr;
}

// The input being loaded: a failed load ends the program inside the loader
// with the run-time error report, and the exit handler then names the file.
static const char *loading;

static void name_failed_input() {
    if (loading != nullptr) fprintf(stderr, "velmora-render: cannot load %s\n", loading);
}

// The picture's cells, read out of the virtual screen line by line.
static uint8_t *picture_cells(int lines) {
    uint8_t *cells = (uint8_t *)malloc((size_t)lines * VS_LINE_BYTES);
    if (cells == nullptr) return nullptr;
    for (int i = 0; i < lines; i++)
        read_line((int16_t)i, cells + (size_t)i * VS_LINE_BYTES);
    return cells;
}

// The picture as a 4-bit palette PNG: each pixel is a text colour index.
// The rows are drawn as PNG compresses them, each after its filter byte.
static bool write_picture(FILE *out, const uint8_t *cells, int lines) {
    int width = VS_COLUMNS * TEXT_CELL_WIDTH, height = lines * CP437_GLYPH_HEIGHT;
    size_t pitch = png_row_bytes(width, PIXEL_BITS) + 1;
    uint8_t *rows = (uint8_t *)calloc(pitch, height);
    if (rows == nullptr) return false;
    text_picture_indexed(cells, VS_COLUMNS, lines, CP437_GLYPH_HEIGHT, cp437_font_default(),
                         rows + 1, pitch);
    png_packed_picture picture = {width,
                                  height,
                                  PIXEL_BITS,
                                  rows,
                                  (int)pitch,
                                  TEXT_COLOURS,
                                  TEXT_COLOUR_COUNT,
                                  TEXT_CELL_WIDTH * PIXEL_BITS / 8,
                                  CP437_GLYPH_HEIGHT,
                                  true};
    bool written = png_write_packed(out, &picture);
    free(rows);
    return written;
}

static bool write_cells_file(FILE *out, const uint8_t *cells, int lines) {
    return fwrite(cells, VS_LINE_BYTES, (size_t)lines, out) == (size_t)lines;
}

typedef bool (*output_writer)(FILE *out, const uint8_t *cells, int lines);

// Writes one output completely under its temporary name; on failure removes
// it and says which file could not be written.
static bool stage_output(pending_file *file, const char *path, output_writer write,
                         const uint8_t *cells, int lines) {
    if (pending_open(file, path)) {
        if (write(file->stream, cells, lines) && fflush(file->stream) == 0) return true;
        int error = errno;
        pending_discard(file);
        errno = error;
    }
    fprintf(stderr, "velmora-render: cannot write %s: %s\n", path, strerror(errno));
    return false;
}

// Both outputs are written in full before either takes its name.
static bool write_outputs(const render_options *o, const uint8_t *cells, int lines) {
    pending_file png, bin;
    if (!stage_output(&png, o->png, write_picture, cells, lines)) return false;
    if (o->cells != nullptr) {
        if (!stage_output(&bin, o->cells, write_cells_file, cells, lines)) {
            pending_discard(&png);
            return false;
        }
        if (!pending_commit(&bin)) {
            fprintf(stderr, "velmora-render: cannot write %s: %s\n", o->cells, strerror(errno));
            pending_discard(&png);
            return false;
        }
    }
    if (pending_commit(&png)) return true;
    fprintf(stderr, "velmora-render: cannot write %s: %s\n", o->png, strerror(errno));
    return false;
}

int main(int argc, char **argv) {
    render_options options;
    switch (parse_options(argc, argv, &options)) {
    case PARSE_HELP: printf("%s%s", USAGE, HELP); return 0;
    case PARSE_VERSION: printf("velmora-render %s\n", PACKAGE_VERSION); return 0;
    case PARSE_BAD: fputs(USAGE, stderr); return EXIT_USAGE;
    case PARSE_RUN: break;
    }
    board_reset("display=none");
    if (output_refused(options.png, options.input, options.cells) ||
        (options.cells != nullptr && output_refused(options.cells, options.input, nullptr)))
        return EXIT_USAGE;
    if (!allocate_virtual_screen()) {
        fprintf(stderr, "velmora-render: not enough memory to load %s\n", options.input);
        return EXIT_NO_MEMORY;
    }
    loading = options.input;
    atexit(name_failed_input);
    load_art_file(options.input);
    loading = nullptr;
    if (options.print_lines) printf("lines %d\n", (int)vscreen.line_count);
    int lines = picture_lines();
    uint8_t *cells = picture_cells(lines);
    if (cells == nullptr) {
        fprintf(stderr, "velmora-render: not enough memory for the picture of %s\n", options.input);
        return EXIT_NO_MEMORY;
    }
    bool written = write_outputs(&options, cells, lines);
    free(cells);
    free_virtual_screen();
    return written ? 0 : EXIT_WRITE_FAILED;
}
