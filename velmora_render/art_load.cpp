// Loading any format: SAUCE first (it says where the art ends and how wide
// a text piece is), the format's loader, then SAUCE's drawing hints.
#include "art_load.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "art_frames.h"
#include "format_loaders.h"
#include "utf8_text.h"

// A format's name, how its width is found, and which drawing options it
// takes.
struct format_entry {
    art_format format;
    const char *name;
    bool width_handed_in;  // a width given by the caller or SAUCE applies
    bool header_draws;     // its header fixes the font and 8-pixel cells
    bool colour_modes;     // drawn in ced's and the desktop's colours when asked
};

static const format_entry formats[] = {
    {FORMAT_ANSI, "ANSI", true, false, true},
    {FORMAT_PLAIN, "plain text", true, false, true},
    {FORMAT_PCBOARD, "PCBoard", true, false, false},
    {FORMAT_BINARY, "Binary", true, false, false},
    {FORMAT_XBIN, "XBin", false, true, false},
    {FORMAT_ADF, "ArtWorx", false, true, false},
    {FORMAT_IDF, "iCE Draw", false, true, false},
    {FORMAT_TUNDRA, "TundraDraw", true, false, false},
};
static_assert(sizeof formats / sizeof formats[0] == FORMAT_COUNT, "a table entry per format");

struct extension_entry {
    const char *extension;
    art_format format;
};

static const extension_entry extensions[] = {
    {"ANS", FORMAT_ANSI},  {"BIN", FORMAT_BINARY}, {"XB", FORMAT_XBIN},     {"ADF", FORMAT_ADF},
    {"IDF", FORMAT_IDF},   {"TND", FORMAT_TUNDRA}, {"ASC", FORMAT_PLAIN},   {"TXT", FORMAT_PLAIN},
    {"NFO", FORMAT_PLAIN}, {"DIZ", FORMAT_PLAIN},  {"PCB", FORMAT_PCBOARD},
};

// The names -t takes: an extension's or a longer one.
static const extension_entry types[] = {
    {"ANS", FORMAT_ANSI},      {"ANSI", FORMAT_ANSI},     {"TXT", FORMAT_PLAIN},
    {"TEXT", FORMAT_PLAIN},    {"PCB", FORMAT_PCBOARD},   {"PCBOARD", FORMAT_PCBOARD},
    {"BIN", FORMAT_BINARY},    {"BINARY", FORMAT_BINARY}, {"XB", FORMAT_XBIN},
    {"XBIN", FORMAT_XBIN},     {"ADF", FORMAT_ADF},       {"ARTWORX", FORMAT_ADF},
    {"IDF", FORMAT_IDF},       {"ICEDRAW", FORMAT_IDF},   {"TND", FORMAT_TUNDRA},
    {"TUNDRA", FORMAT_TUNDRA},
};

static const char *const messages[] = {
    "loaded",
    "cannot open the file",
    "not a regular file",
    "cannot read the file",
    "file larger than 64 MiB",
    "not a file of its format (the header does not match)",
    "file is truncated",
    "font height outside 1-32",
    "picture width outside 1-4096 columns",
    "the file holds no picture",
    "picture too large (more than 65535 lines or 16 Mi cells)",
    "not enough memory",
};
static_assert(sizeof messages / sizeof messages[0] == LOAD_RESULT_COUNT, "a message per result");

// The file's own name's extension, after its last ".".
static const char *extension_of(const char *path) {
    const char *base = path;
    for (const char *p = path; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
    const char *dot = strrchr(base, '.');
    return dot != NULL ? dot + 1 : "";
}

static bool same_letters(const char *a, const char *b) {
    for (; *a && *b; a++, b++)
        if (toupper((unsigned char)*a) != toupper((unsigned char)*b)) return false;
    return *a == *b;
}

art_format art_format_of_path(const char *path) {
    const char *extension = extension_of(path);
    for (const extension_entry &e : extensions)
        if (same_letters(extension, e.extension)) return e.format;
    return FORMAT_ANSI;
}

bool art_format_of_type(const char *type, art_format *format) {
    for (const extension_entry &e : types)
        if (same_letters(type, e.extension)) {
            *format = e.format;
            return true;
        }
    return false;
}

const char *art_format_name(art_format format) { return formats[format].name; }

bool art_format_takes_font(art_format format) { return !formats[format].header_draws; }

bool art_format_takes_colour_modes(art_format format) { return formats[format].colour_modes; }

art_load_options default_load_options(art_format) {
    return art_load_options{0, false, nullptr, false};
}

const char *load_result_message(load_result result) { return messages[result]; }

// A text piece takes SAUCE's width from 40 to the canvas's 4096; Binary
// takes any it gives.
static uint16_t sauce_width(art_format format, const sauce_record *s) {
    uint16_t columns = sauce_columns(s);
    if (format == FORMAT_BINARY) return s->data_type == SAUCE_BINARY_TEXT ? columns : 0;
    if (columns < SAUCE_MIN_TEXT_COLUMNS || columns > CANVAS_MAX_COLUMNS) return 0;
    return columns;
}

// The width handed in, else SAUCE's, else the format's default.
static uint16_t picture_width(art_format format, const art_load_options *o, const sauce_record *s) {
    if (o->columns != 0) return o->columns;
    uint16_t columns = sauce_width(format, s);
    if (columns != 0) return columns;
    return format == FORMAT_BINARY ? DEFAULT_BINARY_COLUMNS : DEFAULT_TEXT_COLUMNS;
}

static load_result run_loader(const uint8_t *data, size_t size, art_format format, uint16_t columns,
                              art_frames *frames, canvas *c) {
    switch (format) {
    case FORMAT_ANSI:
    case FORMAT_PLAIN:
    case FORMAT_PCBOARD: return load_text_art(data, size, format, columns, c, frames);
    case FORMAT_BINARY: return load_binary(data, size, columns, c);
    case FORMAT_XBIN: return load_xbin(data, size, c);
    case FORMAT_ADF: return load_adf(data, size, c);
    case FORMAT_IDF: return load_idf(data, size, c);
    default: return load_tundra(data, size, columns, c);
    }
}

static bool is_text(art_format format) {
    return format == FORMAT_ANSI || format == FORMAT_PLAIN || format == FORMAT_PCBOARD;
}

// The flags and font name of a record that describes the drawing. iCE
// colours come from it for the formats without a say of their own.
static void apply_sauce(const sauce_record *s, art_format format, canvas *c) {
    if (!sauce_describes_drawing(s)) return;
    if (is_text(format) || format == FORMAT_BINARY) c->ice = sauce_ice(s);
    sauce_spacing spacing = sauce_letter_spacing(s);
    c->letter_spacing = spacing == SPACING_8 ? 8 : spacing == SPACING_9 ? 9 : 0;
    sauce_aspect aspect = sauce_aspect_ratio(s);
    c->aspect = aspect == SAUCE_ASPECT_LEGACY   ? ASPECT_LEGACY
                : aspect == SAUCE_ASPECT_SQUARE ? ASPECT_SQUARE
                                                : ASPECT_NONE;
    snprintf(c->font_name, sizeof c->font_name, "%s", s->font_name);
}

// Text whose SAUCE record says PCBoard is read with PCBoard's codes.
static bool says_pcboard(art_format format, const sauce_record *s) {
    return (format == FORMAT_ANSI || format == FORMAT_PLAIN) && s->present &&
           s->data_type == SAUCE_CHARACTER && s->file_type == SAUCE_PCBOARD;
}

// Text in UTF-8 read as code page 437 bytes: the loader runs on the
// converted copy, and the canvas counts the characters replaced.
static load_result run_utf8_loader(const uint8_t *data, size_t size, art_format format,
                                   uint16_t columns, const art_load_options *options, canvas *c) {
    const uint16_t *cp437_unicode = options->cp437_unicode;
    uint8_t *text = (uint8_t *)malloc(size > 0 ? size : 1);
    if (text == nullptr) return LOAD_NO_MEMORY;
    uint32_t replaced = 0;
    size_t length = utf8_to_cp437(data, size, cp437_unicode, text, &replaced);
    load_result result = run_loader(text, length, format, columns, options->frames, c);
    free(text);
    c->utf8 = true;
    c->characters_replaced = replaced;
    return result;
}

load_result load_art_bytes(const uint8_t *data, size_t size, art_format format,
                           const art_load_options *options, canvas *c, sauce_record *sauce) {
    memset(c, 0, sizeof *c);
    sauce_read(data, size, sauce);
    if (options->columns > CANVAS_MAX_COLUMNS) return LOAD_BAD_WIDTH;
    if (!options->format_given && says_pcboard(format, sauce)) format = FORMAT_PCBOARD;
    uint16_t columns = formats[format].width_handed_in ? picture_width(format, options, sauce) : 0;
    const uint16_t *unicode = options->cp437_unicode;
    bool utf8 = is_text(format) && unicode != nullptr &&
                (options->utf8 || utf8_art_detected(data, sauce->art_size, unicode));
    load_result result =
        utf8 ? run_utf8_loader(data, sauce->art_size, format, columns, options, c)
             : run_loader(data, sauce->art_size, format, columns, options->frames, c);
    if (result == LOAD_OK || result == LOAD_TRUNCATED) apply_sauce(sauce, format, c);
    for (uint32_t i = 0; options->frames != nullptr && i < options->frames->count; i++)
        apply_sauce(sauce, format, &options->frames->list[i].screen);
    return result;
}

// Reads the whole file into memory; the size is checked first so that no
// file can ask for more than ART_FILE_MAX bytes. A folder, device or pipe is
// refused before it is opened (opening a pipe could wait for a writer).
static load_result read_whole_file(const char *path, uint8_t **data, size_t *size) {
    struct stat info;
    if (stat(path, &info) != 0) return LOAD_CANNOT_OPEN;
    if (!S_ISREG(info.st_mode)) return LOAD_NOT_A_FILE;
    FILE *file = fopen(path, "rb");
    if (file == NULL) return LOAD_CANNOT_OPEN;
    long length = -1;
    if (fseek(file, 0, SEEK_END) == 0) length = ftell(file);
    load_result result = LOAD_OK;
    if (length < 0 || fseek(file, 0, SEEK_SET) != 0)
        result = LOAD_READ_FAILED;
    else if (length > ART_FILE_MAX)
        result = LOAD_FILE_TOO_LARGE;
    else if ((*data = (uint8_t *)malloc(length > 0 ? (size_t)length : 1)) == NULL)
        result = LOAD_NO_MEMORY;
    else if (fread(*data, 1, (size_t)length, file) != (size_t)length)
        result = LOAD_READ_FAILED;
    *size = (size_t)(length > 0 ? length : 0);
    fclose(file);
    return result;
}

load_result load_art_path(const char *path, art_format format, const art_load_options *options,
                          canvas *c, sauce_record *sauce) {
    memset(c, 0, sizeof *c);
    memset(sauce, 0, sizeof *sauce);
    uint8_t *data = NULL;
    size_t size = 0;
    load_result result = read_whole_file(path, &data, &size);
    if (result == LOAD_OK) result = load_art_bytes(data, size, format, options, c, sauce);
    free(data);
    return result;
}
