// velmora-render FILE [OUT.png] [--cells OUT.bin] [--lines]: loads a piece of
// text art with VELMORA's loaders (the ANSI interpreter for extension ANS,
// the plain-text loader otherwise) and draws the whole picture, 80 columns by
// 25 to 1000 lines, with the 8x16 code page 437 font and the 16 text colours;
// blink shows as a bright background. Without OUT.png the picture goes to
// FILE.png. --cells also writes the raw cells, --lines prints the loader's
// unclipped line count.
//
// A Linux command: every failure is one line "velmora-render: NAME: reason"
// on standard error, with an exit status for each kind of failure. Outputs
// are written beside their names and put in place only when both are
// complete, so a failed or interrupted run leaves every file as it was.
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
#include "runtime_error.h"
#include "virtual_screen.h"

// Exit statuses (the manual page lists them). A bad PCBOARD setting and a
// missing console font end the board with 2 as well.
enum {
    EXIT_WRITTEN = 0,
    EXIT_INPUT_FAILED = 1,    // the art could not be read
    EXIT_USAGE = 2,           // bad arguments
    EXIT_OUTPUT_REFUSED = 3,  // an output would replace the input, the other output or a non-file
    EXIT_WRITE_FAILED = 4,    // an output could not be written
    EXIT_NO_MEMORY = 5,
};

enum {
    PIXEL_BITS = 4,  // the 16 text colours
    TEXT_COLOUR_COUNT = 16,
};

static const char PROGRAM[] = "velmora-render";
static const char PNG_SUFFIX[] = ".png";
static const char USAGE[] = "usage: velmora-render FILE [OUT.png] [--cells OUT.bin] [--lines]\n";
static const char DESCRIPTION[] =
    "Draws a piece of text art (ANSI art for extension ANS, otherwise plain text\n"
    "with at-sign colour codes) as a PNG picture, 8x16 pixels a cell, 80 columns\n"
    "by 25 to 1000 lines; without OUT.png the picture is written to FILE.png.\n";

enum parse_result { PARSE_RUN, PARSE_HELP, PARSE_VERSION, PARSE_BAD };

struct render_options {
    const char *input, *png, *cells;
    bool print_lines;
};

// ---- The command line -----------------------------------------------------------

static parse_result take_cells(render_options *o, const char *value) {
    o->cells = value;
    return PARSE_RUN;
}
static parse_result take_lines(render_options *o, const char *) {
    o->print_lines = true;
    return PARSE_RUN;
}
static parse_result take_help(render_options *, const char *) { return PARSE_HELP; }
static parse_result take_version(render_options *, const char *) { return PARSE_VERSION; }

// One row an option: a new option is a row and the function that takes it.
struct option_row {
    const char *name;
    const char *value;  // the value's name in the help, 0 for an option without one
    const char *help;
    parse_result (*take)(render_options *o, const char *value);
};

static const option_row OPTIONS[] = {
    {"--cells", "OUT.bin", "also write the raw cells, character and attribute", take_cells},
    {"--lines", nullptr, "print the loader's line count", take_lines},
    {"--help", nullptr, "show this text (also -h)", take_help},
    {"-h", nullptr, nullptr, take_help},
    {"--version", nullptr, "show the version", take_version},
};

// A usage error: what is wrong, then the usage line.
static parse_result bad_usage(const char *what, const char *word) {
    fprintf(stderr, "%s: %s %s\n%s", PROGRAM, what, word, USAGE);
    return PARSE_BAD;
}

static const option_row *find_option(const char *word) {
    for (const option_row &row : OPTIONS)
        if (strcmp(word, row.name) == 0) return &row;
    return nullptr;
}

// Options anywhere; the first other word is the art file, the second the
// picture. "--" ends the options, so that a file may begin with "-".
static parse_result parse_options(int argc, char **argv, render_options *o) {
    *o = render_options{nullptr, nullptr, nullptr, false};
    bool options_ended = false;
    for (int i = 1; i < argc; i++) {
        const char *word = argv[i];
        if (!options_ended && strcmp(word, "--") == 0) {
            options_ended = true;
        } else if (!options_ended && word[0] == '-' && word[1] != '\0') {
            const option_row *row = find_option(word);
            if (row == nullptr) return bad_usage("unknown option", word);
            if (row->value != nullptr && i + 1 == argc) return bad_usage("no value after", word);
            parse_result result = row->take(o, row->value != nullptr ? argv[++i] : nullptr);
            if (result != PARSE_RUN) return result;
        } else if (o->input == nullptr) {
            o->input = word;
        } else if (o->png == nullptr) {
            o->png = word;
        } else {
            return bad_usage("one file too many:", word);
        }
    }
    if (o->input == nullptr) return bad_usage("no art file", "named");
    return PARSE_RUN;
}

static void print_help() {
    printf("%s%s", USAGE, DESCRIPTION);
    for (const option_row &row : OPTIONS)
        if (row.help != nullptr)
            printf("  %-9s %-7s  %s\n", row.name, row.value ? row.value : "", row.help);
}

// FILE.png beside the art file, when no picture was named.
static char *default_picture_name(const char *input) {
    size_t size = strlen(input) + sizeof PNG_SUFFIX;
    char *name = (char *)malloc(size);
    if (name != nullptr) snprintf(name, size, "%s%s", input, PNG_SUFFIX);
    return name;
}

// ---- Refused outputs --------------------------------------------------------------

// One failure line: "velmora-render: NAME: reason"; returns the status.
static int fail(int status, const char *name, const char *reason) {
    fprintf(stderr, "%s: %s: %s\n", PROGRAM, name, reason);
    return status;
}

// The folder a name's file is put in by a rename: its identity, found by
// the name's folder part ("." when there is none).
static bool folder_of(const char *name, struct stat *folder) {
    const char *slash = strrchr(name, '/');
    if (slash == nullptr) return stat(".", folder) == 0;
    if (slash == name) return stat("/", folder) == 0;
    char *path = strndup(name, (size_t)(slash - name));
    bool found = path != nullptr && stat(path, folder) == 0;
    free(path);
    return found;
}

static const char *last_part(const char *name) {
    const char *slash = strrchr(name, '/');
    return slash ? slash + 1 : name;
}

// Whether two output names will be one file: the same name in the same
// folder, however the folder is spelt ("P.PNG", "./P.PNG", "dir/../P.PNG"),
// or two names of one existing file.
static bool same_output(const char *a, const char *b) {
    struct stat one, two;
    if (folder_of(a, &one) && folder_of(b, &two) && one.st_dev == two.st_dev &&
        one.st_ino == two.st_ino && strcmp(last_part(a), last_part(b)) == 0)
        return true;
    return stat(a, &one) == 0 && stat(b, &two) == 0 && one.st_dev == two.st_dev &&
           one.st_ino == two.st_ino;
}

// An output may not be the input (by file identity, as the board finds the
// input), the other output, or an existing file that is not a regular file
// (a folder, a device, a pipe), which renaming would replace.
static bool output_refused(const char *output, const char *input, const char *other) {
    struct stat info;
    const char *reason = nullptr;
    if (stat(output, &info) == 0 && !S_ISREG(info.st_mode))
        reason = "is not a regular file";
    else if (dos_same_file(output, input))
        reason = "is the art file itself";
    else if (other != nullptr && same_output(output, other))
        reason = "is named twice as an output";
    if (reason != nullptr) fail(EXIT_OUTPUT_REFUSED, output, reason);
    return reason != nullptr;
}

// ---- Loading ------------------------------------------------------------------------

// The art file being loaded: a failed load reaches the handler below, which
// names it with the reason the loader's DOS error number gives.
static const char *loading;

static const char *load_failure_reason(uint16_t number) {
    switch (number) {
    case RUNTIME_FILE_NOT_FOUND: return "no such file";
    case RUNTIME_PATH_NOT_FOUND: return "no such folder";
    case RUNTIME_ACCESS_DENIED: return "not a file that may be read";
    case RUNTIME_READ_FAULT: return "read error";
    case RUNTIME_NOT_ENOUGH_MEMORY: return "not enough memory";
    default: return "cannot be loaded";
    }
}

[[noreturn]] static void report_load_failure(uint16_t number) {
    int status = number == RUNTIME_NOT_ENOUGH_MEMORY ? EXIT_NO_MEMORY : EXIT_INPUT_FAILED;
    exit(fail(status, loading, load_failure_reason(number)));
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
    fail(EXIT_WRITE_FAILED, path, strerror(errno));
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
            fail(EXIT_WRITE_FAILED, o->cells, strerror(errno));
            pending_discard(&png);
            return false;
        }
    }
    if (pending_commit(&png)) return true;
    fail(EXIT_WRITE_FAILED, o->png, strerror(errno));
    return false;
}

// Loads the art and writes the outputs; the exit status.
static int render(const render_options *o) {
    if (output_refused(o->png, o->input, o->cells) ||
        (o->cells != nullptr && output_refused(o->cells, o->input, nullptr)))
        return EXIT_OUTPUT_REFUSED;
    if (!allocate_virtual_screen()) return fail(EXIT_NO_MEMORY, o->input, "not enough memory");
    loading = o->input;
    runtime_error_handler = report_load_failure;
    load_art_file(o->input);
    if (o->print_lines) printf("lines %d\n", (int)vscreen.line_count);
    int lines = picture_lines();
    uint8_t *cells = picture_cells(lines);
    if (cells == nullptr) return fail(EXIT_NO_MEMORY, o->input, "not enough memory");
    bool written = write_outputs(o, cells, lines);
    free(cells);
    free_virtual_screen();
    return written ? EXIT_WRITTEN : EXIT_WRITE_FAILED;
}

int main(int argc, char **argv) {
    render_options options;
    switch (parse_options(argc, argv, &options)) {
    case PARSE_HELP: print_help(); return EXIT_WRITTEN;
    case PARSE_VERSION: printf("%s %s\n", PROGRAM, PACKAGE_VERSION); return EXIT_WRITTEN;
    case PARSE_BAD: return EXIT_USAGE;
    case PARSE_RUN: break;
    }
    char *default_png = options.png == nullptr ? default_picture_name(options.input) : nullptr;
    if (options.png == nullptr) options.png = default_png;
    if (options.png == nullptr) return fail(EXIT_NO_MEMORY, options.input, "not enough memory");
    board_reset("display=none");
    int status = render(&options);
    free(default_png);
    return status;
}
