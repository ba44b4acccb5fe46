// The fixtures, each built from its format's rules by the functions below.
#include "art_fixtures.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const uint8_t EOF_CHARACTER = 0x1A;
const int SAUCE_SIZE = 128;
// ANSI colour number of each PC colour 0..7 (the mapping is its own inverse).
const int ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void append(bytes &out, const std::string &text) {
    out.insert(out.end(), text.begin(), text.end());
}
void append_word(bytes &out, uint16_t v) {
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}
void append_big_long(bytes &out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((uint8_t)(v >> shift));
}

// A rendition that starts with a reset, so every renderer reads it alike.
std::string rendition(uint8_t attribute) {
    char text[32];
    snprintf(text, sizeof text, "\033[0;%s%s3%d;4%dm", attribute & 0x08 ? "1;" : "",
             attribute & 0x80 ? "5;" : "", ansi_colour[attribute & 7],
             ansi_colour[attribute >> 4 & 7]);
    return text;
}

// Full block, blank, lower half block: cells whose colours are plain to see.
uint8_t block_character(int i) {
    static const uint8_t characters[3] = {0xDB, 0x20, 0xDC};
    return characters[i % 3];
}

// A cell grid as character-attribute pairs.
bytes pattern_cells(int columns, int lines, int seed) {
    bytes cells;
    for (int y = 0; y < lines; y++)
        for (int x = 0; x < columns; x++) {
            cells.push_back((uint8_t)(x % 7 == 6 ? 'A' + (x + y) % 26 : block_character(x + y)));
            cells.push_back((uint8_t)((x * 7 + y * 3 + seed) & 0xFF));
        }
    return cells;
}

bytes ansi_160_columns() {
    bytes art;
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 160; x++) {
            append(art, rendition((uint8_t)(((x / 16 + y) % 8) << 4 | (x + y) % 16)));
            art.push_back(block_character(x));
        }
    return with_sauce(art, {1, 1, 160, 4, 0, "", {}});
}

bytes ansi_3000_lines() {
    bytes art;
    for (int y = 1; y <= 3000; y++) {
        char text[32];
        snprintf(text, sizeof text, "line %04d ", y);
        append(art, rendition((uint8_t)(y % 16)) + text);
        art.insert(art.end(), (size_t)(y % 50), 0xDB);
        append(art, "\r\n");
    }
    return art;
}

// Blinking and bright backgrounds under SAUCE flags.
bytes blink_art() {
    bytes art;
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 40; x++) {
            append(art, rendition((uint8_t)(0x80 | ((x + y) % 8) << 4 | (x % 16))));
            art.push_back(block_character(x + 1));
        }
        append(art, "\r\n");
    }
    return art;
}

bytes ansi_sauce_flags() {
    const uint8_t ice = 0x01, nine_pixels = 0x02 << 1, legacy_aspect = 0x01 << 3;
    return with_sauce(blink_art(), {1,
                                    1,
                                    80,
                                    3,
                                    (uint8_t)(ice | nine_pixels | legacy_aspect),
                                    "IBM VGA50",
                                    {"first comment line", "second comment line"}});
}

bytes ansi_blink() { return with_sauce(blink_art(), {1, 1, 80, 3, 0, "", {}}); }

bytes ansi_ice() { return with_sauce(blink_art(), {1, 1, 80, 3, 0x01, "", {}}); }

bytes ansi_narrow_sauce() {
    bytes art;
    for (int y = 0; y < 2; y++)
        append(art, rendition(0x1E) + std::string(45, 'x') + "\r\n");
    return with_sauce(art, {1, 1, 30, 2, 0, "", {}});
}

bytes plain_lf() {
    bytes art;
    append(art, "line one\nline two\n\nline four, the last\n");
    return art;
}

bytes plain_crlf() {
    bytes art;
    append(art, "first\r\nsecond line\r\n\r\nfourth\r\n");
    return art;
}

bytes pcboard() {
    bytes art;
    append(art, "@X1FWhite on blue@X07 grey\r\n@X4EYellow on red\r\n");
    return art;
}

// Art as drawing programs of today write it, a piece per reading rule.

// 24-bit colours: a band of foregrounds over a band of backgrounds.
bytes ansi_true_colour() {
    bytes art;
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 40; x++) {
            char text[48];
            snprintf(text, sizeof text, "\033[1;%d;%d;%dt\033[0;%d;%d;%dt", x * 6, y * 100,
                     255 - x * 6, y * 50, x * 3, 40);
            append(art, text);
            art.push_back(block_character(x + y));
        }
        append(art, "\033[0m\r\n");
    }
    return art;
}

// Lines ended by LF alone, with colours.
bytes ansi_lf_lines() {
    bytes art;
    for (int y = 0; y < 5; y++) {
        append(art, rendition((uint8_t)(y + 1) << 4 | 0x0F) + "line");
        art.insert(art.end(), (size_t)(10 + y * 7), 0xDB);
        append(art, "\n");
    }
    return art;
}

// SAUCE's width of 300 columns, the last column drawn.
bytes ansi_300_columns() {
    bytes art;
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 300; x++) {
            append(art, rendition((uint8_t)((x / 30 + y) % 8 << 4 | (x + y) % 16)));
            art.push_back(block_character(x));
        }
    return with_sauce(art, {1, 1, 300, 3, 0, "", {}});
}

// Sequences the reader does not carry out (private, with an intermediate
// byte, unknown finals), a row alone, and tabs of indentation.
bytes ansi_other_sequences() {
    bytes art;
    append(art, "\033[?7h\033[=5h" + rendition(0x1E) + "one\033[0 q two\033[1;2;3zthree\r\n");
    append(art, "\033[4H" + rendition(0x2F) + "row four\033[!p\r\n");
    append(art, "\t\t" + rendition(0x4E) + "indented\r\n");
    append(art, "a lone \033 is a glyph\r\n");
    return art;
}

// At signs in text that is not PCBoard's: text, code and all.
bytes plain_at_signs() {
    bytes art;
    append(art, "mail @X1F user@example, @CLS@ stays\r\n");
    return art;
}

bytes binary_160() { return pattern_cells(160, 3, 0); }

bytes binary_sauce_80() {
    return with_sauce(pattern_cells(80, 4, 5), {5, 40, 0, 0, 0x01, "IBM VGA", {}});
}

bytes binary_odd() {
    bytes art = pattern_cells(160, 1, 9);
    art.push_back('Z');
    art.push_back(0x4E);
    art.push_back('!');  // a lone last byte
    return art;
}

bytes xbin_header(uint16_t width, uint16_t height, uint8_t font_height, uint8_t flags) {
    bytes out = {'X', 'B', 'I', 'N', EOF_CHARACTER};
    append_word(out, width);
    append_word(out, height);
    out.push_back(font_height);
    out.push_back(flags);
    return out;
}

void append_palette(bytes &out, int colours, int seed) {
    for (int i = 0; i < colours; i++) {
        out.push_back((uint8_t)((i * 4 + seed) % 64));
        out.push_back((uint8_t)((63 - i * 4 + seed) % 64));
        out.push_back((uint8_t)((i * 9 + seed) % 64));
    }
}

void append_font(bytes &out, int glyphs, int height) {
    for (int g = 0; g < glyphs; g++)
        for (int y = 0; y < height; y++)
            out.push_back(fixture_glyph_row(g, y * 16 / height));
}

// Compresses each line on its own, trying the run types in the order that
// covers the most cells: pair, character, attribute, else raw pairs.
bytes xbin_compress(const bytes &cells, int width) {
    bytes out;
    for (size_t line = 0; line < cells.size() / 2; line += (size_t)width) {
        size_t end = line + (size_t)width, i = line;
        auto ch = [&](size_t k) { return cells[2 * k]; };
        auto at = [&](size_t k) { return cells[2 * k + 1]; };
        while (i < end) {
            size_t n = 1;
            while (i + n < end && n < 64 && ch(i + n) == ch(i) && at(i + n) == at(i))
                n++;
            if (n >= 2) {
                out.insert(out.end(), {(uint8_t)(0xC0 | (n - 1)), ch(i), at(i)});
                i += n;
                continue;
            }
            while (i + n < end && n < 64 && ch(i + n) == ch(i))
                n++;
            if (n >= 3) {
                out.insert(out.end(), {(uint8_t)(0x40 | (n - 1)), ch(i)});
                for (size_t k = 0; k < n; k++)
                    out.push_back(at(i + k));
                i += n;
                continue;
            }
            n = 1;
            while (i + n < end && n < 64 && at(i + n) == at(i))
                n++;
            if (n >= 3) {
                out.insert(out.end(), {(uint8_t)(0x80 | (n - 1)), at(i)});
                for (size_t k = 0; k < n; k++)
                    out.push_back(ch(i + k));
                i += n;
                continue;
            }
            out.push_back(0x00);  // one raw pair
            out.insert(out.end(), {ch(i), at(i)});
            i++;
        }
    }
    return out;
}

}  // namespace

// Lines with every run type: repeated pairs, one character in changing
// colours, changing characters in one colour, and pairs with nothing alike.
bytes fixture_run_cells(int width, int lines) {
    bytes cells;
    for (int y = 0; y < lines; y++)
        for (int x = 0; x < width; x++) {
            int part = x * 4 / width;
            uint8_t character = part == 0 ? 0xB1 : part == 1 ? 0xDB : (uint8_t)('a' + x % 26);
            uint8_t attribute = part == 0   ? (uint8_t)(0x1E + y)
                                : part == 2 ? (uint8_t)(0x4F)
                                            : (uint8_t)((x * 13 + y) & 0xFF);
            cells.insert(cells.end(), {character, attribute});
        }
    return cells;
}

namespace {

bytes run_cells(int width, int lines) { return fixture_run_cells(width, lines); }

bytes xbin_raw() {
    bytes out = xbin_header(80, 5, 16, 0x01 | 0x02 | 0x08);
    append_palette(out, 16, 3);
    append_font(out, 256, 16);
    bytes cells = pattern_cells(80, 5, 1);
    out.insert(out.end(), cells.begin(), cells.end());
    return out;
}

bytes xbin_compressed() {
    bytes out = xbin_header(80, 6, 16, 0x01 | 0x04);
    append_palette(out, 16, 11);
    bytes packed = xbin_compress(run_cells(80, 6), 80);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

bytes xbin_512() {
    bytes out = xbin_header(37, 4, 8, 0x02 | 0x04 | 0x08 | 0x10);
    append_font(out, 512, 8);
    bytes packed = xbin_compress(run_cells(37, 4), 37);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

bytes xbin_default_look() {
    bytes out = xbin_header(40, 3, 16, 0);
    bytes cells = pattern_cells(40, 3, 0x80);
    out.insert(out.end(), cells.begin(), cells.end());
    return out;
}

bytes xbin_truncated() {
    bytes out = xbin_raw();
    out.resize(out.size() - 7);
    return out;
}

bytes xbin_run_truncated() {
    bytes out = xbin_compressed();
    out.resize(out.size() - 40);
    return out;
}

bytes xbin_font_height_0() {
    bytes out = xbin_header(8, 1, 0, 0x02);
    append_font(out, 256, 1);
    return out;
}

bytes xbin_bad_id() {
    bytes out = xbin_raw();
    out[3] = 'M';
    return out;
}

bytes artworx() {
    bytes out = {1};
    append_palette(out, 64, 0);
    append_font(out, 256, 16);
    bytes cells = pattern_cells(80, 4, 0x90);
    out.insert(out.end(), cells.begin(), cells.end());
    return out;
}

bytes artworx_truncated() {
    bytes out = artworx();
    out.resize(1 + 192 + 1000);
    return out;
}

bytes idf_header(uint16_t x2, uint16_t y2) {
    bytes out = {0x04, '1', '.', '4'};
    append_word(out, 0);
    append_word(out, 0);
    append_word(out, x2);
    append_word(out, y2);
    return out;
}

void append_idf_tail(bytes &out) {
    append_font(out, 256, 16);
    append_palette(out, 16, 20);
}

// Runs of 20 blocks between single pairs, four lines of 80.
bytes icedraw() {
    bytes out = idf_header(79, 3);
    for (int y = 0; y < 4; y++) {
        for (int k = 0; k < 4; k++) {
            out.insert(out.end(), {0x01, 0x00, 19, 0x00, 0xDB, (uint8_t)(0x90 + y * 16 + k)});
            out.insert(out.end(), {(uint8_t)('a' + k), (uint8_t)(0xF0 + k)});
        }
    }
    append_idf_tail(out);
    return out;
}

bytes icedraw_truncated() {
    bytes out = idf_header(79, 0);
    out.resize(out.size() + 3000);
    return out;
}

bytes icedraw_run_truncated() {
    bytes out = idf_header(79, 0);
    out.insert(out.end(), {'A', 0x07, 0x01, 0x00});
    append_idf_tail(out);
    return out;
}

bytes tundra_header() {
    bytes out = {24};
    append(out, "TUNDRA24");
    return out;
}

// Both colours, then foreground only, background only, plain characters,
// and a move to line 3, column 11.
bytes tundra() {
    bytes out = tundra_header();
    out.push_back(0x06);
    out.push_back('A');
    append_big_long(out, 0xFF8000);
    append_big_long(out, 0x000040);
    append(out, "bc");
    out.push_back(0x02);
    out.push_back(0xDB);
    append_big_long(out, 0x12E456);
    out.push_back(0x04);
    out.push_back(0xDC);
    append_big_long(out, 0x801020);
    out.push_back(0x01);
    append_big_long(out, 2);
    append_big_long(out, 10);
    append(out, std::string(75, 'z'));
    return out;
}

bytes tundra_truncated() {
    bytes out = tundra_header();
    out.insert(out.end(), {0x06, 'A', 0xFF, 0x00});
    return out;
}

void append_move(bytes &out, uint32_t line, uint32_t column) {
    out.push_back(0x01);
    append_big_long(out, line);
    append_big_long(out, column);
}

// A move to line 1, column 79, three characters (the third wraps), a move
// past the width (what is drawn there is cut off), a move back into line 2,
// and a last line.
bytes tundra_past_width() {
    bytes out = tundra_header();
    append_move(out, 0, 78);
    out.push_back(0x06);
    out.push_back('x');
    append_big_long(out, 0xFFFFFF);
    append_big_long(out, 0x0000AA);
    append(out, "yz");
    append_move(out, 1, 90);
    append(out, "qqq");
    append_move(out, 1, 1);
    append(out, "w");
    append_move(out, 2, 0);
    append(out, "end");
    return out;
}

}  // namespace

uint8_t fixture_glyph_row(int glyph, int row) {
    if (glyph == 0 || glyph == 0x20) return 0x00;
    if (glyph == 0xDB) return 0xFF;
    return (uint8_t)((glyph * 0x9D) ^ (row * 0x35) ^ (glyph >> 3));
}

bytes with_sauce(bytes art, const sauce_fields &f) {
    uint32_t size = (uint32_t)art.size();
    art.push_back(EOF_CHARACTER);
    if (!f.comments.empty()) {
        append(art, "COMNT");
        for (const std::string &line : f.comments) {
            std::string padded = line;
            padded.resize(64, ' ');
            append(art, padded);
        }
    }
    bytes record(SAUCE_SIZE, ' ');
    memcpy(record.data(), "SAUCE00", 7);
    const char *title = "Fixture", *author = "Velmora tests", *group = "Project";
    memcpy(record.data() + 7, title, strlen(title));
    memcpy(record.data() + 42, author, strlen(author));
    memcpy(record.data() + 62, group, strlen(group));
    memcpy(record.data() + 82, "20240131", 8);
    for (int i = 0; i < 4; i++)
        record[90 + i] = (uint8_t)(size >> 8 * i);
    record[94] = f.data_type;
    record[95] = f.file_type;
    record[96] = (uint8_t)f.tinfo1, record[97] = (uint8_t)(f.tinfo1 >> 8);
    record[98] = (uint8_t)f.tinfo2, record[99] = (uint8_t)(f.tinfo2 >> 8);
    for (int i = 100; i < 104; i++)
        record[i] = 0;
    record[104] = (uint8_t)f.comments.size();
    record[105] = f.flags;
    memset(record.data() + 106, 0, 22);
    memcpy(record.data() + 106, f.font_name, strlen(f.font_name));
    art.insert(art.end(), record.begin(), record.end());
    return art;
}

const art_fixture art_fixtures[] = {
    {"ansi160.ans", ansi_160_columns, true},
    {"ansi3000.ans", ansi_3000_lines, true},
    {"flags.ans", ansi_sauce_flags, true},
    {"blink.ans", ansi_blink, true},
    {"ice.ans", ansi_ice, true},
    {"narrow.ans", ansi_narrow_sauce, true},
    {"lf.asc", plain_lf, true},
    {"crlf.nfo", plain_crlf, true},
    {"codes.pcb", pcboard, true},
    {"truecolour.ans", ansi_true_colour, true},
    {"lfonly.ans", ansi_lf_lines, true},
    {"wide300.ans", ansi_300_columns, true},
    {"sequences.ans", ansi_other_sequences, true},
    {"atsign.asc", plain_at_signs, true},
    {"wide.bin", binary_160, true},
    {"sauce80.bin", binary_sauce_80, true},
    {"odd.bin", binary_odd, true},
    {"raw.xb", xbin_raw, true},
    {"runs.xb", xbin_compressed, true},
    {"font512.xb", xbin_512, true},
    {"default.xb", xbin_default_look, true},
    {"short.xb", xbin_truncated, false},
    {"cutrun.xb", xbin_run_truncated, false},
    {"height0.xb", xbin_font_height_0, false},
    {"badid.xb", xbin_bad_id, false},
    {"artworx.adf", artworx, true},
    {"short.adf", artworx_truncated, false},
    {"icedraw.idf", icedraw, true},
    {"short.idf", icedraw_truncated, false},
    {"cutrun.idf", icedraw_run_truncated, false},
    {"tundra.tnd", tundra, true},
    {"short.tnd", tundra_truncated, false},
    {"pastwidth.tnd", tundra_past_width, true},
};
const size_t art_fixture_count = sizeof art_fixtures / sizeof art_fixtures[0];

bytes make_fixture(const std::string &name) {
    for (size_t i = 0; i < art_fixture_count; i++)
        if (name == art_fixtures[i].name) return art_fixtures[i].make();
    fprintf(stderr, "no fixture %s\n", name.c_str());
    abort();
}
