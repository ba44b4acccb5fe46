// Printing the SAUCE record: its texts as stored, its numbers with the
// names the SAUCE description gives them.
#include "sauce_report.h"

static const char *const DATA_TYPES[] = {"none",   "character", "bitmap",
                                         "vector", "audio",     "binary text",
                                         "XBin",   "archive",   "executable"};
static const char *const CHARACTER_TYPES[] = {
    "ASCII", "ANSI", "ANSIMation", "RIP", "PCBoard", "Avatar", "HTML", "source", "TundraDraw"};
static const char *const SPACINGS[] = {"not given", "8 pixels", "9 pixels", "invalid"};
static const char *const ASPECTS[] = {"not given", "legacy (stretched)", "square", "invalid"};

static const char *data_type_name(const sauce_record *s) {
    return s->data_type < sizeof DATA_TYPES / sizeof DATA_TYPES[0] ? DATA_TYPES[s->data_type]
                                                                   : "unknown";
}

// The file type's name where SAUCE names it (character files), else its number.
static void print_file_type(FILE *out, const sauce_record *s) {
    if (s->data_type == SAUCE_CHARACTER &&
        s->file_type < sizeof CHARACTER_TYPES / sizeof CHARACTER_TYPES[0])
        fprintf(out, "File type: %s\n", CHARACTER_TYPES[s->file_type]);
    else
        fprintf(out, "File type: %u\n", s->file_type);
}

void print_sauce(FILE *out, const sauce_record *s) {
    if (!s->present) {
        fprintf(out, "no SAUCE record\n");
        return;
    }
    fprintf(out, "Title:     %s\nAuthor:    %s\nGroup:     %s\nDate:      %s\n", s->title,
            s->author, s->group, s->date);
    fprintf(out, "Data type: %s\n", data_type_name(s));
    print_file_type(out, s);
    fprintf(out, "Size:      %u bytes\n", (unsigned)s->file_size);
    fprintf(out, "TInfo:     %u %u %u %u\n", s->tinfo[0], s->tinfo[1], s->tinfo[2], s->tinfo[3]);
    fprintf(out, "Flags:     %02Xh: iCE colours %s, letter spacing %s, aspect ratio %s\n", s->flags,
            sauce_ice(s) ? "on" : "off", SPACINGS[sauce_letter_spacing(s)],
            ASPECTS[sauce_aspect_ratio(s)]);
    fprintf(out, "Font:      %s\n", s->font_name);
    fprintf(out, "Comments:  %u\n", s->comment_count);
    for (int i = 0; i < s->comment_count; i++)
        fprintf(out, "  %s\n", s->comments[i]);
}
