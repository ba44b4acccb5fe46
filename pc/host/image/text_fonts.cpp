// Text fonts by name: a code page's characters looked up in the glyph store
// of the cell size asked for.
#include "pc/host/image/text_fonts.h"

#include <stddef.h>
#include <string.h>
#include <strings.h>

#include "pc/host/image/amiga_fonts.h"
#include "pc/host/image/code_pages.h"

// The glyph stores, compiled in from pc/host/image/glyphs_8x16.bin,
// glyphs_8x8.bin, glyphs_8x14.bin and glyphs_8x19.bin (made by the build):
// records of a code point (two bytes, low byte first) and the glyph's rows,
// in ascending order of code point.
extern const uint8_t GLYPH_STORE_8X16[];
extern const size_t GLYPH_STORE_8X16_SIZE;
extern const uint8_t GLYPH_STORE_8X8[];
extern const size_t GLYPH_STORE_8X8_SIZE;
extern const uint8_t GLYPH_STORE_8X14[];
extern const size_t GLYPH_STORE_8X14_SIZE;
extern const uint8_t GLYPH_STORE_8X19[];
extern const size_t GLYPH_STORE_8X19_SIZE;
// The Amiga fonts, from pc/host/image/glyphs_amiga.bin: in the order of
// AMIGA_FONTS, each 256 glyphs of 16 rows.
extern const uint8_t GLYPH_STORE_AMIGA[];
extern const size_t GLYPH_STORE_AMIGA_SIZE;

namespace {

enum { CODE_POINT_BYTES = 2, DEFAULT_CODE_PAGE = 437 };

struct glyph_store {
    int height;
    const uint8_t *records;
    const size_t *size;
};

const glyph_store STORES[] = {
    {16, GLYPH_STORE_8X16, &GLYPH_STORE_8X16_SIZE},
    {8, GLYPH_STORE_8X8, &GLYPH_STORE_8X8_SIZE},
    {14, GLYPH_STORE_8X14, &GLYPH_STORE_8X14_SIZE},
    {19, GLYPH_STORE_8X19, &GLYPH_STORE_8X19_SIZE},
};

const glyph_store *store_of_height(int height) {
    for (const auto &store : STORES)
        if (store.height == height) return &store;
    return nullptr;
}

// The rows of CHARACTER's glyph, or null when the store has none: a binary
// search over the records.
const uint8_t *find_glyph(const glyph_store *store, uint16_t character) {
    size_t record = CODE_POINT_BYTES + (size_t)store->height;
    size_t low = 0, high = *store->size / record;
    while (low < high) {
        size_t middle = (low + high) / 2;
        const uint8_t *entry = store->records + middle * record;
        uint16_t found = (uint16_t)(entry[0] | entry[1] << 8);
        if (found == character) return entry + CODE_POINT_BYTES;
        if (found < character)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

// The code page number of exactly three digits at TEXT, or 0.
int parse_code_page(const char *text) {
    enum { DIGITS = 3 };
    int number = 0;
    for (int k = 0; k < DIGITS; k++) {
        if (text[k] < '0' || text[k] > '9') return 0;
        number = number * 10 + (text[k] - '0');
    }
    return text[DIGITS] == '\0' ? number : 0;
}

// A SAUCE font name: PREFIX alone (code page 437) or followed by a space and
// a code page number. The code page, or 0 when NAME is not of that form.
int sauce_code_page(const char *name, const char *prefix) {
    size_t length = strlen(prefix);
    if (strncasecmp(name, prefix, length) != 0) return 0;
    if (name[length] == '\0') return DEFAULT_CODE_PAGE;
    return name[length] == ' ' ? parse_code_page(name + length + 1) : 0;
}

// The SAUCE font names and their cell heights.
const struct {
    const char *prefix;
    int height;
} SAUCE_FONTS[] = {
    {"IBM VGA", 16}, {"IBM VGA50", 8}, {"IBM VGA25G", 19}, {"IBM EGA", 14}, {"IBM EGA43", 8},
};

const text_font_name NAMES[] = {
    {"80x25", "code page 437 in 8x16 cells (the default)"},
    {"80x50", "code page 437 in 8x8 cells"},
    {"cp437", "code page 437, United States (as 80x25)"},
    {"cp737", "code page 737, Greek"},
    {"cp775", "code page 775, Baltic"},
    {"cp850", "code page 850, Western European"},
    {"cp852", "code page 852, Central European"},
    {"cp855", "code page 855, Cyrillic"},
    {"cp857", "code page 857, Turkish"},
    {"cp860", "code page 860, Portuguese"},
    {"cp861", "code page 861, Icelandic"},
    {"cp862", "code page 862, Hebrew"},
    {"cp863", "code page 863, Canadian French"},
    {"cp865", "code page 865, Nordic"},
    {"cp866", "code page 866, Russian"},
    {"cp869", "code page 869, Greek"},
    {"IBM VGA", "SAUCE's name: 8x16 cells; with a code page: \"IBM VGA 866\""},
    {"IBM VGA50", "SAUCE's name: 8x8 cells (also with a code page)"},
    {"IBM VGA25G", "SAUCE's name: 8x19 cells (also with a code page)"},
    {"IBM EGA", "SAUCE's name: 8x14 cells (also with a code page)"},
    {"IBM EGA43", "SAUCE's name: 8x8 cells (also with a code page)"},
};

// The Amiga font of that name (any case), or false.
bool amiga_font_find(const char *name, text_font *font) {
    enum { FONT_BYTES = AMIGA_FONT_GLYPHS * AMIGA_FONT_HEIGHT };
    for (int k = 0; k < AMIGA_FONT_COUNT; k++) {
        if (strcasecmp(name, AMIGA_FONTS[k].name) != 0) continue;
        if (GLYPH_STORE_AMIGA_SIZE < (size_t)(k + 1) * FONT_BYTES) return false;
        text_font made = {AMIGA_FONT_HEIGHT, AMIGA_CODE_PAGE, {}};
        for (int code = 0; code < AMIGA_FONT_GLYPHS; code++)
            memcpy(made.glyphs[code], GLYPH_STORE_AMIGA + k * FONT_BYTES + code * AMIGA_FONT_HEIGHT,
                   AMIGA_FONT_HEIGHT);
        *font = made;
        return true;
    }
    return false;
}

}  // namespace

bool text_font_make(int code_page, int height, text_font *font) {
    const glyph_store *store = store_of_height(height);
    const dos_code_page *page = nullptr;
    if (store == nullptr) return false;
    if (code_page != DEFAULT_CODE_PAGE && (page = dos_code_page_find(code_page)) == nullptr)
        return false;
    text_font made = {height, code_page, {}};
    for (int code = 0; code < TEXT_FONT_GLYPHS; code++) {
        uint16_t character = code_page_character(page, (uint8_t)code);
        if (character == 0) continue;  // blank, or unassigned in this code page
        const uint8_t *glyph = find_glyph(store, character);
        if (glyph == nullptr) return false;
        memcpy(made.glyphs[code], glyph, (size_t)height);
    }
    *font = made;
    return true;
}

bool text_font_find(const char *given, text_font *font) {
    enum { LONGEST_NAME = 64 };
    char name[LONGEST_NAME];
    size_t length = strlen(given);
    while (length > 0 && given[length - 1] == ' ')
        length--;
    if (length >= sizeof name) return false;
    memcpy(name, given, length);
    name[length] = '\0';
    if (strcasecmp(name, "80x25") == 0) return text_font_make(DEFAULT_CODE_PAGE, 16, font);
    if (strcasecmp(name, "80x50") == 0) return text_font_make(DEFAULT_CODE_PAGE, 8, font);
    if (strncasecmp(name, "cp", 2) == 0) {
        int code_page = parse_code_page(name + 2);
        return code_page != 0 && text_font_make(code_page, 16, font);
    }
    for (const auto &sauce : SAUCE_FONTS) {
        int code_page = sauce_code_page(name, sauce.prefix);
        if (code_page != 0) return text_font_make(code_page, sauce.height, font);
    }
    return amiga_font_find(name, font);
}

const text_font_name *text_font_names(int *count) {
    enum { PC_NAMES = sizeof NAMES / sizeof NAMES[0] };
    static text_font_name names[PC_NAMES + AMIGA_FONT_COUNT];
    memcpy(names, NAMES, sizeof NAMES);
    for (int k = 0; k < AMIGA_FONT_COUNT; k++)
        names[PC_NAMES + k] = {AMIGA_FONTS[k].name, AMIGA_FONTS[k].description};
    *count = PC_NAMES + AMIGA_FONT_COUNT;
    return names;
}
