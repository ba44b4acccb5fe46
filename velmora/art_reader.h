// The reading loop both loaders share: the file read in blocks with the
// progress sign, and the cursor that places ordinary characters.
#pragma once

#include <stdint.h>

enum {
    ART_CR = 13,
    ART_LF = 10,
    ART_END_OF_FILE = 26,  // 0x1A: loading stops here
    ART_START_ATTRIBUTE = 7,
    ART_CODE_MAX = 255,  // longest escape sequence or colour code kept
};

// Where the next character goes (1-based, signed 16-bit, wrapping as such),
// and the attribute it gets.
struct art_cursor {
    int16_t line, column;
    uint8_t attribute;
};

// A collected escape sequence or colour code: at most 255 characters, the
// ones after that dropped.
struct art_code {
    bool active;
    uint8_t length;
    char text[ART_CODE_MAX + 1];
};

// Where the loaders put cells: the column after which the cursor wraps, the
// last line whose cells are kept (lines 1..last_line), the store, and the
// line count the loaders raise. VELMORA's loaders use the virtual screen's
// (80 columns, 1000 lines); the renderer fills one of its own before it
// hands bytes to a loader's step.
struct art_sink {
    int16_t columns, last_line;
    void (*store)(uint8_t character, int16_t line, int16_t column, uint8_t attribute);
    int16_t line_count;
};
extern art_sink art_target;

// One byte of a file to a loader; false ends loading (0x1A).
typedef bool (*art_byte_step)(uint8_t b);

// Signed 16-bit arithmetic as the loaders' variables do it.
static inline int16_t wrap16(int32_t value) { return (int16_t)(uint16_t)value; }

// The virtual screen as the target, its line count 0 (the screen itself is
// cleared by the caller).
void use_screen_sink();
void start_cursor(art_cursor *cursor);
// CR: column 1 of the next line.
void next_line(art_cursor *cursor);
// Stores the character at the cursor when the line lies in 1..last_line,
// then moves one column on, wrapping after the target's last column.
void place_character(art_cursor *cursor, uint8_t character);
// The line count follows a cursor that stands beyond column 1.
void count_line(const art_cursor *cursor);
void append_code(art_code *code, uint8_t b);

// Reads the file block by block, advancing the progress sign at every 500th
// byte of a block, and hands each byte to take_byte until it returns false or
// a block comes back short.
void read_art_file(const char *name, uint16_t block_size, art_byte_step take_byte);
// read_art_file into the virtual screen (cleared by the caller), with its
// line count set from the load.
void read_into_screen(const char *name, uint16_t block_size, art_byte_step take_byte);
