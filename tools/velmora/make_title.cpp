// make_title OUT: draws VELMORA's title screen, 80x23 cells of character and
// attribute, and writes its 3680 bytes to OUT (velmora/assets/title.cells).
// The logo is drawn on a grid of half cells: each text cell shows two logo
// pixels, one above the other, with the half-block characters of code page
// 437 in a foreground and a background colour.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace {

enum {
    COLUMNS = 80,
    ROWS = 23,
    LETTER_WIDTH = 7,
    LETTER_HEIGHT = 10,  // pixel rows: five text rows
    LETTER_GAP = 2,
    LOGO_TOP = 3,    // text row of the logo's first pixel pair (1-based)
    FRAME_TOP = 10,  // the browser writes into rows 11..22
    FRAME_BOTTOM = 23,
    FRAME_LEFT = 5,
    FRAME_RIGHT = 76,
    // Code page 437.
    FULL_BLOCK = 0xDB,
    UPPER_HALF = 0xDF,
    LOWER_HALF = 0xDC,
    LIGHT_SHADE = 0xB0,
    MEDIUM_SHADE = 0xB1,
    DARK_SHADE = 0xB2,
    DOUBLE_HORIZONTAL = 0xCD,
    DOUBLE_VERTICAL = 0xBA,
    DOUBLE_TOP_LEFT = 0xC9,
    DOUBLE_TOP_RIGHT = 0xBB,
    DOUBLE_BOTTOM_LEFT = 0xC8,
    DOUBLE_BOTTOM_RIGHT = 0xBC,
    LABEL_LEFT = 0xB5,  // a label set into a double line
    LABEL_RIGHT = 0xC6,
    SINGLE_HORIZONTAL = 0xC4,
    MIDDLE_DOT = 0xF9,
    SMALL_DOT = 0xFA,
    // Colours.
    BLACK = 0x0,
    BLUE = 0x1,
    MAGENTA = 0x5,
    LIGHT_GREY = 0x7,
    DARK_GREY = 0x8,
    LIGHT_CYAN = 0xB,
    LIGHT_MAGENTA = 0xD,
    WHITE = 0xF,
    SHADOW = BLUE,  // usable as a background
};

// Each letter of the logo on a 7x10 pixel grid.
struct letter {
    const char *rows[LETTER_HEIGHT];
};

const letter LOGO[] = {
    {{"##...##", "##...##", "##...##", "##...##", "##...##", ".##.##.", ".##.##.", "..###..",
      "..###..", "...#..."}},
    {{"#######", "#######", "##.....", "##.....", "######.", "######.", "##.....", "##.....",
      "#######", "#######"}},
    {{"##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "##.....",
      "#######", "#######"}},
    {{"##...##", "###.###", "#######", "##.#.##", "##...##", "##...##", "##...##", "##...##",
      "##...##", "##...##"}},
    {{".#####.", "#######", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##",
      "#######", ".#####."}},
    {{"######.", "#######", "##...##", "##...##", "######.", "#####..", "##.##..", "##..##.",
      "##...##", "##...##"}},
    {{"..###..", ".#####.", "##...##", "##...##", "#######", "#######", "##...##", "##...##",
      "##...##", "##...##"}},
};
const int LOGO_LETTERS = sizeof LOGO / sizeof LOGO[0];
const int LOGO_WIDTH = LOGO_LETTERS * LETTER_WIDTH + (LOGO_LETTERS - 1) * LETTER_GAP;
const int LOGO_LEFT = (COLUMNS - LOGO_WIDTH) / 2;  // 0-based pixel column

// The letters' colour by pixel row: white light falling into magenta.
const uint8_t LETTER_COLOURS[LETTER_HEIGHT] = {
    WHITE,         WHITE,   LIGHT_MAGENTA, LIGHT_MAGENTA, LIGHT_MAGENTA,
    LIGHT_MAGENTA, MAGENTA, MAGENTA,       MAGENTA,       MAGENTA};

uint8_t cells[ROWS][COLUMNS][2];

void put(int row, int column, uint8_t character, uint8_t attribute) {
    cells[row - 1][column - 1][0] = character;
    cells[row - 1][column - 1][1] = attribute;
}

void put_text(int row, int column, const char *text, uint8_t attribute) {
    for (int k = 0; text[k]; k++)
        put(row, column + k, (uint8_t)text[k], attribute);
}

bool logo_pixel(int x, int y) {
    if (y < 0 || y >= LETTER_HEIGHT || x < LOGO_LEFT) return false;
    int offset = x - LOGO_LEFT, pitch = LETTER_WIDTH + LETTER_GAP;
    int index = offset / pitch, within = offset % pitch;
    return index < LOGO_LETTERS && within < LETTER_WIDTH && LOGO[index].rows[y][within] == '#';
}

// A pixel's colour: the letter's, the drop shadow's (one pixel right and
// down), or black.
uint8_t pixel_colour(int x, int y) {
    if (logo_pixel(x, y)) return LETTER_COLOURS[y];
    if (logo_pixel(x - 1, y - 1)) return SHADOW;
    return BLACK;
}

// Two pixels in one cell: a colour that can be a background (0..7) goes
// there, the other is the half block's foreground.
void put_pixel_pair(int row, int column, uint8_t top, uint8_t bottom) {
    if (top == BLACK && bottom == BLACK) return;  // leaves what lies behind
    if (top == bottom) {
        bool empty = top == BLACK;
        put(row, column, empty ? (uint8_t)' ' : (uint8_t)FULL_BLOCK,
            empty ? (uint8_t)LIGHT_GREY : top);
    } else if (bottom <= LIGHT_GREY) {
        put(row, column, UPPER_HALF, (uint8_t)(top | bottom << 4));
    } else if (top <= LIGHT_GREY) {
        put(row, column, LOWER_HALF, (uint8_t)(bottom | top << 4));
    } else {
        put(row, column, FULL_BLOCK, top);
    }
}

void draw_logo() {
    for (int y = 0; y <= LETTER_HEIGHT; y += 2)
        for (int x = 0; x < COLUMNS; x++)
            put_pixel_pair(LOGO_TOP + y / 2, x + 1, pixel_colour(x, y), pixel_colour(x, y + 1));
}

// Shaded bars at both edges of the logo rows, darkest outside.
void draw_side_bars() {
    static const uint8_t shades[] = {FULL_BLOCK, DARK_SHADE, MEDIUM_SHADE, LIGHT_SHADE};
    static const uint8_t colours[] = {BLUE, BLUE, MAGENTA, LIGHT_MAGENTA, MAGENTA, BLUE, BLUE};
    for (int r = 0; r < 7; r++)
        for (int k = 0; k < 4; k++) {
            put(2 + r, 1 + k, shades[k], colours[r]);
            put(2 + r, COLUMNS - k, shades[k], colours[r]);
        }
}

// A few fixed specks of starlight around the logo.
void draw_stars() {
    static const struct {
        int row, column;
        uint8_t character, colour;
    } stars[] = {
        {2, 9, SMALL_DOT, DARK_GREY},    {2, 23, MIDDLE_DOT, LIGHT_GREY},
        {2, 47, SMALL_DOT, DARK_GREY},   {2, 66, '*', LIGHT_CYAN},
        {2, 71, SMALL_DOT, DARK_GREY},   {4, 7, MIDDLE_DOT, DARK_GREY},
        {6, 74, MIDDLE_DOT, LIGHT_GREY}, {7, 6, '*', LIGHT_MAGENTA},
        {8, 8, SMALL_DOT, DARK_GREY},    {8, 73, SMALL_DOT, DARK_GREY},
    };
    for (const auto &s : stars)
        put(s.row, s.column, s.character, s.colour);
}

// The line under the logo: what the program shows, between fading rules.
void draw_tagline() {
    static const char text[] = " ANSI \xF9 ASCII \xF9 TEXT ART VIEWER ";
    int length = (int)strlen(text), column = (COLUMNS - length) / 2 + 1;
    static const uint8_t rule_colours[] = {DARK_GREY, BLUE, MAGENTA, LIGHT_MAGENTA};
    for (int k = 0; k < 16; k++) {
        uint8_t colour = rule_colours[k / 4];
        put(9, column - 16 + k, SINGLE_HORIZONTAL, colour);
        put(9, column + length + 15 - k, SINGLE_HORIZONTAL, colour);
    }
    put_text(9, column, text, WHITE);
    for (int k = 0; k < length; k++)
        if ((uint8_t)text[k] == MIDDLE_DOT) put(9, column + k, MIDDLE_DOT, LIGHT_MAGENTA);
}

// A label set into the frame's top or bottom line.
void put_label(int row, int column, const char *text, uint8_t frame, uint8_t colour) {
    put(row, column - 1, LABEL_LEFT, frame);
    put_text(row, column, text, colour);
    put(row, column + (int)strlen(text), LABEL_RIGHT, frame);
}

// The double frame around rows 11..22, labels over the browser's columns
// (name at 10, title at 32, author at 54) and the keys below.
void draw_frame() {
    const uint8_t top = LIGHT_MAGENTA, side = MAGENTA, bottom = BLUE;
    for (int c = FRAME_LEFT + 1; c < FRAME_RIGHT; c++) {
        put(FRAME_TOP, c, DOUBLE_HORIZONTAL, top);
        put(FRAME_BOTTOM, c, DOUBLE_HORIZONTAL, bottom);
    }
    for (int r = FRAME_TOP + 1; r < FRAME_BOTTOM; r++) {
        put(r, FRAME_LEFT, DOUBLE_VERTICAL, r < 17 ? side : bottom);
        put(r, FRAME_RIGHT, DOUBLE_VERTICAL, r < 17 ? side : bottom);
    }
    put(FRAME_TOP, FRAME_LEFT, DOUBLE_TOP_LEFT, top);
    put(FRAME_TOP, FRAME_RIGHT, DOUBLE_TOP_RIGHT, top);
    put(FRAME_BOTTOM, FRAME_LEFT, DOUBLE_BOTTOM_LEFT, bottom);
    put(FRAME_BOTTOM, FRAME_RIGHT, DOUBLE_BOTTOM_RIGHT, bottom);
    put_label(FRAME_TOP, 10, "Name", top, WHITE);
    put_label(FRAME_TOP, 32, "Title", top, WHITE);
    put_label(FRAME_TOP, 54, "Author", top, WHITE);
    put_label(FRAME_BOTTOM, 18, " \x18\x19 PgUp PgDn Home End \xF9 Enter view \xF9 Esc quit ",
              bottom, DARK_GREY);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_title OUT\n");
        return 1;
    }
    for (int r = 1; r <= ROWS; r++)
        for (int c = 1; c <= COLUMNS; c++)
            put(r, c, ' ', LIGHT_GREY);
    draw_side_bars();
    draw_stars();
    draw_logo();
    draw_tagline();
    draw_frame();
    FILE *out = fopen(argv[1], "wb");
    bool written = out != nullptr && fwrite(cells, sizeof cells, 1, out) == 1;
    if (out != nullptr && fclose(out) != 0) written = false;
    if (!written) {
        fprintf(stderr, "make_title: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
