// Loading by extension and writing the raw cells, for the art tools.
#include "art_file.h"

#include "art_loader.h"
#include "virtual_screen.h"

static bool has_ansi_extension(const char *name) {
    const char *base = name;
    for (const char *p = name; *p; p++)
        if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
    const char *dot = strrchr(base, '.');
    return dot != NULL && toupper((unsigned char)dot[1]) == 'A' &&
           toupper((unsigned char)dot[2]) == 'N' && toupper((unsigned char)dot[3]) == 'S' &&
           dot[4] == '\0';
}

void load_art_file(const char *name) {
    if (has_ansi_extension(name)) load_ansi_file(name);
    else load_plain_file(name);
}

int16_t picture_lines() {
    int16_t lines = vscreen.line_count;
    if (lines < PICTURE_MIN_LINES) lines = PICTURE_MIN_LINES;
    if (lines > PICTURE_MAX_LINES) lines = PICTURE_MAX_LINES;
    return lines;
}

bool write_cells(FILE *out) {
    uint8_t line[VS_LINE_BYTES];
    int16_t lines = picture_lines();
    for (int16_t i = 0; i < lines; i++) {
        read_line(i, line);
        if (fwrite(line, 1, VS_LINE_BYTES, out) != VS_LINE_BYTES) return false;
    }
    return true;
}
