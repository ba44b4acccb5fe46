// The SAUCE record at the end of an art file (its layout in
// textart/sauce_layout.h), read in full with its comment block, and where
// the art itself ends.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "textart/sauce_layout.h"

enum {
    SAUCE_COMMENTS_MAX = 255,
};

enum sauce_spacing : uint8_t { SPACING_NONE, SPACING_8, SPACING_9, SPACING_INVALID };
enum sauce_aspect : uint8_t {
    SAUCE_ASPECT_NONE,
    SAUCE_ASPECT_LEGACY,
    SAUCE_ASPECT_SQUARE,
    SAUCE_ASPECT_INVALID
};

// Texts are as stored up to a zero byte, with trailing blanks removed
// (code page 437, zero-terminated here).
struct sauce_record {
    bool present;
    char version[3];
    char title[SAUCE_TITLE_WIDTH + 1];
    char author[SAUCE_NAME_WIDTH + 1];
    char group[SAUCE_NAME_WIDTH + 1];
    char date[SAUCE_DATE_WIDTH + 1];
    uint32_t file_size;  // as the record says; often wrong in real files
    uint8_t data_type, file_type;
    uint16_t tinfo[4];
    uint8_t comment_lines;  // as the record says
    uint8_t flags;
    char font_name[SAUCE_FONT_NAME_WIDTH + 1];
    uint8_t comment_count;  // lines found in a "COMNT" block (0 without one)
    char comments[SAUCE_COMMENTS_MAX][SAUCE_COMMENT_WIDTH + 1];
    size_t art_size;  // bytes before the EOF character, comments and record
};

// Reads the record from the last 128 bytes of data. Without a record
// (no "SAUCE" there) present is false and art_size is size. A comment block
// is taken when "COMNT" stands where the record's line count puts it;
// otherwise the comments are left out and the art ends at the record. One
// 1Ah right before the block or record belongs to SAUCE, not to the art.
void sauce_read(const uint8_t *data, size_t size, sauce_record *s);
// The flags' fields: true for non-blink, the letter spacing and aspect ratio.
bool sauce_ice(const sauce_record *s);
sauce_spacing sauce_letter_spacing(const sauce_record *s);
sauce_aspect sauce_aspect_ratio(const sauce_record *s);
// True when the record's flags and font name describe the drawing: character
// files of the kinds that carry them (ASCII, ANSI, ANSIMation, PCBoard,
// Avatar, TundraDraw) and binary text.
bool sauce_describes_drawing(const sauce_record *s);
// The width in columns the record gives a character file (TInfo1) or a
// binary text (twice the file type, or TInfo1 when the file type is 0, as
// some writers put it there); 0 when it gives none.
uint16_t sauce_columns(const sauce_record *s);
