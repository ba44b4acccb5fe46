// Escaping names for messages: printable ASCII and well-formed UTF-8 of
// printable characters pass; every other byte becomes \xNN.
#include "pc/host/message_text.h"

enum {
    FIRST_PRINTABLE = 0x20,
    DEL = 0x7F,
    CONTINUATION_MASK = 0xC0,
    CONTINUATION = 0x80,
};

// The length of the printable character at p, or 0 when its first byte
// must be escaped. A multi-byte sequence follows the Unicode standard's
// table of well-formed UTF-8 (no overlong forms, surrogates or code points
// above 10FFFFh); C2 80-9F, the C1 controls, is refused.
static size_t printable_length(const unsigned char *p) {
    unsigned char lead = p[0], low = 0x80, high = 0xBF;
    size_t length;
    if (lead >= FIRST_PRINTABLE && lead < DEL) return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, low = lead == 0xC2 ? 0xA0 : 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else
        return 0;
    if (p[1] < low || p[1] > high) return 0;
    for (size_t i = 2; i < length; i++)
        if ((p[i] & CONTINUATION_MASK) != CONTINUATION) return 0;
    return length;
}

size_t message_text(char *out, size_t size, const char *text, size_t columns) {
    const unsigned char *p = (const unsigned char *)text;
    const size_t escaped = MESSAGE_ESCAPE_WIDTH;
    size_t used = 0, taken = 0;
    if (size == 0) return 0;
    while (*p != '\0') {
        size_t length = printable_length(p);
        size_t bytes = length ? length : escaped;
        size_t width = length ? 1 : escaped;
        if (taken + width > columns || used + bytes >= size) break;
        if (length != 0)
            for (size_t i = 0; i < length; i++)
                out[used + i] = (char)p[i];
        else
            snprintf(out + used, escaped + 1, "\\x%02x", *p);
        used += bytes, taken += width;
        p += length ? length : 1;
    }
    out[used] = '\0';
    return taken;
}

void put_message_text(const char *text, FILE *stream) {
    for (const unsigned char *p = (const unsigned char *)text; *p != '\0';) {
        size_t length = printable_length(p);
        if (length == 0) {
            fprintf(stream, "\\x%02x", *p++);
        } else {
            fwrite(p, 1, length, stream);
            p += length;
        }
    }
}
