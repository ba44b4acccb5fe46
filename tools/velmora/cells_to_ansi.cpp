// cells_to_ansi CELLS OUT.ans: writes a cells file (80 cells a line,
// character then attribute) as an ANSI file any renderer reads the same way:
// every line exactly 80 characters with no line ends (the 80th wraps), a
// full rendition sequence wherever the attribute changes. Characters that
// renderers treat as controls (TAB, LF, CR, 0x1A, ESC) become blanks; their
// count goes to standard output.
#include <stdint.h>
#include <stdio.h>

enum { COLUMNS = 80, CELL_BYTES = 2, BOLD = 0x08, BLINK = 0x80 };

static const int ANSI_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // PC colour to ANSI number

static bool is_control(int c) { return c == 9 || c == 10 || c == 13 || c == 26 || c == 27; }

static void write_rendition(FILE *out, int attribute) {
    fprintf(out, "\033[0;%s%s3%d;4%dm", attribute & BOLD ? "1;" : "", attribute & BLINK ? "5;" : "",
            ANSI_COLOUR[attribute & 7], ANSI_COLOUR[attribute >> 4 & 7]);
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: cells_to_ansi CELLS OUT.ans\n");
        return 1;
    }
    FILE *in = fopen(argv[1], "rb"), *out = fopen(argv[2], "wb");
    if (in == NULL || out == NULL) return 1;
    int attribute = -1, blanked = 0;
    uint8_t cell[CELL_BYTES];
    while (fread(cell, 1, CELL_BYTES, in) == CELL_BYTES) {
        if (cell[1] != attribute) write_rendition(out, attribute = cell[1]);
        bool control = is_control(cell[0]);
        blanked += control;
        fputc(control ? ' ' : cell[0], out);
    }
    fclose(in);
    printf("%d control characters blanked\n", blanked);
    return fclose(out) == 0 ? 0 : 1;
}
