// The format loaders behind load_art_bytes, each over the bytes before the
// SAUCE record. Each starts the canvas itself with the width it settles on;
// columns is the width handed in or given by SAUCE (0: none).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "art_frames.h"
#include "art_load.h"
#include "canvas.h"

// ANSI, plain text or PCBoard text, each by its own reading rules; each
// screen an animation ends goes to frames, when not null.
load_result load_text_art(const uint8_t *data, size_t size, art_format format, uint16_t columns,
                          canvas *c, art_frames *frames);
// Character-attribute pairs from the top left of a started canvas, line
// after line at its width; a last line that is not whole is dropped.
load_result put_pairs(const uint8_t *data, size_t size, canvas *c);
load_result load_binary(const uint8_t *data, size_t size, uint16_t columns, canvas *c);
load_result load_xbin(const uint8_t *data, size_t size, canvas *c);
load_result load_adf(const uint8_t *data, size_t size, canvas *c);
load_result load_idf(const uint8_t *data, size_t size, canvas *c);
load_result load_tundra(const uint8_t *data, size_t size, uint16_t columns, canvas *c);

// Reading a byte string front to back: take returns the next n bytes, or
// null (and leaves the rest) when fewer remain.
struct byte_reader {
    const uint8_t *next, *end;
};
static inline const uint8_t *take(byte_reader *r, size_t n) {
    if ((size_t)(r->end - r->next) < n) return nullptr;
    const uint8_t *bytes = r->next;
    r->next += n;
    return bytes;
}
static inline size_t remaining(const byte_reader *r) { return (size_t)(r->end - r->next); }
static inline uint16_t little_word(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }
// The load's end when the canvas could not grow: its cap, or memory.
static inline load_result canvas_failure(const canvas *c) {
    return c->out_of_memory ? LOAD_NO_MEMORY : LOAD_TOO_LARGE;
}
