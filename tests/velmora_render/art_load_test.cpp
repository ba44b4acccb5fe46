// The renderer's loaders on the generated fixtures and on small byte strings:
// picture size, what SAUCE says, sample cells, and the refusals.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "art_fixtures.h"
#include "art_load.h"

namespace {

struct cell_check {
    uint32_t line;
    uint16_t column;
    uint8_t character, attribute;
};

struct fixture_case {
    const char *name;
    load_result result;
    uint16_t columns;
    uint32_t lines;
    bool ice;
    uint8_t font_height;
    uint16_t glyphs;
    bool has_palette;
    std::vector<cell_check> cells;
};

// Every fixture, with cells that show its format's rules.
const fixture_case fixture_cases[] = {
    // The SAUCE width (160) and the colours of the first and last columns.
    {"ansi160.ans",
     LOAD_OK,
     160,
     4,
     false,
     0,
     0,
     false,
     {{0, 0, 0xDB, 0x00}, {0, 159, 0xDB, 0x1F}, {3, 159, 0xDB, 0x42}}},
    // Past VELMORA's 1000 lines: the whole piece.
    {"ansi3000.ans",
     LOAD_OK,
     80,
     3000,
     false,
     0,
     0,
     false,
     {{999, 5, '1', 0x08}, {2999, 0, 'l', 0x08}, {2999, 5, '3', 0x08}}},
    {"flags.ans", LOAD_OK, 80, 3, true, 0, 0, false, {{0, 0, 0x20, 0x80}, {2, 39, 0x20, 0x97}}},
    {"blink.ans", LOAD_OK, 80, 3, false, 0, 0, false, {{0, 0, 0x20, 0x80}}},
    {"ice.ans", LOAD_OK, 80, 3, true, 0, 0, false, {{0, 0, 0x20, 0x80}}},
    // A SAUCE width of 30 lies outside 40..255: 80 columns.
    {"narrow.ans", LOAD_OK, 80, 2, false, 0, 0, false, {{0, 44, 'x', 0x1E}, {0, 45, 0, 0}}},
    // LF line ends in plain text.
    {"lf.asc",
     LOAD_OK,
     80,
     4,
     false,
     0,
     0,
     false,
     {{0, 0, 'l', 0x07}, {1, 5, 't', 0x07}, {2, 0, 0, 0}, {3, 0, 'l', 0x07}}},
    {"crlf.nfo", LOAD_OK, 80, 4, false, 0, 0, false, {{1, 0, 's', 0x07}, {3, 0, 'f', 0x07}}},
    {"codes.pcb", LOAD_OK, 80, 2, false, 0, 0, false, {{0, 0, 'W', 0x1F}, {1, 0, 'Y', 0x4E}}},
    {"truecolour.ans", LOAD_OK, 80, 3, false, 0, 0, false, {{2, 39, 0xDC, 0x07}}},
    {"lfonly.ans", LOAD_OK, 80, 5, false, 0, 0, false, {{4, 0, 'l', 0x5F}, {4, 41, 0xDB, 0x5F}}},
    {"wide300.ans", LOAD_OK, 300, 3, false, 0, 0, false, {{2, 299, 0xDC, 0x3D}}},
    {"sequences.ans",
     LOAD_OK,
     80,
     6,
     false,
     0,
     0,
     false,
     {{0, 0, 'o', 0x1E},
      {0, 4, 't', 0x1E},
      {0, 7, 't', 0x1E},
      {5, 7, 0x1B, 0x4E},
      {3, 0, 'r', 0x2F},
      {4, 16, 'i', 0x4E}}},
    // At signs outside PCBoard text are text.
    {"atsign.asc", LOAD_OK, 80, 1, false, 0, 0, false, {{0, 5, '@', 0x07}, {0, 6, 'X', 0x07}}},
    {"wide.bin", LOAD_OK, 160, 3, false, 0, 0, false, {{0, 6, 'G', 0x2A}, {2, 159, 0xDC, 0x5F}}},
    // BinaryText's width is twice its file type; the SAUCE flag gives iCE.
    {"sauce80.bin", LOAD_OK, 80, 4, true, 0, 0, false, {{1, 0, 0x20, 0x08}, {3, 79, 0x20, 0x37}}},
    // The line that is not whole is dropped.
    {"odd.bin", LOAD_OK, 160, 1, false, 0, 0, false, {{0, 159, 0xDB, 0x62}}},
    {"raw.xb", LOAD_OK, 80, 5, true, 16, 256, true, {{0, 0, 0xDB, 0x01}, {4, 79, 0xDC, 0x36}}},
    {"runs.xb", LOAD_OK, 80, 6, false, 0, 0, true, {}},
    {"font512.xb", LOAD_OK, 37, 4, true, 8, 512, false, {}},
    {"default.xb", LOAD_OK, 40, 3, false, 0, 0, false, {{0, 1, 0x20, 0x87}}},
    {"short.xb", LOAD_TRUNCATED, 80, 5, true, 16, 256, true, {{4, 75, 0x20, 0x1A}, {4, 76, 0, 0}}},
    {"cutrun.xb", LOAD_TRUNCATED, 80, 6, false, 0, 0, true, {}},
    {"height0.xb", LOAD_BAD_FONT, 8, 0, false, 0, 0, false, {}},
    {"badid.xb", LOAD_BAD_HEADER, 1, 0, false, 0, 0, false, {}},
    {"artworx.adf", LOAD_OK, 80, 4, true, 16, 256, true, {{0, 0, 0xDB, 0x90}, {3, 79, 0x20, 0xC2}}},
    {"short.adf", LOAD_TRUNCATED, 80, 0, true, 0, 0, false, {}},
    // Runs of 19 blocks, each followed by a single pair.
    {"icedraw.idf",
     LOAD_OK,
     80,
     4,
     true,
     16,
     256,
     true,
     {{0, 0, 0xDB, 0x90}, {0, 18, 0xDB, 0x90}, {0, 19, 'a', 0xF0}, {3, 79, 'd', 0xF3}}},
    {"short.idf", LOAD_TRUNCATED, 1, 0, false, 0, 0, false, {}},
    {"cutrun.idf", LOAD_TRUNCATED, 80, 1, true, 16, 256, true, {{0, 0, 'A', 0x07}}},
    {"tundra.tnd", LOAD_OK, 80, 4, false, 0, 0, false, {{0, 0, 'A', 0}, {2, 10, 'z', 0}}},
    {"short.tnd", LOAD_TRUNCATED, 80, 0, false, 0, 0, false, {}},
    {"pastwidth.tnd",
     LOAD_OK,
     80,
     3,
     false,
     0,
     0,
     false,
     {{0, 78, 'x', 0}, {0, 79, 'y', 0}, {1, 0, 'z', 0}, {1, 1, 'w', 0}, {1, 2, 0, 0}}},
};

struct loaded {
    canvas c;
    sauce_record sauce;
    load_result result;
    explicit loaded(const bytes &data, art_format format, art_load_options o) {
        result = load_art_bytes(data.data(), data.size(), format, &o, &c, &sauce);
    }
    loaded(const bytes &data, art_format format)
        : loaded(data, format, default_load_options(format)) {}
    ~loaded() { canvas_free(&c); }
    cell_check cell(uint32_t line, uint16_t column) const {
        const uint8_t *row = canvas_line(&c, line);
        return {line, column, row[2 * column], row[2 * column + 1]};
    }
};

bytes text(const std::string &s) { return bytes(s.begin(), s.end()); }

TEST(ArtLoad, EveryFixture) {
    EXPECT_EQ(sizeof fixture_cases / sizeof fixture_cases[0], art_fixture_count);
    for (const fixture_case &f : fixture_cases) {
        SCOPED_TRACE(f.name);
        loaded l(make_fixture(f.name), art_format_of_path(f.name));
        EXPECT_EQ(l.result, f.result) << load_result_message(l.result);
        EXPECT_EQ(l.c.columns, f.columns);
        EXPECT_EQ(l.c.lines, f.lines);
        EXPECT_EQ(l.c.ice, f.ice);
        EXPECT_EQ(l.c.font.height, f.font_height);
        EXPECT_EQ(l.c.font.glyphs, f.glyphs);
        EXPECT_EQ(l.c.has_palette, f.has_palette);
        for (const cell_check &want : f.cells) {
            cell_check got = l.cell(want.line, want.column);
            EXPECT_EQ(got.character, want.character) << want.line << "," << want.column;
            EXPECT_EQ(got.attribute, want.attribute) << want.line << "," << want.column;
        }
    }
}

// Compressed XBins decode to the cells they were made from, runs of every
// type, and keep their fonts glyph for glyph.
TEST(ArtLoad, XBinRunsAndFonts) {
    struct {
        const char *name;
        int width, lines, font_height;
    } cases[] = {{"runs.xb", 80, 6, 0}, {"font512.xb", 37, 4, 8}};
    for (const auto &x : cases) {
        SCOPED_TRACE(x.name);
        loaded l(make_fixture(x.name), FORMAT_XBIN);
        ASSERT_EQ(l.result, LOAD_OK);
        bytes want = fixture_run_cells(x.width, x.lines);
        ASSERT_EQ(want.size(), (size_t)x.width * x.lines * 2);
        EXPECT_EQ(bytes(l.c.cells, l.c.cells + want.size()), want);
        for (int g = 0; g < l.c.font.glyphs; g++)
            for (int y = 0; y < x.font_height; y++)
                ASSERT_EQ(l.c.font.bitmaps[g * x.font_height + y],
                          fixture_glyph_row(g, y * 16 / x.font_height))
                    << "glyph " << g << " row " << y;
    }
    loaded l(make_fixture("font512.xb"), FORMAT_XBIN);
    EXPECT_EQ(canvas_glyph(&l.c, 'a', 0x07), 'a');
    EXPECT_EQ(canvas_glyph(&l.c, 'a', 0x4F), 256 + 'a');
}

// Palettes: XBin's 16 colours and ArtWorx's picks from 64, widened from
// 6 bits; iCE Draw's 16 at the end of the file.
TEST(ArtLoad, OwnPalettes) {
    bytes xb = make_fixture("raw.xb"), adf = make_fixture("artworx.adf"),
          idf = make_fixture("icedraw.idf");
    struct {
        const bytes *data;
        art_format format;
        int colour;
        size_t offset;  // of the colour's three DAC values
    } cases[] = {
        {&xb, FORMAT_XBIN, 0, 11},
        {&xb, FORMAT_XBIN, 15, 11 + 45},
        {&adf, FORMAT_ADF, 5, 1 + 3 * 5},
        {&adf, FORMAT_ADF, 6, 1 + 3 * 20},
        {&adf, FORMAT_ADF, 8, 1 + 3 * 56},
        {&adf, FORMAT_ADF, 15, 1 + 3 * 63},
        {&idf, FORMAT_IDF, 15, idf.size() - 3},
    };
    for (const auto &p : cases) {
        loaded l(*p.data, p.format);
        const uint8_t *dac = p.data->data() + p.offset;
        rgb_colour want = dac_colour(dac[0], dac[1], dac[2]);
        EXPECT_EQ(l.c.palette[p.colour].red, want.red) << art_format_name(p.format) << p.colour;
        EXPECT_EQ(l.c.palette[p.colour].green, want.green);
        EXPECT_EQ(l.c.palette[p.colour].blue, want.blue);
    }
    rgb_colour white = dac_colour(63, 42, 21);
    EXPECT_EQ(white.red, 255);
    EXPECT_EQ(white.green, 170);
    EXPECT_EQ(white.blue, 85);
}

TEST(ArtLoad, TundraCellColours) {
    loaded l(make_fixture("tundra.tnd"), FORMAT_TUNDRA);
    ASSERT_EQ(l.result, LOAD_OK);
    ASSERT_NE(l.c.cell_colours, nullptr);
    struct {
        uint32_t line;
        uint16_t column;
        uint32_t foreground, background;
    } cases[] = {{0, 0, 0xFF8000, 0x000040},
                 {0, 2, 0xFF8000, 0x000040},
                 {0, 3, 0x12E456, 0x000040},
                 {0, 4, 0x12E456, 0x801020},
                 {2, 10, 0x12E456, 0x801020},
                 {3, 4, 0x12E456, 0x801020},
                 {3, 5, 0, 0}};
    for (const auto &k : cases) {
        const uint32_t *rgb = l.c.cell_colours + 2 * (k.line * l.c.columns + k.column);
        EXPECT_EQ(rgb[0], k.foreground) << k.line << "," << k.column;
        EXPECT_EQ(rgb[1], k.background) << k.line << "," << k.column;
    }
}

TEST(Sauce, RecordCommentsAndArtEnd) {
    bytes art = text("art");
    bytes file = with_sauce(art, {1, 1, 132, 50, 0x15, "IBM VGA", {"one", "two  "}});
    sauce_record s;
    sauce_read(file.data(), file.size(), &s);
    ASSERT_TRUE(s.present);
    EXPECT_STREQ(s.version, "00");
    EXPECT_STREQ(s.title, "Fixture");
    EXPECT_STREQ(s.author, "Velmora tests");
    EXPECT_STREQ(s.group, "Project");
    EXPECT_STREQ(s.date, "20240131");
    EXPECT_EQ(s.file_size, 3u);
    EXPECT_EQ(s.data_type, SAUCE_CHARACTER);
    EXPECT_EQ(s.file_type, SAUCE_ANSI);
    EXPECT_EQ(s.tinfo[0], 132);
    EXPECT_EQ(s.tinfo[1], 50);
    EXPECT_STREQ(s.font_name, "IBM VGA");
    ASSERT_EQ(s.comment_count, 2);
    EXPECT_STREQ(s.comments[0], "one");
    EXPECT_STREQ(s.comments[1], "two");
    EXPECT_EQ(s.art_size, art.size());  // the 1Ah and the block are not art
    EXPECT_TRUE(sauce_ice(&s));
    EXPECT_EQ(sauce_letter_spacing(&s), SPACING_9);
    EXPECT_EQ(sauce_aspect_ratio(&s), SAUCE_ASPECT_SQUARE);
    EXPECT_EQ(sauce_columns(&s), 132);
}

// Records as real files have them: no record, a file shorter than one, a
// line count with no "COMNT" block behind it, text fields ended by a zero.
TEST(Sauce, DamagedRecords) {
    sauce_record s;
    bytes plain = text(std::string(200, 'x'));
    sauce_read(plain.data(), plain.size(), &s);
    EXPECT_FALSE(s.present);
    EXPECT_EQ(s.art_size, 200u);

    bytes tiny = text("SAUCE00");
    sauce_read(tiny.data(), tiny.size(), &s);
    EXPECT_FALSE(s.present);

    bytes lying = with_sauce(text("art"), {1, 1, 0, 0, 0, "", {}});
    lying[lying.size() - 128 + 104] = 3;  // three comment lines that are not there
    sauce_read(lying.data(), lying.size(), &s);
    EXPECT_TRUE(s.present);
    EXPECT_EQ(s.comment_lines, 3);
    EXPECT_EQ(s.comment_count, 0);
    EXPECT_EQ(s.art_size, 3u);

    bytes zeroed = with_sauce(text("art"), {1, 1, 0, 0, 0, "", {}});
    zeroed[zeroed.size() - 128 + 7 + 3] = 0;  // "Fix", then garbage
    sauce_read(zeroed.data(), zeroed.size(), &s);
    EXPECT_STREQ(s.title, "Fix");
}

// Widths: SAUCE's for text in 40..4096, BinaryText's from its file type (or
// TInfo1 when that is 0), a width handed in over both, the defaults.
TEST(ArtLoad, Widths) {
    struct {
        const char *name;
        art_format format;
        sauce_fields sauce;
        uint16_t handed_in;
        uint16_t columns;
    } cases[] = {
        {"no SAUCE, ANSI", FORMAT_ANSI, {0, 0, 0, 0, 0, "", {}}, 0, 80},
        {"ANSI 40", FORMAT_ANSI, {1, 1, 40, 0, 0, "", {}}, 0, 40},
        {"ANSI 255", FORMAT_ANSI, {1, 1, 255, 0, 0, "", {}}, 0, 255},
        {"ANSI 256", FORMAT_ANSI, {1, 1, 256, 0, 0, "", {}}, 0, 256},
        {"ANSI 1450", FORMAT_ANSI, {1, 1, 1450, 0, 0, "", {}}, 0, 1450},
        {"ANSI 4096", FORMAT_ANSI, {1, 1, 4096, 0, 0, "", {}}, 0, 4096},
        {"ANSI 4097", FORMAT_ANSI, {1, 1, 4097, 0, 0, "", {}}, 0, 80},
        {"ANSI handed in", FORMAT_ANSI, {1, 1, 160, 0, 0, "", {}}, 132, 132},
        {"RIP width ignored", FORMAT_ANSI, {1, 3, 640, 0, 0, "", {}}, 0, 80},
        {"plain 45", FORMAT_PLAIN, {1, 0, 45, 0, 0, "", {}}, 0, 45},
        {"binary default", FORMAT_BINARY, {0, 0, 0, 0, 0, "", {}}, 0, 160},
        {"binary file type", FORMAT_BINARY, {5, 66, 80, 0, 0, "", {}}, 0, 132},
        {"binary TInfo1", FORMAT_BINARY, {5, 0, 90, 0, 0, "", {}}, 0, 90},
        {"binary character SAUCE", FORMAT_BINARY, {1, 1, 80, 0, 0, "", {}}, 0, 160},
        {"binary handed in", FORMAT_BINARY, {5, 40, 0, 0, 0, "", {}}, 7, 7},
        {"tundra handed in", FORMAT_TUNDRA, {0, 0, 0, 0, 0, "", {}}, 100, 100},
    };
    for (const auto &w : cases) {
        SCOPED_TRACE(w.name);
        bytes art = w.format == FORMAT_TUNDRA ? make_fixture("tundra.tnd") : text("x");
        if (w.sauce.data_type != 0) art = with_sauce(art, w.sauce);
        art_load_options o = default_load_options(w.format);
        o.columns = w.handed_in;
        loaded l(art, w.format, o);
        EXPECT_EQ(l.result, LOAD_OK);
        EXPECT_EQ(l.c.columns, w.columns);
    }
}

// The reading rules of ANSI, plain and PCBoard text, a case or more each:
// the lines read and the cells that show the rule.
TEST(TextRules, EachRule) {
    struct {
        const char *name;
        art_format format;
        std::string bytes;
        uint16_t columns;
        uint32_t lines;
        std::vector<cell_check> cells;
    } cases[] = {
        // Worked by hand: "ESC [", parameters "1;255;0;0", final byte "t"
        // (74h, in 40h-7Eh) end the sequence; C and D follow B.
        {"sequence ends at its final byte",
         FORMAT_ANSI,
         "AB\033[1;255;0;0tCD",
         0,
         1,
         {{0, 0, 'A', 7}, {0, 1, 'B', 7}, {0, 2, 'C', 7}, {0, 3, 'D', 7}, {0, 4, 0, 0}}},
        {"intermediate byte, unknown final", FORMAT_ANSI, "A\033[2 qB", 0, 1, {{0, 1, 'B', 7}}},
        {"private sequence skipped", FORMAT_ANSI, "\033[?33hX", 0, 1, {{0, 0, 'X', 7}}},
        {"broken sequence dropped to the byte that broke it",
         FORMAT_ANSI,
         "\033[1;3\001X",
         0,
         1,
         {{0, 0, 1, 7}, {0, 1, 'X', 7}}},
        {"text reads sequences too", FORMAT_PLAIN, "\033[31mr", 0, 1, {{0, 0, 'r', 0x04}}},
        {"LF alone starts a line", FORMAT_ANSI, "ab\ncd", 0, 2, {{1, 0, 'c', 7}, {1, 1, 'd', 7}}},
        {"CR LF is one line end", FORMAT_ANSI, "ab\r\ncd\r\n", 0, 2, {{1, 0, 'c', 7}}},
        // Drawing programs save the glyph 0Dh as that byte; a line end is
        // CR LF (CRs doubled by a transfer too).
        {"lone CR in ANSI is the glyph 0Dh",
         FORMAT_ANSI,
         "abc\r2016\r\r\nd\r",
         0,
         2,
         {{0, 3, 0x0D, 7}, {0, 4, '2', 7}, {0, 8, 0, 0}, {1, 0, 'd', 7}, {1, 1, 0, 0}}},
        {"lone CR in text returns to column 0",
         FORMAT_PLAIN,
         "abc\rX",
         0,
         1,
         {{0, 0, 'X', 7}, {0, 1, 'b', 7}}},
        {"LF in text", FORMAT_PLAIN, "a\n\r\nb", 0, 3, {{2, 0, 'b', 7}}},
        {"a full line wraps before its line end",
         FORMAT_ANSI,
         std::string(80, 'x') + "\r\ny",
         0,
         3,
         {{1, 0, 0, 0}, {2, 0, 'y', 7}}},
        {"no at-sign codes in text", FORMAT_PLAIN, "@X1Fa", 0, 1, {{0, 0, '@', 7}, {0, 4, 'a', 7}}},
        {"PCBoard colour",
         FORMAT_PCBOARD,
         "@X1Fa@x8cb",
         0,
         1,
         {{0, 0, 'a', 0x1F}, {0, 1, 'b', 0x8C}}},
        {"PCBoard @X with other letters is text",
         FORMAT_PCBOARD,
         "@XZ1a",
         0,
         1,
         {{0, 0, '@', 7}, {0, 3, '1', 7}, {0, 4, 'a', 7}}},
        {"PCBoard @CLS@ clears",
         FORMAT_PCBOARD,
         "ab\r\ncd@CLS@e",
         0,
         1,
         {{0, 0, 'e', 7}, {0, 1, 0, 0}}},
        {"PCBoard macro is text", FORMAT_PCBOARD, "@USER@", 0, 1, {{0, 0, '@', 7}, {0, 1, 'U', 7}}},
        {"tab in text to the next 8", FORMAT_PLAIN, "ab\tc", 0, 1, {{0, 2, 0, 0}, {0, 8, 'c', 7}}},
        {"leading tabs in ANSI", FORMAT_ANSI, " \t\tx", 0, 1, {{0, 16, 'x', 7}}},
        {"tab after drawing in ANSI is the glyph",
         FORMAT_ANSI,
         "\xdb\t\xdb",
         0,
         1,
         {{0, 1, 9, 7}, {0, 2, 0xDB, 7}}},
        {"tabs before a line end are left out",
         FORMAT_ANSI,
         "\xdb\t \t\r\nx\t",
         0,
         2,
         {{0, 1, ' ', 7}, {0, 2, 0, 0}, {1, 0, 'x', 7}, {1, 1, 0, 0}}},
        {"a tab ending a full line does not wrap",
         FORMAT_PLAIN,
         std::string(76, 'x') + "\t\r\ny",
         0,
         2,
         {{1, 0, 'y', 7}}},
        {"tabs wrap as characters",
         FORMAT_PLAIN,
         std::string(11, '\t') + "x",
         0,
         2,
         {{1, 8, 'x', 7}}},
        {"row alone keeps column 1", FORMAT_ANSI, "abc\033[3Hx", 0, 3, {{2, 0, 'x', 7}}},
        {"row and column",
         FORMAT_ANSI,
         "\033[2;5Hx\033[;3Hy",
         0,
         2,
         {{1, 4, 'x', 7}, {0, 2, 'y', 7}}},
        {"ESC without [ is a glyph",
         FORMAT_ANSI,
         "a\033b",
         0,
         1,
         {{0, 1, 0x1B, 7}, {0, 2, 'b', 7}}},
        {"underline keeps the colours", FORMAT_ANSI, "\033[4;31;44mu", 0, 1, {{0, 0, 'u', 0x14}}},
        {"reverse swaps them", FORMAT_ANSI, "\033[31;44;7mr", 0, 1, {{0, 0, 'r', 0x41}}},
        {"bold off, default colours",
         FORMAT_ANSI,
         "\033[1;31;42ma\033[22mb\033[39;49mc",
         0,
         1,
         {{0, 0, 'a', 0x2C}, {0, 1, 'b', 0x24}, {0, 2, 'c', 0x07}}},
        {"256-colour text colours", FORMAT_ANSI, "\033[38;5;9;48;5;4mz", 0, 1, {{0, 0, 'z', 0x1C}}},
        {"ESC[2J clears as drawing resumes: the last screen alone",
         FORMAT_ANSI,
         "abc\r\nd\033[2Jx",
         0,
         1,
         {{0, 0, 'x', 7}, {0, 1, 0, 0}}},
        {"ESC[2J at the end keeps the screen", FORMAT_ANSI, "abc\033[2J", 0, 1, {{0, 0, 'a', 7}}},
        {"ESC[J only homes", FORMAT_ANSI, "abc\033[Jx", 0, 1, {{0, 0, 'x', 7}, {0, 1, 'b', 7}}},
        {"a move alone draws no line", FORMAT_ANSI, "x\033[5;10H", 0, 1, {}},
        // Past the width the cursor draws nothing and goes on counting.
        {"move to 120 of 100 draws nothing there",
         FORMAT_ANSI,
         "\033[1;120Hxyz\033[25Dq",
         100,
         1,
         {{0, 97, 'q', 7}, {0, 99, 0, 0}}},
        {"forward to the last column", FORMAT_ANSI, "ab\033[97Cx", 100, 1, {{0, 99, 'x', 7}}},
        {"forward past it: the next line",
         FORMAT_ANSI,
         "ab\033[98Cx",
         100,
         2,
         {{0, 99, 0, 0}, {1, 0, 'x', 7}}},
        {"ESC ending the text is no glyph", FORMAT_ANSI, "ab\r\n\033", 0, 1, {}},
        {"nor before 1Ah", FORMAT_ANSI, "ab\r\n\033\x1a", 0, 1, {}},
        {"wrap at 45", FORMAT_ANSI, std::string(46, 'y'), 45, 2, {{1, 0, 'y', 7}}},
        {"last column only", FORMAT_ANSI, "\033[3;80Hz", 0, 3, {{2, 79, 'z', 7}}},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        art_load_options o = {t.columns, true};
        loaded l(text(t.bytes), t.format, o);
        ASSERT_EQ(l.result, LOAD_OK);
        EXPECT_EQ(l.c.lines, t.lines);
        for (const cell_check &want : t.cells) {
            cell_check got = l.cell(want.line, want.column);
            EXPECT_EQ(got.character, want.character) << want.line << "," << want.column;
            EXPECT_EQ(got.attribute, want.attribute) << want.line << "," << want.column;
        }
    }
}

// 24-bit colours: "ESC[1;R;G;Bt" the foreground, "ESC[0;R;G;Bt" the
// background, "38;2" and "48;5" alike; a text colour or a reset gives the
// cell back its attribute's colour.
TEST(TextRules, TrueColours) {
    loaded l(text("\033[1;255;128;0tA\033[0;0;0;255tB\033[32mC\033[0mD"
                  "\033[38;2;1;2;3;48;5;196mE"),
             FORMAT_ANSI);
    ASSERT_EQ(l.result, LOAD_OK);
    ASSERT_TRUE(l.c.true_colour);
    ASSERT_NE(l.c.cell_colours, nullptr);
    const uint32_t own = CELL_OWN_COLOUR;
    struct {
        uint16_t column;
        uint32_t foreground, background;
    } cases[] = {{0, own | 0xFF8000, 0},
                 {1, own | 0xFF8000, own | 0x0000FF},
                 {2, 0, own | 0x0000FF},
                 {3, 0, 0},
                 {4, own | 0x010203, own | 0xFF0000}};
    for (const auto &k : cases) {
        const uint32_t *rgb = l.c.cell_colours + 2 * k.column;
        EXPECT_EQ(rgb[0], k.foreground) << k.column;
        EXPECT_EQ(rgb[1], k.background) << k.column;
    }
    EXPECT_EQ(l.cell(0, 2).attribute, 0x02);
}

// SAUCE's PCBoard file type reads a piece with PCBoard's codes unless the
// format was given.
TEST(TextRules, PCBoardBySauce) {
    bytes art = with_sauce(text("@X1Fa"), {1, 4, 80, 0, 0, "", {}});
    for (bool given : {false, true}) {
        art_load_options o = {0, given};
        loaded l(art, FORMAT_ANSI, o);
        EXPECT_EQ(l.cell(0, 0).character, given ? '@' : 'a') << given;
    }
    art_format format;
    ASSERT_TRUE(art_format_of_type("pcboard", &format));
    EXPECT_EQ(format, FORMAT_PCBOARD);
    ASSERT_TRUE(art_format_of_type("XB", &format));
    EXPECT_EQ(format, FORMAT_XBIN);
    EXPECT_FALSE(art_format_of_type("gif", &format));
}

bytes xbin_header(uint16_t width, uint16_t height, uint8_t flags) {
    return {'X',
            'B',
            'I',
            'N',
            0x1A,
            (uint8_t)width,
            (uint8_t)(width >> 8),
            (uint8_t)height,
            (uint8_t)(height >> 8),
            16,
            flags};
}

// Sizes beyond the caps end with a reason and no large allocation; the
// smallest inputs load to an empty picture or a clear refusal.
TEST(ArtLoad, LimitsAndEmptyInput) {
    bytes down_far = text("\033[32000Bx"), tundra_far = make_fixture("tundra.tnd");
    tundra_far.resize(9);
    tundra_far.insert(tundra_far.end(), {0x01, 0, 1, 0, 0, 0, 0, 0, 0, 'x'});  // line 65536
    struct {
        const char *name;
        bytes data;
        art_format format;
        uint16_t columns;
        load_result result;
    } cases[] = {
        {"width 0 handed in is the default", text("x"), FORMAT_ANSI, 0, LOAD_OK},
        {"width 4097", text("x"), FORMAT_ANSI, 4097, LOAD_BAD_WIDTH},
        {"ANSI line 32001 at 4096 columns", down_far, FORMAT_ANSI, 4096, LOAD_TOO_LARGE},
        {"ANSI line 32001 at 80 columns", down_far, FORMAT_ANSI, 0, LOAD_OK},
        {"XBin 5000 columns", xbin_header(5000, 1, 0), FORMAT_XBIN, 0, LOAD_TOO_LARGE},
        {"XBin 4096 x 65535", xbin_header(4096, 65535, 4), FORMAT_XBIN, 0, LOAD_TOO_LARGE},
        {"XBin no columns", xbin_header(0, 10, 0), FORMAT_XBIN, 0, LOAD_NO_PICTURE},
        {"XBin 4096 x 4096 of 11 bytes", xbin_header(4096, 4096, 4), FORMAT_XBIN, 0,
         LOAD_TRUNCATED},
        {"XBin header cut", text("XBIN\x1a\x01"), FORMAT_XBIN, 0, LOAD_TRUNCATED},
        {"TundraDraw line 65536", tundra_far, FORMAT_TUNDRA, 0, LOAD_TOO_LARGE},
        {"IDF corners reversed",
         [] {
             bytes b = {0x04, '1', '.', '4', 10, 0, 0, 0, 5, 0, 0, 0};
             b.resize(b.size() + 4096 + 48);
             return b;
         }(),
         FORMAT_IDF, 0, LOAD_BAD_WIDTH},
        {"empty ANSI", bytes(), FORMAT_ANSI, 0, LOAD_OK},
        {"empty Binary", bytes(), FORMAT_BINARY, 0, LOAD_OK},
        {"empty XBin", bytes(), FORMAT_XBIN, 0, LOAD_BAD_HEADER},
        {"empty ArtWorx", bytes(), FORMAT_ADF, 0, LOAD_TRUNCATED},
        {"empty TundraDraw", bytes(), FORMAT_TUNDRA, 0, LOAD_BAD_HEADER},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        art_load_options o = default_load_options(k.format);
        o.columns = k.columns;
        loaded l(k.data, k.format, o);
        EXPECT_EQ(l.result, k.result) << load_result_message(l.result);
        if (l.result != LOAD_OK) {
            EXPECT_LE((size_t)l.c.capacity * l.c.columns, (size_t)1 << 20) << "cells held";
        }
    }
}

TEST(ArtLoad, FormatByExtension) {
    struct {
        const char *path;
        art_format format;
    } cases[] = {
        {"a/PIECE.ANS", FORMAT_ANSI},  {"x.xb", FORMAT_XBIN},         {"x.Bin", FORMAT_BINARY},
        {"x.adf", FORMAT_ADF},         {"x.IDF", FORMAT_IDF},         {"x.tnd", FORMAT_TUNDRA},
        {"file_id.diz", FORMAT_PLAIN}, {"x.nfo", FORMAT_PLAIN},       {"x.pcb", FORMAT_PCBOARD},
        {"x.ice", FORMAT_ANSI},        {"dir.xb/README", FORMAT_ANSI}};
    for (const auto &e : cases)
        EXPECT_EQ(art_format_of_path(e.path), e.format) << e.path;
}

TEST(ArtLoad, FilesThatCannotBeRead) {
    canvas c;
    sauce_record s;
    art_load_options o = default_load_options(FORMAT_ANSI);
    EXPECT_EQ(load_art_path("/nonexistent/piece.ans", FORMAT_ANSI, &o, &c, &s), LOAD_CANNOT_OPEN);
    canvas_free(&c);
    EXPECT_EQ(load_art_path("/", FORMAT_ANSI, &o, &c, &s), LOAD_NOT_A_FILE);
    canvas_free(&c);
    char path[] = "/tmp/art_load_XXXXXX";
    int fd = mkstemp(path);
    bytes data = make_fixture("runs.xb");
    ASSERT_EQ(write(fd, data.data(), data.size()), (ssize_t)data.size());
    close(fd);
    EXPECT_EQ(load_art_path(path, FORMAT_XBIN, &o, &c, &s), LOAD_OK);
    EXPECT_EQ(c.lines, 6u);
    canvas_free(&c);
    unlink(path);
}

}  // namespace
