// The benchmark's art pack: 150 pieces in the proportions of real packs
// (mostly 80-column ANSI of 25 to 500 lines, a few 160-column ANSI, XBin and
// Binary pieces, text and NFO files), each drawn as a picture of cells
// (shaded bands, block shapes, a half-block logo, credits) and then encoded
// in its format. A fixed seed makes the bytes the same on every run.
#include "bench_art.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

const char BENCH_PACK_FOLDER[] = "PACK";
const char BENCH_LONG_PIECE[] = "LONG3000.ANS";
const char BENCH_ONE_LINE[] = "ONELINE.ANS";

namespace {

enum {
    PACK_SEED = 19,
    PIECE_COUNT = 150,
    NARROW_ANSI = 100,  // the first pieces: 80 columns
    WIDE_ANSI = 8,      // then 160 columns with their width in SAUCE
    XBIN_PIECES = 10,
    BINARY_PIECES = 10,  // the rest: text and NFO files
    LONG_LINES = 3000,
    // Code page 437.
    SPACE = 0x20,
    LIGHT = 0xB0,
    MEDIUM = 0xB1,
    DARK = 0xB2,
    FULL = 0xDB,
    LOWER = 0xDC,
    UPPER = 0xDF,
    // SAUCE: data types, file types, flags.
    SAUCE_SIZE = 128,
    SAUCE_CHARACTER = 1,
    SAUCE_BINARY_TEXT = 5,
    SAUCE_XBIN = 6,
    SAUCE_ASCII = 0,
    SAUCE_ANSI = 1,
    SAUCE_ICE = 0x01,
    SAUCE_SPACING_8 = 0x02,
    // XBin header flags.
    XBIN_PALETTE = 0x01,
    XBIN_FONT = 0x02,
    XBIN_COMPRESSED = 0x04,
    XBIN_NON_BLINK = 0x08,
    XBIN_RUN = 64,  // the longest run one compression byte counts
};

const uint8_t ESC = 0x1B, END_OF_TEXT = 0x1A;

// A linear congruential generator: the same numbers on every machine.
struct random_numbers {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int below(int n) { return (int)(next() % (uint32_t)n); }
};

struct cell {
    uint8_t character, attribute;  // attribute: background << 4 | foreground
};

// A picture of cells; drawing outside it does nothing.
struct picture {
    int columns, lines;
    std::vector<cell> cells;
    picture(int c, int l) : columns(c), lines(l), cells((size_t)c * l, cell{SPACE, 0x07}) {}
    cell &at(int line, int column) { return cells[(size_t)line * columns + column]; }
    void put(int line, int column, uint8_t character, int attribute) {
        if (line >= 0 && line < lines && column >= 0 && column < columns)
            at(line, column) = cell{character, (uint8_t)attribute};
    }
};

// ---- Drawing ------------------------------------------------------------------------

// Bands of shade between two colours that drift down the piece; where the
// waves are low the cells stay blank, as most art leaves black space.
void draw_bands(picture &p, random_numbers &r, int width, bool bright_back) {
    static const uint8_t SHADES[] = {LIGHT, MEDIUM, DARK, FULL};
    int front = 1 + r.below(7), back = r.below(8) | (bright_back ? 8 : 0);
    double wave = 5 + r.below(9), tilt = 3 + r.below(11);
    for (int line = 0; line < p.lines; line++)
        for (int column = 0; column < width; column++) {
            double v = sin(column / wave + line / tilt) + sin(line / (wave * 2.3)) * 0.8;
            if (v < 0.2) continue;
            int step = (int)((v - 0.2) * 2.5);
            p.put(line, column, SHADES[step > 3 ? 3 : step],
                  front | (step > 1 ? 8 : 0) | back << 4);
        }
}

// Solid ellipses with shaded rims.
void draw_shapes(picture &p, random_numbers &r, int width) {
    int count = 2 + p.lines / 40 + r.below(4);
    for (int k = 0; k < count; k++) {
        int centre_line = r.below(p.lines), centre_column = r.below(width);
        int radius = 3 + r.below(12), colour = 1 + r.below(15);
        for (int line = centre_line - radius; line <= centre_line + radius; line++)
            for (int column = centre_column - radius * 2; column <= centre_column + radius * 2;
                 column++) {
                if (column >= width) break;
                double d = hypot((column - centre_column) / 2.0, line - centre_line) / radius;
                if (d > 1) continue;
                uint8_t c = d < 0.6 ? FULL : d < 0.75 ? DARK : d < 0.9 ? MEDIUM : LIGHT;
                p.put(line, column, c, colour);
            }
    }
}

// A logo of half-block letters: each letter a 4x3 mask of upper, lower and
// full blocks, two colours split across its height.
void draw_logo(picture &p, random_numbers &r, int width) {
    static const char *const LETTERS[][3] = {
        {"#^^#", "#__#", "#  #"}, {"#^^_", "#^^_", "#__^"}, {"#^^^", "#   ", "#___"},
        {"#^^#", "#  #", "#__#"}, {"#^^^", "#^^ ", "#___"}, {"#  #", "#^^#", "#  #"},
    };
    const int letters = sizeof LETTERS / sizeof LETTERS[0];
    int top = r.below(p.lines > 4 ? p.lines - 3 : 1), left = r.below(width / 3 + 1);
    int count = 3 + r.below(5), upper = 9 + r.below(7), lower = 1 + r.below(7);
    for (int k = 0; k < count; k++) {
        const char *const *mask = LETTERS[r.below(letters)];
        for (int row = 0; row < 3; row++)
            for (int column = 0; column < 4; column++) {
                char m = mask[row][column];
                uint8_t c = m == '#' ? FULL : m == '^' ? UPPER : m == '_' ? LOWER : 0;
                if (c != 0 && left + k * 5 + column < width)
                    p.put(top + row, left + k * 5 + column, c, row == 0 ? upper : lower);
            }
    }
}

// Credits in plain grey and white, as pieces sign themselves.
void draw_credits(picture &p, random_numbers &r, int width) {
    static const char *const WORDS[] = {"art",  "by",  "the",  "pack", "of",   "night",
                                        "glow", "for", "ansi", "crew", "2024", "greets"};
    int line = r.below(p.lines), column = r.below(width / 2);
    for (int k = 0; k < 6; k++) {
        const char *word = WORDS[r.below(sizeof WORDS / sizeof WORDS[0])];
        for (int i = 0; word[i] != '\0' && column < width; i++)
            p.put(line, column++, (uint8_t)word[i], k % 2 ? 0x0F : 0x07);
        column++;
    }
}

// A piece of art in the picture's first WIDTH columns (the rest stays
// blank, so that no line fills the screen's width and wraps).
void draw_piece(picture &p, random_numbers &r, int width, bool bright_back) {
    draw_bands(p, r, width, bright_back);
    draw_shapes(p, r, width);
    for (int k = 0; k <= p.lines / 60; k++) {
        draw_logo(p, r, width);
        draw_credits(p, r, width);
    }
}

// ---- Encoding -----------------------------------------------------------------------

typedef std::vector<uint8_t> bytes;

void append(bytes &out, const char *text) { out.insert(out.end(), text, text + strlen(text)); }

// The shortest rendition change from CURRENT to WANTED: a reset when bold or
// blink must go, then only the parts that differ.
void change_rendition(bytes &out, int *current, int wanted) {
    if (*current == wanted) return;
    std::string parts;
    bool reset = (*current & 0x08 && !(wanted & 0x08)) || (*current & 0x80 && !(wanted & 0x80));
    if (reset) parts = "0", *current = 0x07;
    char part[8];
    auto add = [&](const char *text) { parts += (parts.empty() ? "" : ";") + std::string(text); };
    if (wanted & 0x08 && !(*current & 0x08)) add("1");
    if (wanted & 0x80 && !(*current & 0x80)) add("5");
    if ((wanted & 7) != (*current & 7)) snprintf(part, sizeof part, "3%d", wanted & 7), add(part);
    if ((wanted >> 4 & 7) != (*current >> 4 & 7))
        snprintf(part, sizeof part, "4%d", wanted >> 4 & 7), add(part);
    out.push_back(ESC);
    append(out, ("[" + parts + "m").c_str());
    *current = wanted;
}

bool blank(const cell &c) { return c.character == SPACE && (c.attribute & 0x70) == 0; }

// Steps back over the last cells written on a line and draws them again,
// the same cells, as editors that save cursor moves do.
void redraw_back(bytes &out, picture &p, int line, int end, int *current, random_numbers &r) {
    int count = 1 + r.below(end < 8 ? end : 8);
    char move[16];
    snprintf(move, sizeof move, "\033[%dD", count);
    append(out, move);
    for (int column = end - count; column < end; column++) {
        const cell &c = p.at(line, column);
        change_rendition(out, current, c.attribute);
        out.push_back(c.character);
    }
}

// One line of cells as ANSI: blank runs become cursor moves, trailing blanks
// are left out, CR LF ends the line; with MOVES some lines end by drawing
// their last cells again.
void encode_line(bytes &out, picture &p, int line, int *current, random_numbers &r, bool moves) {
    int end = p.columns;
    while (end > 0 && blank(p.at(line, end - 1)))
        end--;
    for (int column = 0; column < end;) {
        int run = 0;
        while (column + run < end && blank(p.at(line, column + run)))
            run++;
        if (run >= 3) {
            char move[16];
            snprintf(move, sizeof move, "\033[%dC", run);
            append(out, move);
            column += run;
            continue;
        }
        const cell &c = p.at(line, column++);
        change_rendition(out, current, c.attribute);
        out.push_back(c.character);
    }
    if (moves && end > 0 && r.below(6) == 0) redraw_back(out, p, line, end, current, r);
    append(out, "\r\n");
}

bytes encode_ansi(picture &p, random_numbers &r, bool moves) {
    bytes out;
    int current = 0x07;
    append(out, "\033[0m");
    for (int line = 0; line < p.lines; line++)
        encode_line(out, p, line, &current, r, moves);
    append(out, "\033[0m");
    return out;
}

bytes encode_cells(picture &p) {
    bytes out;
    for (const cell &c : p.cells)
        out.push_back(c.character), out.push_back(c.attribute);
    return out;
}

// XBin's compressed image: each run a count byte (type in its top two bits,
// length - 1 below) and its data; runs of one repeated cell are type 3,
// everything else is type 0 (cells stored as they are). Runs stay in a line.
bytes compress_xbin(picture &p) {
    bytes out;
    for (int line = 0; line < p.lines; line++) {
        for (int column = 0; column < p.columns;) {
            const cell *row = &p.at(line, 0);
            int left = p.columns - column, same = 1;
            while (same < left && same < XBIN_RUN &&
                   row[column + same].character == row[column].character &&
                   row[column + same].attribute == row[column].attribute)
                same++;
            if (same >= 3) {
                out.push_back((uint8_t)(0xC0 | (same - 1)));
                out.push_back(row[column].character), out.push_back(row[column].attribute);
                column += same;
                continue;
            }
            int plain = 1;
            while (plain < left && plain < XBIN_RUN &&
                   !(column + plain + 2 < p.columns &&
                     row[column + plain].character == row[column + plain + 1].character &&
                     row[column + plain].attribute == row[column + plain + 1].attribute))
                plain++;
            out.push_back((uint8_t)(plain - 1));
            for (int k = 0; k < plain; k++)
                out.push_back(row[column + k].character), out.push_back(row[column + k].attribute);
            column += plain;
        }
    }
    return out;
}

void put_word(bytes &out, int value) { out.push_back(value & 0xFF), out.push_back(value >> 8); }

// An XBin piece: header, a palette of 16 six-bit colours and an 8x16 font of
// the project's own drawing when its flags say so, then the image.
bytes encode_xbin(picture &p, random_numbers &r, uint8_t flags) {
    bytes out;
    append(out, "XBIN");
    out.push_back(END_OF_TEXT);
    put_word(out, p.columns), put_word(out, p.lines);
    out.push_back(16), out.push_back(flags);
    if (flags & XBIN_PALETTE)
        for (int k = 0; k < 48; k++)
            out.push_back((uint8_t)((k / 3 * 4 + r.below(8) + (k % 3) * 9) & 63));
    if (flags & XBIN_FONT)
        for (int glyph = 0; glyph < 256; glyph++)
            for (int row = 0; row < 16; row++)
                out.push_back((uint8_t)(row < 2 || row > 13 ? 0 : (glyph * 37 + row * 11) ^ glyph));
    bytes image = flags & XBIN_COMPRESSED ? compress_xbin(p) : encode_cells(p);
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

// Text art: a frame of double lines, slanted ASCII letters and a few lines
// of notes; LF or CR LF line ends.
bytes encode_text(random_numbers &r, int lines, bool cr_lf) {
    static const char *const STROKES[] = {"/\\", "|_", "\\/", "_|", "__", "||", "/_", "-="};
    bytes out;
    int width = 40 + r.below(38);
    for (int line = 0; line < lines; line++) {
        std::string text;
        if (line == 0 || line == lines - 1) {
            text += (char)(line == 0 ? 0xC9 : 0xC8);
            text.append((size_t)width - 2, (char)0xCD);
            text += (char)(line == 0 ? 0xBB : 0xBC);
        } else {
            text += (char)0xBA;
            int inner = width - 2;
            for (int column = 0; column < inner;) {
                if (line % 9 < 5 && r.below(3) > 0) {
                    text += STROKES[r.below(8)];
                    column += 2;
                } else {
                    text += r.below(5) ? ' ' : (char)('a' + r.below(26));
                    column++;
                }
            }
            text.resize((size_t)width - 1, ' ');
            text += (char)0xBA;
        }
        append(out, text.c_str());
        append(out, cr_lf ? "\r\n" : "\n");
    }
    return out;
}

// ---- SAUCE --------------------------------------------------------------------------

struct sauce_fields {
    uint8_t data_type, file_type;
    int width, lines;
    uint8_t flags;
};

void put_field(bytes &out, const char *text, size_t size) {
    size_t length = strlen(text);
    for (size_t k = 0; k < size; k++)
        out.push_back(k < length ? (uint8_t)text[k] : (uint8_t)SPACE);
}

// The end-of-text mark and a 128-byte SAUCE record describing the piece.
void append_sauce(bytes &out, const sauce_fields &f, int number) {
    uint32_t size = (uint32_t)out.size();
    char title[36];
    snprintf(title, sizeof title, "bench piece %03d", number);
    out.push_back(END_OF_TEXT);
    append(out, "SAUCE00");
    put_field(out, title, 35);
    put_field(out, "generator", 20);
    put_field(out, "renderbench", 20);
    put_field(out, "20240619", 8);
    for (int k = 0; k < 4; k++)
        out.push_back((uint8_t)(size >> 8 * k));
    out.push_back(f.data_type), out.push_back(f.file_type);
    put_word(out, f.width), put_word(out, f.lines), put_word(out, 0), put_word(out, 0);
    out.push_back(0);  // no comment lines
    out.push_back(f.flags);
    bytes font;
    put_field(font, f.data_type == SAUCE_CHARACTER ? "IBM VGA" : "", 22);
    for (uint8_t &b : font)
        if (b == SPACE) b = 0;
    out.insert(out.end(), font.begin(), font.end());
}

bool write_file(const std::string &name, const bytes &data) {
    FILE *out = fopen(name.c_str(), "wb");
    if (out == nullptr) return false;
    bool written = fwrite(data.data(), 1, data.size(), out) == data.size();
    return fclose(out) == 0 && written;
}

// ---- The pieces ---------------------------------------------------------------------

// Lengths lean short, as in real packs: the product of two draws.
int ansi_lines(random_numbers &r) { return 25 + r.below(476) * r.below(476) / 475; }

bytes ansi_piece(random_numbers &r, int number, int columns, int lines) {
    bool ice = r.below(7) == 0;
    picture p(columns, lines);
    draw_piece(p, r, columns - 1, ice);
    bytes out = encode_ansi(p, r, r.below(3) == 0);
    uint8_t flags = (uint8_t)(SAUCE_SPACING_8 | (ice ? SAUCE_ICE : 0));
    if (columns != 80 || r.below(5) > 0)
        append_sauce(out, sauce_fields{SAUCE_CHARACTER, SAUCE_ANSI, columns, lines, flags}, number);
    return out;
}

bytes xbin_piece(random_numbers &r, int number) {
    static const int WIDTHS[] = {80, 80, 100, 132, 160};
    int columns = WIDTHS[r.below(5)], lines = 25 + r.below(176);
    uint8_t flags = (uint8_t)((number % 2 ? XBIN_PALETTE : 0) | (number % 3 == 0 ? XBIN_FONT : 0) |
                              (number % 4 < 2 ? XBIN_COMPRESSED : 0) | XBIN_NON_BLINK);
    picture p(columns, lines);
    draw_piece(p, r, columns, true);
    bytes out = encode_xbin(p, r, flags);
    append_sauce(out, sauce_fields{SAUCE_XBIN, 0, columns, lines, 0}, number);
    return out;
}

bytes binary_piece(random_numbers &r, int number) {
    int columns = r.below(3) ? 160 : 80, lines = 25 + r.below(100);
    bool ice = r.below(2) == 0;
    picture p(columns, lines);
    draw_piece(p, r, columns, ice);
    bytes out = encode_cells(p);
    append_sauce(out,
                 sauce_fields{SAUCE_BINARY_TEXT, (uint8_t)(columns / 2), 0, 0,
                              (uint8_t)(SAUCE_SPACING_8 | (ice ? SAUCE_ICE : 0))},
                 number);
    return out;
}

bytes text_piece(random_numbers &r, int number) {
    bytes out = encode_text(r, 20 + r.below(160), r.below(2) == 0);
    if (r.below(2))
        append_sauce(out, sauce_fields{SAUCE_CHARACTER, SAUCE_ASCII, 80, 0, SAUCE_SPACING_8},
                     number);
    return out;
}

// The piece NUMBER's file name (DOS 8.3) and bytes.
bytes pack_piece(random_numbers &r, int number, std::string *name) {
    static const char *const TEXT_EXTENSIONS[] = {"NFO", "ASC", "TXT", "DIZ"};
    char text[16];
    bytes out;
    const int wide = NARROW_ANSI + WIDE_ANSI, xbin = wide + XBIN_PIECES,
              binary = xbin + BINARY_PIECES;
    if (number < NARROW_ANSI) {
        snprintf(text, sizeof text, "ART%03d.ANS", number);
        out = ansi_piece(r, number, 80, ansi_lines(r));
    } else if (number < wide) {
        snprintf(text, sizeof text, "WIDE%03d.ANS", number);
        out = ansi_piece(r, number, 160, 25 + r.below(150));
    } else if (number < xbin) {
        snprintf(text, sizeof text, "XB%03d.XB", number);
        out = xbin_piece(r, number);
    } else if (number < binary) {
        snprintf(text, sizeof text, "BIN%03d.BIN", number);
        out = binary_piece(r, number);
    } else {
        snprintf(text, sizeof text, "INFO%03d.%s", number, TEXT_EXTENSIONS[number % 4]);
        out = text_piece(r, number);
    }
    *name = text;
    return out;
}

}  // namespace

bool write_bench_art(const char *folder) {
    random_numbers r{PACK_SEED};
    std::string pack = std::string(folder) + "/" + BENCH_PACK_FOLDER;
    if (mkdir(pack.c_str(), 0755) != 0) return false;
    for (int number = 0; number < PIECE_COUNT; number++) {
        std::string name;
        bytes piece = pack_piece(r, number, &name);
        if (!write_file(pack + "/" + name, piece)) return false;
    }
    picture long_piece(80, LONG_LINES);
    draw_piece(long_piece, r, 79, false);
    bytes one_line;
    append(one_line, "\033[1;36mone line of art\033[0m\r\n");
    return write_file(std::string(folder) + "/" + BENCH_LONG_PIECE,
                      encode_ansi(long_piece, r, true)) &&
           write_file(std::string(folder) + "/" + BENCH_ONE_LINE, one_line);
}
