// velmora-render: text art of every format the renderer reads, drawn to
// PNG pictures as wide as the file says and as long as it runs. One file,
// or many in one run (-o DIR FILE...), folders and ZIP packs included.
//
// A Linux command: every failure is one line "velmora-render: NAME: reason"
// on standard error, with an exit status for each kind of failure; in a run
// of several pieces a failing piece is reported and the rest are drawn.
// Outputs are written beside their names and put in place only when all of
// a piece's are complete, so a failed or interrupted run leaves every file
// as it was.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "animation.h"
#include "art_frames.h"
#include "art_inputs.h"
#include "art_load.h"
#include "command_line.h"
#include "name_set.h"
#include "output_files.h"
#include "pc/host/image/code_pages.h"
#include "pc/host/message_text.h"
#include "picture.h"
#include "sauce_report.h"
#include "sauce_text.h"

static const char PNG_SUFFIX[] = ".png";
static const char THUMBNAIL_SUFFIX[] = ".thumb.png";
enum {
    TERMINAL_COLUMNS_UNKNOWN = 80,  // a terminal that does not tell its width
    PROGRESS_MAX = 4096,            // bytes of a progress line
};

// The run: its options, where the current input's pictures go, and the
// worst status so far.
struct run {
    const render_options *options;
    const char *folder;  // the current input's output folder, or null: beside the file
    bool batch;          // several pieces: a progress line on a terminal
    bool progress_shown;
    int done;
    int status;
    name_set pictures;  // the pictures named so far
};

// "velmora-render: NAME: reason", the name escaped (message_text.h).
static int fail(run *r, int status, const char *name, const char *reason) {
    if (r->progress_shown) fputs("\r\033[K", stderr), r->progress_shown = false;
    fprintf(stderr, "%s: ", PROGRAM);
    put_message_text(name, stderr);
    fprintf(stderr, ": %s\n", reason);
    if (status > r->status) r->status = status;
    return status;
}

// ---- Loading ------------------------------------------------------------------------

// Why a file could not be opened, in the words a user knows.
static const char *open_failure(const char *path) {
    struct stat info;
    if (stat(path, &info) == 0) return "cannot open the file";
    if (errno == ENOTDIR) return "no such folder";
    if (errno != ENOENT) return strerror(errno);
    char *folder = strdup(path);
    char *slash = folder ? strrchr(folder, '/') : nullptr;
    bool folder_missing = false;
    if (slash != nullptr && slash != folder) {
        *slash = '\0';
        folder_missing = stat(folder, &info) != 0;
    }
    free(folder);
    return folder_missing ? "no such folder" : "no such file";
}

static int load_failure(run *r, const art_piece *piece, load_result result) {
    switch (result) {
    case LOAD_CANNOT_OPEN:
        return fail(r, EXIT_INPUT_FAILED, piece->name, open_failure(piece->path));
    case LOAD_NOT_A_FILE:
        return fail(r, EXIT_INPUT_FAILED, piece->name, "not a file that may be read");
    case LOAD_NO_MEMORY: return fail(r, EXIT_NO_MEMORY, piece->name, "not enough memory");
    default: return fail(r, EXIT_INPUT_FAILED, piece->name, load_result_message(result));
    }
}

static load_result load_piece(const run *r, const art_piece *piece, art_format format, canvas *c,
                              sauce_record *s, art_frames *screens) {
    const render_options *o = r->options;
    art_load_options options = default_load_options(format);
    options.columns = o->columns;
    options.format_given = o->has_format;
    options.cp437_unicode = CP437_UNICODE;
    options.utf8 = o->utf8;
    if (o->animate) options.frames = screens;
    if (piece->path != nullptr) return load_art_path(piece->path, format, &options, c, s);
    return load_art_bytes(piece->bytes, piece->size, format, &options, c, s);
}

// The drawing options as they apply to a piece of the format: a font and a
// cell width asked for only where the file's header does not fix them,
// ced's and the desktop's colours only for ANSI and plain text.
static draw_options piece_draw_options(const render_options *o, art_format format) {
    draw_options draw = o->draw;
    if (!art_format_takes_font(format)) draw.font = nullptr, draw.letter_width = 0;
    if (draw.mode != MODE_TRANSPARENT && !art_format_takes_colour_modes(format))
        draw.mode = MODE_NORMAL;
    return draw;
}

// The canvas as it is drawn: at least one line, and ced's page of 78
// columns, the piece read at its own width cut or filled out to it (an
// animation keeps its width: its screens are laid out at it).
static bool shape_canvas(canvas *c, const draw_options *draw, bool animate) {
    if (c->lines == 0 && !canvas_grow(c, 1)) return false;
    return draw->mode != MODE_CED || animate || canvas_set_columns(c, CED_COLUMNS);
}

// ---- Outputs ------------------------------------------------------------------------

// The picture's name: OUT.png, FOLDER/RELATIVE.png, or FILE.png beside it.
static char *picture_name(const run *r, const art_piece *piece) {
    char *name = nullptr;
    int made;
    if (r->options->png != nullptr)
        made = asprintf(&name, "%s", r->options->png);
    else if (r->folder != nullptr)
        made = asprintf(&name, "%s/%s%s", r->folder, piece->relative, PNG_SUFFIX);
    else
        made = asprintf(&name, "%s%s", piece->name, PNG_SUFFIX);
    return made < 0 ? nullptr : name;
}

// NAME.thumb.png for NAME.png (any other name gains .thumb.png).
static char *thumbnail_name(const char *png) {
    size_t length = strlen(png), suffix = sizeof PNG_SUFFIX - 1;
    if (length > suffix && strcasecmp(png + length - suffix, PNG_SUFFIX) == 0) length -= suffix;
    char *name = nullptr;
    return asprintf(&name, "%.*s%s", (int)length, png, THUMBNAIL_SUFFIX) < 0 ? nullptr : name;
}

struct drawn_piece {
    const canvas *c;
    const picture *p;
    int thumbnail_width;
    const sauce_texts *texts;
    const animation *moving;  // --animate: what moves
};

static bool write_png(FILE *out, const void *what) {
    const drawn_piece *d = (const drawn_piece *)what;
    if (d->moving != nullptr)
        return animation_write(out, d->moving, d->p, d->texts->chunks, d->texts->count);
    return picture_write_png(out, d->p, d->texts->chunks, d->texts->count);
}
static bool write_thumbnail(FILE *out, const void *what) {
    const drawn_piece *d = (const drawn_piece *)what;
    return picture_write_thumbnail(out, d->p, d->thumbnail_width);
}
static bool write_cells(FILE *out, const void *what) {
    const canvas *c = ((const drawn_piece *)what)->c;
    for (uint32_t y = 0; y < c->lines; y++)
        if (fwrite(canvas_line(c, y), CANVAS_CELL_BYTES, c->columns, out) != c->columns)
            return false;
    return true;
}

// ---- One piece ------------------------------------------------------------------------

// What moves in the piece, or why it cannot be animated; a piece in which
// nothing moves is written as its still picture, with a note.
static int plan_animation(run *r, const art_piece *piece, const canvas *c, const picture *p,
                          const sauce_record *s, const art_frames *screens,
                          const draw_options *draw, animation *moving) {
    const render_options *o = r->options;
    static const char *const refusals[] = {
        nullptr,
        "animation refused: more than 4096 screens",
        "animation refused: its screens hold more than 16 Mi cells",
        "animation refused: its frames hold more than 1 Gi pixels",
    };
    animation_result planned = animation_plan(c, p, screens, s->art_size, o->baud, draw, moving);
    if (planned == ANIMATION_NO_MEMORY)
        return fail(r, EXIT_NO_MEMORY, piece->name, "not enough memory");
    if (planned != ANIMATION_OK) return fail(r, EXIT_INPUT_FAILED, piece->name, refusals[planned]);
    if (moving->kind == MOTION_NONE && !o->quiet)
        fail(r, EXIT_WRITTEN, piece->name, "nothing blinks or moves: a still picture written");
    return EXIT_WRITTEN;
}

// Draws the loaded canvas and writes the piece's outputs together, the
// SAUCE texts in the picture unless left out; their folders are made only
// now, so that a run whose pieces all fail makes none.
static int draw_and_write(run *r, const art_piece *piece, const canvas *c, const draw_options *draw,
                          const sauce_record *s, const art_frames *screens, output_set *outputs) {
    const render_options *o = r->options;
    static sauce_texts texts;  // about 49 KB with the comments
    sauce_texts_of(s, &texts);
    if (o->no_sauce_text) texts.count = 0;
    picture p;
    draw_result drawn = picture_draw(c, draw, &p);
    count_pack_pixels((uint64_t)p.width * (uint64_t)p.height);
    int status = EXIT_WRITTEN;
    if (drawn == DRAW_NO_MEMORY) status = fail(r, EXIT_NO_MEMORY, piece->name, "not enough memory");
    if (drawn == DRAW_TOO_MANY_COLOURS)
        status = fail(r, EXIT_INPUT_FAILED, piece->name, "more than 256 colours");
    if (status == EXIT_WRITTEN && p.font_name_unknown && !o->quiet) {
        char note[96];
        snprintf(note, sizeof note, "font \"%s\" not known; drawn in the default font",
                 c->font_name);
        fail(r, EXIT_WRITTEN, piece->name, note);
    }
    if (status == EXIT_WRITTEN && c->characters_replaced > 0 && !o->quiet) {
        char note[96];
        bool one = c->characters_replaced == 1;
        snprintf(note, sizeof note, "%u character%s outside code page 437 drawn as %s",
                 c->characters_replaced, one ? "" : "s",
                 one ? "an inverted question mark" : "inverted question marks");
        fail(r, EXIT_WRITTEN, piece->name, note);
    }
    if (status == EXIT_WRITTEN && p.lines_drawn < c->lines && !o->quiet) {
        char note[96];
        snprintf(note, sizeof note, "picture cut to %u of %u lines (1 GiB of pixels at most)",
                 p.lines_drawn, c->lines);
        fail(r, EXIT_WRITTEN, piece->name, note);
    }
    animation moving;
    if (status == EXIT_WRITTEN && o->animate)
        status = plan_animation(r, piece, c, &p, s, screens, draw, &moving);
    if (status == EXIT_WRITTEN && r->folder != nullptr && !outputs_make_folders(outputs))
        status = fail(r, EXIT_WRITE_FAILED, outputs->names[OUTPUT_PICTURE], strerror(errno));
    if (status == EXIT_WRITTEN) {
        drawn_piece d = {c, &p, o->thumbnail_width, &texts, o->animate ? &moving : nullptr};
        output_writer writers[] = {write_png, write_thumbnail, write_cells};
        const char *failed = outputs_write(outputs, writers, &d);
        if (failed != nullptr) status = fail(r, EXIT_WRITE_FAILED, failed, strerror(errno));
    }
    picture_free(&p);
    return status;
}

// Names the outputs and checks them before anything is read.
static int name_outputs(run *r, const art_piece *piece, output_set *outputs) {
    outputs->names[OUTPUT_PICTURE] = picture_name(r, piece);
    if (r->options->thumbnail_width > 0 && outputs->names[OUTPUT_PICTURE] != nullptr)
        outputs->names[OUTPUT_THUMBNAIL] = thumbnail_name(outputs->names[OUTPUT_PICTURE]);
    if (r->options->cells != nullptr) outputs->names[OUTPUT_CELLS] = strdup(r->options->cells);
    if (!outputs_named(outputs, r->options->thumbnail_width > 0, r->options->cells != nullptr))
        return fail(r, EXIT_NO_MEMORY, piece->name, "not enough memory");
    switch (name_set_add(&r->pictures, outputs->names[OUTPUT_PICTURE])) {
    case NAME_ADDED: break;
    case NAME_PRESENT:
        return fail(r, EXIT_OUTPUT_REFUSED, outputs->names[OUTPUT_PICTURE],
                    "is named twice as an output");
    case NAME_NO_MEMORY: return fail(r, EXIT_NO_MEMORY, piece->name, "not enough memory");
    }
    const char *refused_name;
    const char *reason = outputs_refused(outputs, piece->path, &refused_name);
    if (reason != nullptr) return fail(r, EXIT_OUTPUT_REFUSED, refused_name, reason);
    if (r->folder != nullptr &&
        output_leaves_folder(outputs->names[OUTPUT_PICTURE], strlen(r->folder)))
        return fail(r, EXIT_OUTPUT_REFUSED, outputs->names[OUTPUT_PICTURE],
                    "lies in a folder that is a link");
    return EXIT_WRITTEN;
}

static size_t terminal_columns() {
    struct winsize size;
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return TERMINAL_COLUMNS_UNKNOWN;
}

// "velmora-render: N: NAME" on a terminal, the name escaped and the line cut
// a column short of the terminal's width, so that it never wraps and the
// next one replaces it whole.
static void show_progress(run *r, const art_piece *piece) {
    r->done++;
    if (!r->batch || r->options->quiet || !isatty(STDERR_FILENO)) return;
    char line[PROGRESS_MAX];
    size_t room = terminal_columns() - 1;
    int head = snprintf(line, sizeof line, "%s: %d: ", PROGRAM, r->done);
    if ((size_t)head < room)
        message_text(line + head, sizeof line - (size_t)head, piece->name, room - (size_t)head);
    else
        line[room] = '\0';
    fprintf(stderr, "\r\033[K%s", line);
    r->progress_shown = true;
}

static void render_piece(const art_piece *piece, void *context) {
    run *r = (run *)context;
    const render_options *o = r->options;
    show_progress(r, piece);
    if (piece->error != nullptr) {
        fail(r, EXIT_INPUT_FAILED, piece->name, piece->error);
        return;
    }
    static sauce_record sauce;  // about 17 KB with its comments
    canvas c = {};
    art_frames screens = {};
    output_set outputs = {};
    if (o->print_sauce || name_outputs(r, piece, &outputs) == EXIT_WRITTEN) {
        art_format format = o->has_format ? o->format : art_format_of_path(piece->name);
        draw_options draw = piece_draw_options(o, format);
        load_result loaded = load_piece(r, piece, format, &c, &sauce, &screens);
        if (loaded != LOAD_OK) {
            load_failure(r, piece, loaded);
        } else if (o->print_sauce) {
            if (r->batch) put_message_text(piece->name, stdout), puts(":");
            print_sauce(stdout, &sauce);
        } else {
            if (o->print_lines) printf("lines %u\n", c.lines);
            if (!shape_canvas(&c, &draw, o->animate) ||
                (o->animate && !animation_even_out(&c, &screens)))
                fail(r, EXIT_NO_MEMORY, piece->name, "not enough memory");
            else
                draw_and_write(r, piece, &c, &draw, &sauce, &screens, &outputs);
        }
    }
    art_frames_free(&screens);
    canvas_free(&c);
    outputs_free(&outputs);
}

// ---- The inputs -------------------------------------------------------------------------

// The folder named after a pack (ART.ZIP: ART), beside the pack or, for a
// whole pack, under -o DIR (so that two packs' members never meet); a
// member path's picture goes straight into DIR.
static char *pack_folder(const char *folder, const char *word) {
    char *pack = pack_path_of(word);
    if (pack == nullptr) return nullptr;
    size_t stem = strlen(pack) - strlen(".zip");
    bool member = strncmp(word, pack, strlen(pack)) == 0 && strlen(word) > strlen(pack) + 1;
    if (folder != nullptr && member) {
        free(pack);
        return strdup(folder);
    }
    if (folder == nullptr) {
        pack[stem] = '\0';
        return pack;
    }
    const char *slash = strrchr(pack, '/');
    size_t base = slash != nullptr ? (size_t)(slash + 1 - pack) : 0;
    char *name = nullptr;
    int made = asprintf(&name, "%s/%.*s", folder, (int)(stem - base), pack + base);
    free(pack);
    return made < 0 ? nullptr : name;
}

// Where an input's pictures go: nowhere of its own when the picture is
// named on the command line; a pack's as above; else -o DIR; else a
// folder's beside its files; else null (a file's picture beside it).
static char *output_folder(const render_options *o, const char *word) {
    if (o->png != nullptr) return nullptr;
    input_kind kind = input_kind_of(word);
    if (kind == INPUT_PACK) return pack_folder(o->folder, word);
    if (o->folder != nullptr) return strdup(o->folder);
    return kind == INPUT_FOLDER ? strdup(word) : nullptr;
}

static void render_input(run *r, const char *word) {
    input_kind kind = input_kind_of(word);
    bool one_piece = kind == INPUT_FILE || names_pack_piece(word);
    if (!one_piece && r->options->png != nullptr) {
        fail(r, EXIT_INPUT_FAILED, word, "not a file that may be read");
        return;
    }
    if (!one_piece && r->options->cells != nullptr) {
        fail(r, EXIT_USAGE, word, "--cells names one file's cells, not a folder's or pack's");
        return;
    }
    char *folder = output_folder(r->options, word);
    r->folder = folder;
    r->batch = r->batch || !one_piece;
    int handed = each_art_piece(word, render_piece, r);
    if (handed == 0) fail(r, EXIT_INPUT_FAILED, word, "holds no art");
    free(folder);
}

int main(int argc, char **argv) {
    render_options options;
    switch (parse_options(argc, argv, &options)) {
    case PARSE_HELP: print_help(); return EXIT_WRITTEN;
    case PARSE_VERSION: printf("%s %s\n", PROGRAM, PACKAGE_VERSION); return EXIT_WRITTEN;
    case PARSE_BAD: return EXIT_USAGE;
    case PARSE_RUN: break;
    }
    run r = {&options, nullptr, options.folder != nullptr || options.input_count > 1, false, 0,
             0,        {}};
    for (int i = 0; i < options.input_count; i++)
        render_input(&r, options.inputs[i]);
    if (r.progress_shown) fputs("\r\033[K", stderr);
    name_set_free(&r.pictures);
    return r.status;
}
