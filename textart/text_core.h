// The text-art core every reader of ANSI and text art stands on: a cursor
// over a grid of cells, and the reading of a byte stream into characters,
// line ends and codes (escape sequences, at-sign colour codes). What differs
// between readers is a mode, a row of the rules table:
// - the viewer's modes read as VELMORA does: CR ends a line, LF is nothing,
//   tabs are characters, a code is collected until a byte of the terminator
//   set (ANSI) or until it holds four bytes (at-sign codes), lines wrap as
//   signed 16-bit numbers;
// - the art modes read as art is written today: CR returns to the line's
//   start, LF ends a line, a control sequence ends at its final byte
//   (ECMA-48) and its parameters are read as it comes, tabs by the mode.
// The core stores cells and hands back each finished code; carrying it out
// is the reader's. Compiles for DOS and the host: no board, no library.
#pragma once

#include <stdint.h>

enum {
    TEXT_TAB = 9,
    TEXT_LF = 10,
    TEXT_CR = 13,
    TEXT_END_OF_FILE = 0x1A,  // DOS's end of a text file: reading stops
    TEXT_ESC = 0x1B,
    TEXT_AT_SIGN = '@',
    TEXT_START_ATTRIBUTE = 0x07,  // light grey on black
    TEXT_CODE_MAX = 255,          // bytes of a collected code kept
    TEXT_PARAMETERS_MAX = 16,     // fields of a control sequence kept
    TEXT_COLUMN_MAX = 0x7FFF,     // the cursor's column at most (a signed 16-bit number)
};

enum text_mode : uint8_t {
    TEXT_VIEWER_ANSI,   // escape sequences up to the terminator set
    TEXT_VIEWER_PLAIN,  // at sign and three bytes: a colour code
    TEXT_ART_ANSI,      // a tab after drawn characters is the glyph 09h
    TEXT_ART_PLAIN,     // a tab steps to the next multiple of 8
    TEXT_ART_PCBOARD,   // as plain text; the reader takes PCBoard's codes
    TEXT_MODES
};

// What a byte came to.
enum text_step : uint8_t {
    TEXT_NEXT,     // read on
    TEXT_CODE,     // a code is complete: the reader carries it out
    TEXT_STOPPED,  // 1Ah: nothing after it is read
};

// A code the viewer's modes collect, as its bytes came (ESC included).
struct text_code {
    bool active;
    uint8_t length;
    char text[TEXT_CODE_MAX + 1];  // zero after the last byte
};

// A control sequence of the art modes: its parameter fields (an empty field
// is 0), whether it is plain (neither private nor with intermediate bytes),
// and its final byte.
struct text_sequence {
    uint8_t phase;  // where the reading stands: nothing, ESC, parameters, intermediates
    uint8_t count;
    bool plain;
    bool in_field;
    uint8_t final;
    uint32_t value;
    uint16_t fields[TEXT_PARAMETERS_MAX];
};

struct text_core;
// Stores a character with the cursor's attribute at the cursor's cell;
// false when the cells cannot take it (the cursor then stays).
typedef bool (*text_store)(text_core *t, uint8_t character);

// The core's state for one load: the cursor (1-based), the saved position,
// the cells' shape and line count, and the code being read.
struct text_core {
    text_mode mode;
    int32_t line;  // wraps as a signed 16-bit number in the viewer's modes
    int16_t column;
    uint8_t attribute;
    bool line_blank;  // only blanks placed since the cursor came to column 1
    int32_t saved_line;
    int16_t saved_column;
    int16_t columns;     // the column after which the cursor wraps
    int32_t last_line;   // cells are stored for lines 1..last_line
    int32_t line_count;  // the last line the cursor stood on past column 1
    text_store store;
    void *owner;  // the reader's own state, for its store
    text_code code;
    text_sequence sequence;
};

// A load's start: cursor and saved position at line 1, column 1, attribute
// 7, nothing collected, line count 0.
void text_start(text_core *t, text_mode mode, int16_t columns, int32_t last_line, text_store store,
                void *owner);
// One byte of the file, in a viewer mode and in an art mode: two entries,
// so that a program reading only one family links only its code.
text_step text_take_viewer(text_core *t, uint8_t b);
text_step text_take_art(text_core *t, uint8_t b);
// An ESC still waiting for its next byte is placed as a glyph: at the end
// of the bytes, and before a code the reader reads itself.
void text_end_escape(text_core *t);
// Whether a control sequence is being read (ESC "[" has come, the final
// byte not yet).
bool text_in_sequence(const text_core *t);

// The cursor: column 1 of the next line; a character stored at it (when its
// line lies in 1..last_line) and the cursor one column on, wrapping after
// the last column (a cursor already past it drops the character); the line
// count raised to a line the cursor stands on past column 1.
void text_next_line(text_core *t);
void text_place(text_core *t, uint8_t character);
void text_count_line(text_core *t);
void text_save_position(text_core *t);
void text_restore_position(text_core *t);
