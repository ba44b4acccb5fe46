// Console font reader: glyphs of a PSF1 or PSF2 font are placed at the code
// page 437 codes whose Unicode characters the font's table lists for them.
#include "pc/host/image/cp437_font.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

enum {
    PSF1_MAGIC = 0x0436,
    PSF1_MODE_512 = 0x01,
    PSF1_HEADER = 4,
    PSF1_SEPARATOR = 0xFFFF,
    PSF1_SEQUENCE = 0xFFFE,
    PSF2_HEADER = 32,
    PSF2_HAS_TABLE = 0x01,
    PSF2_SEPARATOR = 0xFF,
    PSF2_SEQUENCE = 0xFE,
    FONT_FILE_FIRST_READ = 1 << 15,
    FONT_FILE_MAX = 1 << 22,
};

static const uint32_t PSF2_MAGIC = 0x864AB572;

const uint16_t CP437_UNICODE[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Look-alikes for characters some fonts lack: the pointers of 10h and 11h.
static const struct {
    uint8_t code;
    uint16_t unicode;
} ALTERNATES[] = {
    {0x10, 0x25B6},
    {0x11, 0x25C0},
};

// The VGA console fonts: the first lacks the block elements and most symbols
// of 01h-1Fh, the second has those but lacks a few accented letters.
static const char *const FONT_FILES[] = {
    "/usr/share/consolefonts/Uni2-VGA16.psf.gz",
    "/usr/share/consolefonts/FullGreek-VGA16.psf.gz",
};

// Blank codes (null, space, no-break space) and a box for a missing glyph.
void cp437_font_clear(cp437_font *font) {
    memset(font, 0, sizeof *font);
    for (int code = 0; code < 256; code++) {
        if (code == 0x00 || code == 0x20 || code == 0xFF) continue;
        uint8_t *glyph = font->glyphs[code];
        glyph[2] = glyph[13] = 0x7E;
        for (int row = 3; row < 13; row++)
            glyph[row] = 0x42;
    }
}

static void place(cp437_font *font, int code, const uint8_t *glyph, uint8_t source) {
    if (font->source[code] >= source) return;
    memcpy(font->glyphs[code], glyph, CP437_GLYPH_HEIGHT);
    font->source[code] = source;
}

// Codes 01h-FFh ordered by the character they show, so that a font's
// hundreds of table entries each find their codes by binary search.
struct code_of_character {
    uint16_t unicode;
    uint8_t code;
};

static int by_unicode(const void *a, const void *b) {
    const code_of_character *x = (const code_of_character *)a, *y = (const code_of_character *)b;
    return x->unicode != y->unicode ? x->unicode - y->unicode : x->code - y->code;
}

static const code_of_character *codes_by_character() {
    static code_of_character codes[255];
    if (codes[0].code == 0) {
        for (int code = 1; code < 256; code++)
            codes[code - 1] = {CP437_UNICODE[code], (uint8_t)code};
        qsort(codes, 255, sizeof codes[0], by_unicode);
    }
    return codes;
}

// Places a glyph at every code that shows this character, or a look-alike.
static void assign(cp437_font *font, const uint8_t *glyph, uint32_t unicode) {
    const code_of_character *codes = codes_by_character();
    int low = 0, high = 255;  // the first entry not below unicode is in [low, high]
    while (low < high) {
        int middle = (low + high) / 2;
        if (codes[middle].unicode < unicode)
            low = middle + 1;
        else
            high = middle;
    }
    for (; low < 255 && codes[low].unicode == unicode; low++)
        place(font, codes[low].code, glyph, GLYPH_EXACT);
    for (const auto &alternate : ALTERNATES)
        if (alternate.unicode == unicode) place(font, alternate.code, glyph, GLYPH_ALTERNATE);
}

static uint32_t read_le32(const uint8_t *p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// PSF1: 256 or 512 glyphs of 8 x charsize, then per glyph 16-bit characters
// ending in FFFFh; FFFEh starts sequences, which are skipped.
static bool parse_psf1(cp437_font *font, const uint8_t *data, size_t size) {
    int glyphs = data[2] & PSF1_MODE_512 ? 512 : 256, height = data[3];
    size_t p = PSF1_HEADER + (size_t)glyphs * height;
    if (height != CP437_GLYPH_HEIGHT || p > size) return false;
    for (int g = 0; g < glyphs && p + 1 < size; g++) {
        bool sequence = false;
        for (uint16_t u;
             p + 1 < size && (u = (uint16_t)(data[p] | data[p + 1] << 8)) != PSF1_SEPARATOR;
             p += 2) {
            sequence = sequence || u == PSF1_SEQUENCE;
            if (!sequence) assign(font, data + PSF1_HEADER + (size_t)g * height, u);
        }
        p += 2;
    }
    return true;
}

// One UTF-8 character at p (advancing it); 0 for a malformed one.
static uint32_t utf8_next(const uint8_t *data, size_t size, size_t *p) {
    uint8_t lead = data[(*p)++];
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    uint32_t u = extra ? lead & (0x3F >> extra) : lead;
    for (; extra > 0 && *p < size; extra--)
        u = u << 6 | (data[(*p)++] & 0x3F);
    return extra ? 0 : u;
}

// PSF2: a header, glyphs of charsize bytes, then per glyph UTF-8 characters
// ending in FFh; FEh starts sequences, which are skipped.
static bool parse_psf2(cp437_font *font, const uint8_t *data, size_t size) {
    if (size < PSF2_HEADER) return false;
    uint32_t header = read_le32(data + 8), flags = read_le32(data + 12);
    uint32_t glyphs = read_le32(data + 16), charsize = read_le32(data + 20);
    uint32_t height = read_le32(data + 24), width = read_le32(data + 28);
    size_t p = header + (size_t)glyphs * charsize;
    if (width > 8 || height != CP437_GLYPH_HEIGHT || charsize != height || p > size ||
        !(flags & PSF2_HAS_TABLE))
        return false;
    for (uint32_t g = 0; g < glyphs && p < size; g++) {
        bool sequence = false;
        while (p < size && data[p] != PSF2_SEPARATOR) {
            sequence = sequence || data[p] == PSF2_SEQUENCE;
            uint32_t u = data[p] == PSF2_SEQUENCE ? (p++, 0) : utf8_next(data, size, &p);
            if (!sequence && u != 0) assign(font, data + header + (size_t)g * charsize, u);
        }
        p++;
    }
    return true;
}

// Reads up to FONT_FILE_MAX bytes into a buffer that doubles as it fills
// (console fonts are a few KiB; a large buffer up front costs more to map
// than the font to read). The size read, or -1.
static int read_whole(gzFile file, uint8_t **data) {
    int size = 0;
    for (int capacity = FONT_FILE_FIRST_READ; capacity <= FONT_FILE_MAX; capacity *= 2) {
        uint8_t *grown = (uint8_t *)realloc(*data, (size_t)capacity);
        if (grown == nullptr) return -1;
        *data = grown;
        int got = gzread(file, grown + size, (unsigned)(capacity - size));
        if (got < 0) return -1;
        size += got;
        if (size < capacity) break;
    }
    return size;
}

bool cp437_font_add(cp437_font *font, const char *path) {
    gzFile file = gzopen(path, "rb");
    if (file == nullptr) return false;
    uint8_t *data = nullptr;
    int size = read_whole(file, &data);
    gzclose(file);
    bool ok = false;
    if (size >= PSF1_HEADER && (data[0] | data[1] << 8) == PSF1_MAGIC)
        ok = parse_psf1(font, data, (size_t)size);
    else if (size >= PSF2_HEADER && read_le32(data) == PSF2_MAGIC)
        ok = parse_psf2(font, data, (size_t)size);
    free(data);
    return ok;
}

const cp437_font *cp437_font_default() {
    static cp437_font font;
    static bool loaded;
    if (!loaded) {
        loaded = true;
        cp437_font_clear(&font);
        bool any = false;
        for (const char *path : FONT_FILES)
            any = cp437_font_add(&font, path) || any;
        if (!any) {
            fprintf(stderr, "%s: cannot read the console font %s: install the Debian package %s\n",
                    program_invocation_short_name, FONT_FILES[0], CP437_FONT_PACKAGE);
            exit(2);
        }
    }
    return &font;
}
