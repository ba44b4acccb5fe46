// The options table: a new option is a row and the function that takes it.
#include "command_line.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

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
// Short names of fonts, as scripts of text art name them: the Amiga fonts
// by their faces, and terminus as a modern code page 437 face in 8x16
// cells (here the default font).
struct font_alias {
    const char *name;
    const char *font;
};
static const font_alias FONT_ALIASES[] = {
    {"amiga", "Amiga Topaz 2"},
    {"topaz", "Amiga Topaz 2"},
    {"topaz+", "Amiga Topaz 2+"},
    {"topaz500", "Amiga Topaz 1"},
    {"topaz500+", "Amiga Topaz 1+"},
    {"microknight", "Amiga MicroKnight"},
    {"microknight+", "Amiga MicroKnight+"},
    {"mosoul", "Amiga mOsOul"},
    {"pot-noodle", "Amiga P0T-NOoDLE"},
    {"terminus", "80x25"},
};

static const char *take_font(render_options *o, const char *value) {
    const char *name = value;
    for (const font_alias &alias : FONT_ALIASES)
        if (strcasecmp(value, alias.name) == 0) name = alias.font;
    o->has_font = text_font_find(name, &o->font);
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
// -S asks for SAUCE's hints, which are always taken: the option changes
// nothing, so that command lines that give it run as written.
static const char *take_sauce_hints(render_options *, const char *) { return nullptr; }

struct option_row {
    const char *name;
    const char *value;  // the value's name in the help, 0 for an option without one
    const char *help;   // 0 for a second spelling, left out of the help
    take_function take;
    parse_result ends;  // PARSE_RUN, or help and version, which end the reading
};

static const option_row OPTIONS[] = {
    {"-o", "DIR", "write every picture into DIR (one file: DIR.png names it)", take_folder,
     PARSE_RUN},
    {"-c", "N", "columns, 1-4096, in place of the file's width", take_columns, PARSE_RUN},
    {"-i", nullptr, "iCE colours: blink bit as a bright background", take_ice, PARSE_RUN},
    {"-b", "8|9", "pixels a column (9: the VGA's ninth column)", take_bits, PARSE_RUN},
    {"-d", nullptr, "stretch rows by 1.35 as a DOS display shows them", take_stretch, PARSE_RUN},
    {"--no-stretch", nullptr, "never stretch, whatever SAUCE says", take_no_stretch, PARSE_RUN},
    {"-f", "NAME", "font (80x25, 80x50, cp437..cp869, topaz..., SAUCE names)", take_font,
     PARSE_RUN},
    {"-t", "TYPE", "read as ans, pcb, txt, bin, xb, adf, idf or tnd", take_type, PARSE_RUN},
    {"--utf8", nullptr, "read text as UTF-8 (else found by its boxes)", take_utf8, PARSE_RUN},
    {"-m", "MODE", "ced (black on grey, 78 columns), transparent, workbench", take_mode, PARSE_RUN},
    {"-r", nullptr, "twice the size (-R 2)", take_retina, PARSE_RUN},
    {"-R", "N", "N times the size, 1-16, nearest neighbour", take_scale, PARSE_RUN},
    {"-s", nullptr, "print the SAUCE record; draw nothing", take_sauce, PARSE_RUN},
    {"-S", nullptr, "take SAUCE's hints (always done)", take_sauce_hints, PARSE_RUN},
    {"--thumbnail", "W", "also a copy W pixels wide, NAME.thumb.png", take_thumbnail, PARSE_RUN},
    {"--cells", "OUT.bin", "also write the raw cells, character and attribute", take_cells,
     PARSE_RUN},
    {"--animate", nullptr, "animated PNG: the blink, or an ANSImation's screens", take_animate,
     PARSE_RUN},
    {"--baud", "N", "line speed an ANSImation arrives at (default 14400)", take_baud, PARSE_RUN},
    {"--lines", nullptr, "print the picture's line count", take_lines, PARSE_RUN},
    {"--no-sauce-text", nullptr, "leave SAUCE's title, author... out of the PNG",
     take_no_sauce_text, PARSE_RUN},
    {"-q", nullptr, "quiet: no progress line and no notes", take_quiet, PARSE_RUN},
    {"--help", nullptr, "show this text (also -h)", nullptr, PARSE_HELP},
    {"-h", nullptr, nullptr, nullptr, PARSE_HELP},
    {"--version", nullptr, "show the version (also -v)", nullptr, PARSE_VERSION},
    {"-v", nullptr, nullptr, nullptr, PARSE_VERSION},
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

// Whether -o names one file's picture rather than a folder: a name ending
// in .png (any case) that is not a folder, with one file to draw.
static bool folder_names_picture(const render_options *o) {
    const char *name = o->folder;
    size_t length = strlen(name), suffix = strlen(".png");
    struct stat info;
    return o->input_count == 1 && length > suffix &&
           strcasecmp(name + length - suffix, ".png") == 0 &&
           !(stat(name, &info) == 0 && S_ISDIR(info.st_mode));
}

// Without -o the words are FILE and OUT.png; with it, or with -s (which
// draws nothing), every word is a file.
static parse_result check_words(render_options *o) {
    if (o->input_count == 0) return bad_usage("no art file", "named");
    if (o->print_sauce) return PARSE_RUN;
    if (o->folder != nullptr && folder_names_picture(o)) o->png = o->folder, o->folder = nullptr;
    if (o->folder == nullptr && o->input_count > 2)
        return bad_usage("one file too many:", o->inputs[2]);
    if (o->folder == nullptr && o->input_count == 2) o->png = o->inputs[--o->input_count];
    if (o->cells != nullptr && (o->folder != nullptr || o->input_count > 1))
        return bad_usage("--cells names one file's cells; not with", "-o");
    return PARSE_RUN;
}

// One option: its value (when it takes one) is the rest of the word, or
// else the next word (*i moves past it); PARSE_RUN when taken.
static parse_result take_option(const option_row *row, const char *rest, int argc, char **argv,
                                int *i, render_options *o) {
    if (row->ends != PARSE_RUN) return row->ends;
    const char *value = nullptr;
    if (row->value != nullptr && *rest != '\0')
        value = rest;
    else if (row->value != nullptr && *i + 1 == argc)
        return bad_usage("no value after", row->name);
    else if (row->value != nullptr)
        value = argv[++*i];
    const char *refusal = row->take(o, value);
    return refusal != nullptr ? bad_usage(refusal, value) : PARSE_RUN;
}

// A word of options: a long one ("--lines") whole, else letters in a row,
// as -iq, the last of them may be followed by its value (-c80, -ic 80).
static parse_result take_options(int argc, char **argv, int *i, render_options *o) {
    const char *word = argv[*i];
    if (word[1] == '-') {
        const option_row *row = find_option(word);
        return row != nullptr ? take_option(row, "", argc, argv, i, o)
                              : bad_usage("unknown option", word);
    }
    for (const char *letter = word + 1; *letter != '\0'; letter++) {
        char name[3] = {'-', *letter, '\0'};
        const option_row *row = find_option(name);
        if (row == nullptr) return bad_usage("unknown option", word);
        parse_result taken = take_option(row, letter + 1, argc, argv, i, o);
        if (taken != PARSE_RUN || row->value != nullptr) return taken;
    }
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
            parse_result taken = take_options(argc, argv, &i, o);
            if (taken != PARSE_RUN) return taken;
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
    for (const font_alias &alias : FONT_ALIASES)
        printf("  %-18s %s\n", alias.name, alias.font);
}
