// Loading by extension and writing the raw cells, for the art tools.
#include "art_file.h"

#include "art_kind.h"
#include "view_scroll.h"
#include "virtual_screen.h"

void load_art_file(const char *name) { load_art(name, art_kind_of_path(name)); }

int16_t picture_lines() { return clamped_line_count(PICTURE_MIN_LINES); }

bool write_cells(FILE *out) {
    uint8_t line[VS_LINE_BYTES];
    int16_t lines = picture_lines();
    for (int16_t i = 0; i < lines; i++) {
        read_line(i, line);
        if (fwrite(line, 1, VS_LINE_BYTES, out) != VS_LINE_BYTES) return false;
    }
    return true;
}
