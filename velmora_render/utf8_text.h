// Text art saved in UTF-8, read back into the code page 437 bytes the text
// reader draws: each character that code page 437 has becomes its code.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    UTF8_REPLACEMENT = 0xA8,  // an inverted question mark: a character without a code
};

// Whether the text is UTF-8 art: it starts with a byte order mark, or it is
// valid UTF-8 holding at least one of code page 437's box-drawing or block
// characters (U+2500-U+259F).
bool utf8_art_detected(const uint8_t *data, size_t size, const uint16_t *cp437_unicode);

// Converts UTF-8 text (a leading byte order mark dropped) to code page 437
// into out, which has room for size bytes (a code is never longer than its
// character); returns the bytes written. A character without a code, and
// each byte that is not UTF-8, becomes UTF8_REPLACEMENT and is counted in
// *replaced. cp437_unicode gives each code's character: the drawn glyphs
// of the control codes are taken too, except those the reader acts on.
size_t utf8_to_cp437(const uint8_t *data, size_t size, const uint16_t *cp437_unicode, uint8_t *out,
                     uint32_t *replaced);
