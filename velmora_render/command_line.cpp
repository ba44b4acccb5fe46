// The options table: a new option is a row and the function that takes it.
#include "command_line.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pc/host/message_text.h"

const char PROGRAM[] = "velmora-render";

static const char USAGE[] = "usage: velmora-render [options] FILE [OUT.png]\n"
                            "       velmora-render [options] -o DIR FILE...\n";
static const char DESCRIPTION[] =
    "Draws text art (ANSI, PCBoard, plain text, Binary, XBin, ArtWorx, iCE Draw,\n"
    "TundraDraw) as a PNG picture, as wide as the file says and as long as it\n"
    "runs; without OUT.png the picture is FILE.png. A folder or a ZIP pack renders\n"
    "every piece of art in it.\n";

// A value's reason for refusal, or null when taken.
typedef const char *(*take_function)(render_options *o, const char *value);

// A whole number in [low, high], or -1.
static long number_in(const char *text, long low, long high) {
    char *end;
    long n = strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && n >= low && n <= high ? n : -1;
}

static const char *take_folder(render_options *o, const char *value) {
    o->folder = value;
    return nullptr;
}
static const char *take_columns(render_options *o, const char *value) {
    long n = number_in(value, 1, CANVAS_MAX_COLUMNS);
    o->columns = (uint16_t)n;
    return n < 0 ? "columns outside 1-4096:" : nullptr;
}
static const char *take_ice(render_options *o, const char *) {
    o->draw.force_ice = true;
    return nullptr;
}
static const char *take_bits(render_options *o, const char *value) {
    long n = number_in(value, 8, 9);
    o->draw.letter_width = (uint8_t)n;
    return n < 0 ? "letter width not 8 or 9:" : nullptr;
}
static const char *take_stretch(render_options *o, const char *) {
    o->draw.stretch = true;
    return nullptr;
}
static const char *take_no_stretch(render_options *o, const char *) {
    o->draw.no_stretch = true;
    return nullptr;
}
static const char *take_font(render_options *o, const char *value) {
    o->has_font = text_font_find(value, &o->font);
    return o->has_font ? nullptr : "unknown font (see --help):";
}
static const char *take_retina(render_options *o, const char *) {
    o->draw.scale = 2;
    return nullptr;
}
static const char *take_scale(render_options *o, const char *value) {
    long n = number_in(value, 1, PICTURE_MAX_SCALE);
    o->draw.scale = (uint8_t)n;
    return n < 0 ? "scale outside 1-16:" : nullptr;
}
static const char *take_sauce(render_options *o, const char *) {
    o->print_sauce = true;
    return nullptr;
}
static const char *take_thumbnail(render_options *o, const char *value) {
    o->thumbnail_width = (int)number_in(value, 1, MAX_THUMBNAIL_WIDTH);
    return o->thumbnail_width < 0 ? "thumbnail width outside 1-4096:" : nullptr;
}
static const char *take_cells(render_options *o, const char *value) {
    o->cells = value;
    return nullptr;
}
static const char *take_type(render_options *o, const char *value) {
    o->has_format = art_format_of_type(value, &o->format);
    return o->has_format ? nullptr : "unknown type (see --help):";
}
static const char *take_quiet(render_options *o, const char *) {
    o->quiet = true;
    return nullptr;
}
static const char *take_mode(render_options *o, const char *value) {
    static const char *const modes[] = {"", "ced", "transparent", "workbench"};
    static_assert(sizeof modes / sizeof modes[0] == MODE_COUNT, "a name per mode");
    for (int m = MODE_CED; m < MODE_COUNT; m++)
        if (strcmp(value, modes[m]) == 0) {
            o->draw.mode = (draw_mode)m;
            return nullptr;
        }
    return "mode not ced, transparent or workbench:";
}
static const char *take_no_sauce_text(render_options *o, const char *) {
    o->no_sauce_text = true;
    return nullptr;
}
static const char *take_utf8(render_options *o, const char *) {
    o->utf8 = true;
    return nullptr;
}
static const char *take_animate(render_options *o, const char *) {
    o->animate = true;
    return nullptr;
}
static const char *take_baud(render_options *o, const char *value) {
    long n = number_in(value, MIN_BAUD, MAX_BAUD);
    o->baud = (uint32_t)n;
    return n < 0 ? "line speed outside 300-1000000:" : nullptr;
}
static const char *take_lines(render_options *o, const char *) {
    o->print_lines = true;
    return nullptr;
}

// Help and version end the reading; they are told apart by their rows.
static const char *take_nothing(render_options *, const char *) { return nullptr; }

struct option_row {
    const char *name;
    const char *value;  // the value's name in the help, 0 for an option without one
    const char *help;   // 0 for a second spelling, left out of the help
    take_function take;
};

static const option_row OPTIONS[] = {
    {"-o", "DIR", "write every picture into DIR (sub-folders mirrored)", take_folder},
    {"-c", "N", "columns, 1-4096, in place of the file's width", take_columns},
    {"-i", nullptr, "iCE colours: blink bit as a bright background", take_ice},
    {"-b", "8|9", "pixels a column (9: the VGA's ninth column)", take_bits},
    {"-d", nullptr, "stretch rows by 1.35 as a DOS display shows them", take_stretch},
    {"--no-stretch", nullptr, "never stretch, whatever SAUCE says", take_no_stretch},
    {"-f", "NAME", "font (80x25, 80x50, cp437..cp869, SAUCE names)", take_font},
    {"-t", "TYPE", "read as ans, pcb, txt, bin, xb, adf, idf or tnd", take_type},
    {"--utf8", nullptr, "read text as UTF-8 (else found by its boxes)", take_utf8},
    {"-m", "MODE", "ced (black on grey, 78 columns), transparent, workbench", take_mode},
    {"-r", nullptr, "twice the size (-R 2)", take_retina},
    {"-R", "N", "N times the size, 1-16, nearest neighbour", take_scale},
    {"-s", nullptr, "print the SAUCE record; draw nothing", take_sauce},
    {"--thumbnail", "W", "also a copy W pixels wide, NAME.thumb.png", take_thumbnail},
    {"--cells", "OUT.bin", "also write the raw cells, character and attribute", take_cells},
    {"--animate", nullptr, "animated PNG: the blink, or an ANSImation's screens", take_animate},
    {"--baud", "N", "line speed an ANSImation arrives at (default 14400)", take_baud},
    {"--lines", nullptr, "print the picture's line count", take_lines},
    {"--no-sauce-text", nullptr, "leave SAUCE's title, author... out of the PNG",
     take_no_sauce_text},
    {"-q", nullptr, "quiet: no progress line and no notes", take_quiet},
    {"--help", nullptr, "show this text (also -h)", take_nothing},
    {"-h", nullptr, nullptr, take_nothing},
    {"--version", nullptr, "show the version", take_nothing},
};

// A usage error: what is wrong (the word escaped), then the usage line.
static parse_result bad_usage(const char *what, const char *word) {
    fprintf(stderr, "%s: %s ", PROGRAM, what);
    put_message_text(word, stderr);
    fprintf(stderr, "\n%s", USAGE);
    return PARSE_BAD;
}

static const option_row *find_option(const char *word) {
    for (const option_row &row : OPTIONS)
        if (strcmp(word, row.name) == 0) return &row;
    return nullptr;
}

// Without -o the words are FILE and OUT.png; with it, or with -s (which
// draws nothing), every word is a file.
static parse_result check_words(render_options *o) {
    if (o->input_count == 0) return bad_usage("no art file", "named");
    if (o->print_sauce) return PARSE_RUN;
    if (o->folder == nullptr && o->input_count > 2)
        return bad_usage("one file too many:", o->inputs[2]);
    if (o->folder == nullptr && o->input_count == 2) o->png = o->inputs[--o->input_count];
    if (o->cells != nullptr && (o->folder != nullptr || o->input_count > 1))
        return bad_usage("--cells names one file's cells; not with", "-o");
    return PARSE_RUN;
}

// Options anywhere; "--" ends them, so that a file may begin with "-".
parse_result parse_options(int argc, char **argv, render_options *o) {
    memset(o, 0, sizeof *o);
    o->draw.scale = 1;
    o->baud = DEFAULT_BAUD;
    bool options_ended = false;
    for (int i = 1; i < argc; i++) {
        const char *word = argv[i];
        if (!options_ended && strcmp(word, "--") == 0) {
            options_ended = true;
        } else if (!options_ended && word[0] == '-' && word[1] != '\0') {
            const option_row *row = find_option(word);
            if (row == nullptr) return bad_usage("unknown option", word);
            if (row->take == take_nothing) return word[2] == 'v' ? PARSE_VERSION : PARSE_HELP;
            if (row->value != nullptr && i + 1 == argc) return bad_usage("no value after", word);
            const char *value = row->value != nullptr ? argv[++i] : nullptr;
            const char *refusal = row->take(o, value);
            if (refusal != nullptr) return bad_usage(refusal, value);
        } else if (o->input_count == MAX_INPUTS) {
            return bad_usage("more files than 4096 at", word);
        } else {
            o->inputs[o->input_count++] = word;
        }
    }
    if (o->has_font) o->draw.font = &o->font;
    return check_words(o);
}

void print_help() {
    printf("%s%s", USAGE, DESCRIPTION);
    for (const option_row &row : OPTIONS) {
        char head[32];  // a long name pushes its value right, not the help
        snprintf(head, sizeof head, "%-12s %s", row.name, row.value ? row.value : "");
        if (row.help != nullptr) printf("  %-20s  %s\n", head, row.help);
    }
    int count;
    const text_font_name *names = text_font_names(&count);
    printf("Fonts:\n");
    for (int i = 0; i < count; i++)
        printf("  %-18s %s\n", names[i].name, names[i].description);
}
