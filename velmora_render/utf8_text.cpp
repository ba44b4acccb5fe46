// UTF-8 decoding by the standard's rules (no overlong forms, no surrogates,
// nothing past U+10FFFF) and a table from character back to code, built
// once from the code page's 256 characters.
#include "utf8_text.h"

#include <string.h>

enum : uint32_t {
    BYTE_ORDER_MARK = 0xFEFF,
    BOX_FIRST = 0x2500,  // box drawing, then block elements
    BOX_LAST = 0x259F,
    BMP_SIZE = 0x10000,
    NOT_UTF8 = 0xFFFFFFFF,
};

// Codes the text reader acts on rather than draws: their glyphs' characters
// (a left arrow for ESC) are left without a code, so that no character can
// become a line end, a tab, the end of the art or an escape sequence.
static bool reader_acts_on(int code) {
    return code == 0x00 || code == '\t' || code == '\n' || code == '\r' || code == 0x1A ||
           code == 0x1B;
}

// The code of each character below U+10000, plus one; 0 for none.
static const uint16_t *code_of_character(const uint16_t *cp437_unicode) {
    static uint16_t codes[BMP_SIZE];
    static const uint16_t *built_for;
    if (built_for == cp437_unicode) return codes;
    memset(codes, 0, sizeof codes);
    for (int code = 0xFF; code > 0; code--)  // the lower code wins a character given twice
        if (!reader_acts_on(code) && (code >= 0x80 || code < 0x20 || code == 0x7F))
            codes[cp437_unicode[code]] = (uint16_t)(code + 1);
    for (int code = 0; code < 0x80; code++)  // ASCII stays itself
        codes[code] = (uint16_t)(code + 1);
    built_for = cp437_unicode;
    return codes;
}

// The character at *p (p < end), moving *p past it; NOT_UTF8 for a byte that
// starts no valid sequence (*p moves past that byte alone).
static uint32_t next_character(const uint8_t **p, const uint8_t *end) {
    const uint8_t *s = *p;
    uint32_t lead = *s;
    int length = lead < 0x80                    ? 1
                 : lead >= 0xC2 && lead <= 0xDF ? 2
                 : lead >= 0xE0 && lead <= 0xEF ? 3
                 : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                : 0;
    *p = s + 1;
    if (length == 0) return NOT_UTF8;
    if (length == 1) return lead;
    if (end - s < length) return NOT_UTF8;
    uint32_t character = lead & (0x7F >> length);
    for (int i = 1; i < length; i++) {
        if ((s[i] & 0xC0) != 0x80) return NOT_UTF8;
        character = character << 6 | (s[i] & 0x3F);
    }
    static const uint32_t LEAST[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < LEAST[length] || (character >= 0xD800 && character <= 0xDFFF) ||
        character > 0x10FFFF)
        return NOT_UTF8;
    *p = s + length;
    return character;
}

static bool starts_with_mark(const uint8_t *data, size_t size) {
    return size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
}

bool utf8_art_detected(const uint8_t *data, size_t size, const uint16_t *cp437_unicode) {
    if (starts_with_mark(data, size)) return true;
    const uint16_t *codes = code_of_character(cp437_unicode);
    const uint8_t *p = data, *end = data + size;
    bool box = false;
    while (p < end) {
        if (*p < 0x80) {
            p++;
            continue;
        }
        uint32_t character = next_character(&p, end);
        if (character == NOT_UTF8) return false;
        box = box || (character >= BOX_FIRST && character <= BOX_LAST && codes[character] != 0);
    }
    return box;
}

size_t utf8_to_cp437(const uint8_t *data, size_t size, const uint16_t *cp437_unicode, uint8_t *out,
                     uint32_t *replaced) {
    const uint16_t *codes = code_of_character(cp437_unicode);
    const uint8_t *p = data, *end = data + size;
    if (starts_with_mark(data, size)) p += 3;
    size_t written = 0;
    *replaced = 0;
    while (p < end) {
        uint32_t character = next_character(&p, end);
        uint16_t code = character < BMP_SIZE ? codes[character] : 0;
        if (character == BYTE_ORDER_MARK) continue;  // a zero-width no-break space: nothing drawn
        if (code == 0) ++*replaced;
        out[written++] = code != 0 ? (uint8_t)(code - 1) : (uint8_t)UTF8_REPLACEMENT;
    }
    return written;
}
