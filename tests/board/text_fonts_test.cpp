// The text fonts by name: the code pages' characters, the names the
// renderer accepts, and glyphs for every character a font shows. (The 8x8
// font's graphic characters are compared with DOSBox's by
// check_font_dos.sh.)
#include <gtest/gtest.h>
#include <string.h>

#include "pc/host/image/amiga_fonts.h"
#include "pc/host/image/code_pages.h"
#include "pc/host/image/cp437_font.h"
#include "pc/host/image/text_fonts.h"

namespace {

const int CODE_PAGES[] = {437, 737, 775, 850, 852, 855, 857, 860, 861, 862, 863, 865, 866, 869};

// A few characters of each code page, from the published mapping tables.
TEST(CodePages, CodesStandForTheirCharacters) {
    const struct {
        int page;
        uint8_t code;
        uint16_t character;
    } cases[] = {
        {437, 0x01, 0x263A},  // white smiling face
        {437, 0xB0, 0x2591},  // light shade
        {737, 0x80, 0x0391},  // Greek capital alpha
        {775, 0x80, 0x0106},  // C with acute
        {850, 0x9B, 0x00F8},  // o with stroke
        {852, 0xA5, 0x0105},  // a with ogonek
        {855, 0x80, 0x0452},  // Cyrillic small dje
        {857, 0x8D, 0x0131},  // dotless i
        {860, 0x84, 0x00E3},  // a with tilde
        {861, 0x8B, 0x00D0},  // eth
        {862, 0x80, 0x05D0},  // Hebrew alef
        {862, 0x9A, 0x05EA},  // Hebrew tav
        {863, 0x84, 0x00C2},  // A with circumflex
        {865, 0xAF, 0x00A4},  // currency sign
        {866, 0x80, 0x0410},  // Cyrillic capital A
        {866, 0xF0, 0x0401},  // Cyrillic capital IO
        {866, 0x01, 0x263A},  // the lower half is code page 437's
        {866, 0xB0, 0x2591},  // and so are the line-drawing characters here
        {869, 0x86, 0x0386},  // Greek capital alpha with tonos
        {869, 0x80, 0x0000},  // unassigned
    };
    for (const auto &c : cases) {
        const dos_code_page *page = c.page == 437 ? nullptr : dos_code_page_find(c.page);
        ASSERT_TRUE(c.page == 437 || page != nullptr) << c.page;
        EXPECT_EQ(code_page_character(page, c.code), c.character) << c.page << " " << (int)c.code;
    }
    EXPECT_EQ(dos_code_page_find(437), nullptr);
    EXPECT_EQ(dos_code_page_find(858), nullptr);
}

// Each name gives its code page and cell height, in any case; the others
// are refused and leave the font as it was.
TEST(TextFonts, NamesGiveTheirFonts) {
    const struct {
        const char *name;
        int code_page, height;  // 0: no such font
    } cases[] = {
        // clang-format off
        {"80x25", 437, 16},         {"80X50", 437, 8},          {"cp437", 437, 16},
        {"cp866", 866, 16},         {"CP737", 737, 16},         {"IBM VGA", 437, 16},
        {"IBM VGA 437", 437, 16},   {"IBM VGA 865", 865, 16},   {"ibm vga 862", 862, 16},
        {"IBM VGA50", 437, 8},      {"IBM VGA50 437", 437, 8},  {"IBM VGA50 866", 866, 8},
        {"IBM EGA43", 437, 8},      {"IBM EGA43 850", 850, 8},  {"IBM EGA", 437, 14},
        {"IBM EGA 850", 850, 14},   {"ibm ega  ", 437, 14},     {"IBM VGA25G", 437, 19},
        {"IBM VGA25G 866", 866, 19}, {"IBM VGA50 ", 437, 8},    {"IBM VGA 858", 0, 0},
        {"IBM EGA 43", 0, 0},       {"IBM VGA25", 0, 0},        {" IBM EGA", 0, 0},
        {"IBM VGA  866", 0, 0},     {"IBM VGA 8666", 0, 0},     {"IBM VGAX", 0, 0},
        {"cp858", 0, 0},            {"cp86", 0, 0},             {"cp", 0, 0},
        {"Amiga Topaz 1", 819, 16}, {"amiga topaz 2+ ", 819, 16}, {"Amiga P0T-NOoDLE", 819, 16},
        {"Amiga MicroKnight+", 819, 16}, {"Amiga mOsOul", 819, 16}, {"Amiga Topaz", 0, 0},
        {"Amiga Topaz 3", 0, 0},    {"Amiga MicroKnight++", 0, 0}, {"80x43", 0, 0},
        {"", 0, 0},
        // clang-format on
    };
    for (const auto &c : cases) {
        static text_font font;
        font.height = -1;
        bool found = text_font_find(c.name, &font);
        EXPECT_EQ(found, c.height != 0) << c.name;
        EXPECT_EQ(font.height, found ? c.height : -1) << c.name;
        if (found) {
            EXPECT_EQ(font.code_page, c.code_page) << c.name;
        }
    }
}

// Code page 437 in 8x16 is the board's own font, glyph for glyph.
TEST(TextFonts, The80x25FontIsTheBoardFont) {
    static text_font font;
    ASSERT_TRUE(text_font_find("80x25", &font));
    for (int code = 0; code < 256; code++)
        EXPECT_EQ(memcmp(font.glyphs[code], cp437_font_default()->glyphs[code], 16), 0)
            << std::hex << code;
}

bool is_blank(const uint8_t *glyph) {
    static const uint8_t blank[TEXT_FONT_MAX_HEIGHT] = {};
    return memcmp(glyph, blank, sizeof blank) == 0;
}

// In every code page's font of every size, a glyph shows ink unless its
// character is a blank one or unassigned, and a character code page 437 also
// has looks as it does there.
TEST(TextFonts, EveryCodePageHasItsCharactersGlyphs) {
    static text_font cp437, font;
    for (int height : {16, 8, 14, 19}) {
        ASSERT_TRUE(text_font_make(437, height, &cp437));
        for (int number : CODE_PAGES) {
            ASSERT_TRUE(text_font_make(number, height, &font)) << number << " 8x" << height;
            const dos_code_page *page = number == 437 ? nullptr : dos_code_page_find(number);
            for (int code = 0; code < 256; code++) {
                uint16_t character = code_page_character(page, (uint8_t)code);
                bool blank = character == 0 || character == 0x20 || character == 0xA0;
                EXPECT_EQ(is_blank(font.glyphs[code]), blank)
                    << number << " 8x" << height << " " << std::hex << code;
                for (int k = 0; k < 256; k++) {
                    if (CP437_UNICODE[k] != character) continue;
                    EXPECT_EQ(memcmp(font.glyphs[code], cp437.glyphs[k], TEXT_FONT_MAX_HEIGHT), 0)
                        << number << " " << std::hex << code;
                }
            }
        }
    }
}

// The 8x8 font: a glyph of its own for every code but the blank ones,
// nothing below the eighth row, and half blocks that share out the cell.
TEST(TextFonts, The80x50FontHasAGlyphOfItsOwnForEveryCode) {
    enum { HEIGHT = 8, LOWER_HALF = 0xDC, UPPER_HALF = 0xDF };
    static text_font font;
    ASSERT_TRUE(text_font_find("80x50", &font));
    for (int code = 0; code < 256; code++) {
        EXPECT_EQ(is_blank(font.glyphs[code]), code == 0x00 || code == 0x20 || code == 0xFF)
            << std::hex << code;
        for (int row = HEIGHT; row < TEXT_FONT_MAX_HEIGHT; row++)
            EXPECT_EQ(font.glyphs[code][row], 0) << std::hex << code << " row " << row;
        for (int other = 1; other < code && !is_blank(font.glyphs[code]); other++)
            EXPECT_NE(memcmp(font.glyphs[code], font.glyphs[other], HEIGHT), 0)
                << std::hex << code << " looks like " << other;
    }
    for (int row = 0; row < HEIGHT; row++)
        EXPECT_EQ(font.glyphs[UPPER_HALF][row] ^ font.glyphs[LOWER_HALF][row], 0xFF) << row;
}

// The 8x14 and 8x19 fonts: lines reach the cell's edges where they leave it,
// so that boxes stay joined, blocks fill the cell, and the half blocks share
// it out; the letters keep the 8x16 drawings' shape.
TEST(TextFonts, TheEgaAndVgaGraphicsFontsFillTheirCells) {
    enum { VERTICAL = 0xB3, HORIZONTAL = 0xC4, DOUBLE_VERTICAL = 0xBA, DOUBLE_CORNER = 0xC9 };
    enum { FULL_BLOCK = 0xDB, LOWER_HALF = 0xDC, UPPER_HALF = 0xDF };
    enum { SINGLE_LINE = 0x18, DOUBLE_LINE = 0x36 };  // the lines' columns in a row
    static text_font font, large;
    ASSERT_TRUE(text_font_find("80x25", &large));
    for (const char *name : {"IBM EGA", "IBM VGA25G"}) {
        ASSERT_TRUE(text_font_find(name, &font));
        const int last = font.height - 1;
        for (int row = 0; row < font.height; row++) {
            EXPECT_EQ(font.glyphs[VERTICAL][row], SINGLE_LINE) << name << " " << row;
            EXPECT_EQ(font.glyphs[DOUBLE_VERTICAL][row], DOUBLE_LINE) << name << " " << row;
            EXPECT_EQ(font.glyphs[FULL_BLOCK][row], 0xFF) << name << " " << row;
            EXPECT_EQ(font.glyphs[UPPER_HALF][row] ^ font.glyphs[LOWER_HALF][row], 0xFF) << name;
        }
        int lines = 0;
        for (int row = 0; row < font.height; row++)
            lines += font.glyphs[HORIZONTAL][row] == 0xFF;
        EXPECT_EQ(lines, 1) << name;
        EXPECT_EQ(font.glyphs[DOUBLE_CORNER][last], DOUBLE_LINE) << name;  // on to the box's side
        EXPECT_EQ(font.glyphs[DOUBLE_CORNER][0], 0) << name;
        // A letter keeps its drawing's rows (8x14 shares out rows 0 and 1
        // of the 8x16 cell, 8x19 adds a row above).
        int offset = font.height < 16 ? -1 : 1;
        for (int row = 2; row < 12; row++)
            EXPECT_EQ(font.glyphs['A'][row + offset], large.glyphs['A'][row]) << name << " " << row;
    }
}

// A stem: a run of exactly two pixels somewhere in a row.
bool has_stem(uint8_t row) {
    for (int x = 0; x + 1 < 8; x++) {
        uint8_t pair = (uint8_t)(0xC0 >> x), around = (uint8_t)((0x100 >> x) | (0x20 >> x));
        if ((row & pair) == pair && (row & around) == 0) return true;
    }
    return false;
}

// The Amiga fonts: ISO 8859-1 (A9h is the copyright sign, as code page 850's
// B8h in 8x8), Amiga rows twice as high (each row doubled), the control
// codes blank; the thin fonts have no two-pixel stroke, Topaz has them; the
// + forms' bar and slash run through the cell; no two fonts alike.
TEST(TextFonts, AmigaFontsFollowTheirStyles) {
    enum { COPYRIGHT = 0xA9, CP850_COPYRIGHT = 0xB8, CELL = 16 };
    static text_font fonts[AMIGA_FONT_COUNT], cp850;
    ASSERT_TRUE(text_font_make(850, 8, &cp850));
    for (int k = 0; k < AMIGA_FONT_COUNT; k++) {
        const amiga_font &a = AMIGA_FONTS[k];
        text_font &font = fonts[k];
        ASSERT_TRUE(text_font_find(a.name, &font)) << a.name;
        EXPECT_EQ(font.height, CELL);
        bool thin = a.style & (AMIGA_THIN | AMIGA_THIN_RIGHT), stems = false;
        for (int code = 0; code < 256; code++)
            for (int row = 0; row < CELL; row += 2)
                EXPECT_EQ(font.glyphs[code][row], font.glyphs[code][row + 1]) << a.name << code;
        for (int row = 0; row < CELL; row++)
            stems = stems || has_stem(font.glyphs['H'][row]);
        EXPECT_EQ(stems, !thin) << a.name;
        for (int code : {0x01, 0x1B, 0x20, 0x7F, 0x80, 0x9F, 0xA0})
            EXPECT_TRUE(is_blank(font.glyphs[code])) << a.name << " " << code;
        for (int row = 0; row < CELL && a.style == 0; row++)
            EXPECT_EQ(font.glyphs[COPYRIGHT][row], cp850.glyphs[CP850_COPYRIGHT][row / 2]) << row;
        EXPECT_FALSE(is_blank(font.glyphs[COPYRIGHT])) << a.name;
        bool joining = a.style & AMIGA_JOINING_LINES;
        EXPECT_EQ(font.glyphs['|'][0] != 0 && font.glyphs['|'][CELL - 1] != 0, joining) << a.name;
        EXPECT_EQ((font.glyphs['/'][0] & 0x01) && (font.glyphs['/'][CELL - 1] & 0x80), joining)
            << a.name;
        EXPECT_EQ((font.glyphs['\\'][0] & 0x80) && (font.glyphs['\\'][CELL - 1] & 0x01), joining)
            << a.name;
        for (int other = 0; other < k; other++)
            EXPECT_NE(memcmp(font.glyphs, fonts[other].glyphs, sizeof font.glyphs), 0)
                << a.name << " looks like " << AMIGA_FONTS[other].name;
    }
}

}  // namespace
