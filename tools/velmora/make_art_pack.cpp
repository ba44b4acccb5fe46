// make_art_pack FOLDER: draws the project's sample text art and writes it as
// a small art pack for VELMORA: MOONRISE.ANS, NEONCITY.ANS and PLASMA.ASC
// (at-sign colour codes) with SAUCE records, README.TXT without one, and
// MORE/TOWER.ANS, 300 lines for scrolling.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

enum {
    COLUMNS = 80,
    // Code page 437.
    LIGHT = 0xB0,
    MEDIUM = 0xB1,
    DARK = 0xB2,
    FULL = 0xDB,
    UPPER = 0xDF,
    LOWER = 0xDC,
    SQUARE = 0xFE,
    DOT = 0xFA,
    // Colours.
    BLACK = 0,
    BLUE = 1,
    GREEN = 2,
    CYAN = 3,
    RED = 4,
    MAGENTA = 5,
    BROWN = 6,
    GREY = 7,
    DARK_GREY = 8,
    LIGHT_BLUE = 9,
    LIGHT_CYAN = 11,
    LIGHT_MAGENTA = 13,
    YELLOW = 14,
    WHITE = 15,
};

struct cell {
    uint8_t character, attribute;
};

// A picture of cells, 80 columns wide.
struct picture {
    int lines;
    std::vector<cell> cells;
    explicit picture(int n) : lines(n), cells((size_t)n * COLUMNS, cell{' ', GREY}) {}
    cell &at(int line, int column) { return cells[(size_t)line * COLUMNS + column]; }
    void put(int line, int column, uint8_t c, uint8_t fg, uint8_t bg = BLACK) {
        if (line >= 0 && line < lines && column >= 0 && column < COLUMNS)
            at(line, column) = cell{c, (uint8_t)(fg | bg << 4)};
    }
    void text(int line, int column, const char *s, uint8_t fg) {
        for (int k = 0; s[k]; k++)
            put(line, column + k, (uint8_t)s[k], fg);
    }
};

uint32_t seed = 1993;
int random_below(int n) {
    seed = seed * 1103515245u + 12345u;
    return (int)((seed >> 8) % (uint32_t)n);
}

// ---- Writing: ANSI with graphic renditions, or at-sign colour codes ---------------

// ESC[0;...m for an attribute: bold for a bright foreground, 30+ and 40+
// with the colour's ANSI number (red is 1 there, blue 4).
std::string rendition(uint8_t attribute) {
    static const int ansi_number[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    char out[32];
    int fg = ansi_number[attribute & 7], bg = ansi_number[attribute >> 4 & 7];
    snprintf(out, sizeof out, "\033[0;%s%d;%dm", attribute & 8 ? "1;" : "", 30 + fg, 40 + bg);
    return out;
}

// Each line ends with CR LF; a line of 80 cells wraps by itself, so only the
// cells up to the last non-blank one are written.
std::string ansi_text(picture &p) {
    std::string out;
    int current = -1;
    for (int line = 0; line < p.lines; line++) {
        int last = COLUMNS - 1;
        while (last >= 0 && p.at(line, last).character == ' ' &&
               (p.at(line, last).attribute >> 4) == 0)
            last--;
        for (int column = 0; column <= last && column < COLUMNS - 1; column++) {
            cell c = p.at(line, column);
            if (c.attribute != current) out += rendition(c.attribute);
            current = c.attribute;
            out += (char)c.character;
        }
        out += "\r\n";
    }
    return out + "\033[0m";
}

std::string plain_text(picture &p) {
    std::string out;
    int current = -1;
    static const char hex[] = "0123456789ABCDEF";
    for (int line = 0; line < p.lines; line++) {
        for (int column = 0; column < COLUMNS - 1; column++) {
            cell c = p.at(line, column);
            if (c.attribute != current) {
                out += '@';
                out += 'X';
                out += hex[c.attribute >> 4];
                out += hex[c.attribute & 15];
            }
            current = c.attribute;
            out += (char)c.character;
        }
        out += "\r\n";
    }
    return out;
}

// End-of-file mark, then the 128-byte record: identifier and version, title,
// author, group, date, file size, data type 1 (character) and file type.
std::string with_sauce(std::string body, const char *title, const char *author, int file_type) {
    uint32_t size = (uint32_t)body.size();
    std::string record = "SAUCE00";
    auto field = [&record](const char *text, size_t width) {
        std::string f(text);
        f.resize(width, ' ');
        record += f;
    };
    field(title, 35);
    field(author, 20);
    field("VELMORA", 20);
    record += "20261213";
    for (int k = 0; k < 4; k++)
        record += (char)(size >> (8 * k));
    record += (char)1;
    record += (char)file_type;
    record.resize(128, '\0');
    record[96] = 80;  // width in characters
    return body + '\x1A' + record;
}

void write_file(const std::string &path, const std::string &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        fprintf(stderr, "make_art_pack: cannot write %s\n", path.c_str());
        exit(1);
    }
    fclose(f);
}

// ---- The pictures ----------------------------------------------------------------

// A moon over a night sky shaded towards the horizon, dunes in front.
picture moonrise() {
    picture p(40);
    const uint8_t sky[] = {BLACK, BLACK, BLACK, BLACK, BLUE, BLUE, BLUE, BLUE};
    for (int line = 0; line < 22; line++)
        for (int column = 0; column < COLUMNS; column++) {
            int band = line * 8 / 22;
            uint8_t shade = line < 8    ? ' '
                            : line < 14 ? (int)LIGHT
                            : line < 19 ? (int)MEDIUM
                                        : (int)DARK;
            p.put(line, column, shade, sky[band] == BLACK ? (uint8_t)BLUE : (uint8_t)LIGHT_BLUE,
                  BLACK);
            if (line < 8 && random_below(20) == 0)
                p.put(line, column, random_below(3) ? (int)DOT : '*', WHITE);
        }
    for (int line = 0; line < 14; line++)  // the moon, cells twice as high as wide
        for (int column = 0; column < COLUMNS; column++) {
            double dx = (column - 58) / 2.0, dy = line - 7, r = sqrt(dx * dx + dy * dy);
            if (r < 5.2)
                p.put(line, column, r < 4.2 ? (uint8_t)FULL : (uint8_t)DARK,
                      r < 2.5 ? (uint8_t)WHITE : (uint8_t)YELLOW);
            else if (r < 6.2)
                p.put(line, column, LIGHT, BROWN);
        }
    for (int column = 0; column < COLUMNS; column++) {
        double surface = 24 + 3 * sin(column / 9.0) + 1.5 * sin(column / 4.0 + 1);
        for (int line = (int)surface; line < p.lines; line++) {
            int depth = line - (int)surface;
            uint8_t shade = depth == 0 ? LOWER : depth < 3 ? FULL : depth < 7 ? DARK : MEDIUM;
            p.put(line, column, shade, depth < 3 ? (uint8_t)YELLOW : (uint8_t)BROWN, BLACK);
        }
    }
    p.text(38, 60, "moonrise '26", DARK_GREY);
    return p;
}

// A skyline of lit windows under a magenta dusk.
picture neon_city() {
    picture p(32);
    for (int line = 0; line < p.lines; line++)
        for (int column = 0; column < COLUMNS; column++)
            p.put(line, column,
                  line < 6    ? (uint8_t)' '
                  : line < 12 ? (uint8_t)LIGHT
                              : (uint8_t)MEDIUM,
                  line < 12 ? (uint8_t)MAGENTA : (uint8_t)RED);
    for (int column = 0; column < COLUMNS;) {
        int width = 4 + random_below(7), top = 8 + random_below(14);
        for (int line = top; line < p.lines; line++)
            for (int k = 0; k < width && column + k < COLUMNS; k++) {
                bool window = line > top && k % 2 == 1 && k < width - 1;
                bool lit = window && random_below(3) == 0;
                uint8_t colour = lit ? YELLOW : window ? DARK_GREY : BLACK;
                p.put(line, column + k, window ? (uint8_t)SQUARE : (uint8_t)FULL, colour, BLACK);
            }
        column += width + 1;
    }
    for (int column = 0; column < COLUMNS; column++)
        p.put(31, column, UPPER, LIGHT_CYAN, BLUE);
    p.text(2, 30, "N E O N   C I T Y", LIGHT_MAGENTA);
    return p;
}

// A plasma of overlapping waves in shades and colours.
picture plasma(int lines) {
    picture p(lines);
    static const uint8_t colours[] = {BLUE,  LIGHT_BLUE,    CYAN,    LIGHT_CYAN,
                                      WHITE, LIGHT_MAGENTA, MAGENTA, RED};
    static const uint8_t shades[] = {LIGHT, MEDIUM, DARK, FULL};
    for (int line = 0; line < lines; line++)
        for (int column = 0; column < COLUMNS; column++) {
            double v =
                sin(column / 7.0) + sin(line / 5.0) + sin((column + line) / 11.0) +
                sin(sqrt((column - 40.0) * (column - 40.0) / 4 + (line - 12.0) * (line - 12.0)) /
                    3);
            int level = (int)((v + 4) * 8) % 32;
            p.put(line, column, shades[level % 4], colours[level / 4], BLACK);
        }
    return p;
}

const char README[] = "This folder is a sample art pack for VELMORA.\r\n"
                      "\r\n"
                      "MOONRISE.ANS  NEONCITY.ANS  ANSI art with SAUCE records\r\n"
                      "PLASMA.ASC    plain text with at-sign colour codes\r\n"
                      "MORE\\TOWER.ANS  a tall piece for scrolling with the cursor keys\r\n";

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_art_pack FOLDER\n");
        return 1;
    }
    std::string folder = argv[1];
    mkdir(folder.c_str(), 0755);
    mkdir((folder + "/MORE").c_str(), 0755);
    picture moon = moonrise(), city = neon_city(), waves = plasma(25), tower = plasma(300);
    write_file(folder + "/MOONRISE.ANS",
               with_sauce(ansi_text(moon), "Moonrise over the dunes", "Velmora crew", 1));
    write_file(folder + "/NEONCITY.ANS",
               with_sauce(ansi_text(city), "Neon city at dusk", "Velmora crew", 1));
    write_file(folder + "/PLASMA.ASC",
               with_sauce(plain_text(waves), "Plasma in colour codes", "Velmora crew", 0));
    write_file(folder + "/README.TXT", README);
    write_file(folder + "/MORE/TOWER.ANS",
               with_sauce(ansi_text(tower), "A tower of plasma", "Velmora crew", 1));
    return 0;
}
