// The SAUCE record (version 00), named once for every reader of it: the
// 128 bytes at the end of an art file, after the art, the end-of-file
// character 1Ah and an optional comment block ("COMNT" and 64-character
// lines). Fields: "SAUCE", "00", title 35, author 20, group 20, date 8
// (CCYYMMDD), file size (32 bits), data type, file type, TInfo1-4 (16 bits
// each), comment lines, flags, TInfoS 22 (a zero-terminated font name).
// Numbers are little-endian. Header only: no board, no library underneath.
#pragma once

#include <stdint.h>

enum {
    SAUCE_RECORD_SIZE = 128,
    SAUCE_ID_SIZE = 5,  // "SAUCE"
    SAUCE_VERSION_OFFSET = 5,
    SAUCE_VERSION_SIZE = 2,
    SAUCE_TITLE_OFFSET = 7,
    SAUCE_TITLE_WIDTH = 35,
    SAUCE_AUTHOR_OFFSET = 42,
    SAUCE_GROUP_OFFSET = 62,
    SAUCE_NAME_WIDTH = 20,  // author and group
    SAUCE_DATE_OFFSET = 82,
    SAUCE_DATE_WIDTH = 8,
    SAUCE_FILE_SIZE_OFFSET = 90,
    SAUCE_DATA_TYPE_OFFSET = 94,
    SAUCE_FILE_TYPE_OFFSET = 95,
    SAUCE_TINFO_OFFSET = 96,
    SAUCE_COMMENTS_OFFSET = 104,
    SAUCE_FLAGS_OFFSET = 105,
    SAUCE_FONT_NAME_OFFSET = 106,
    SAUCE_FONT_NAME_WIDTH = 22,
    SAUCE_COMMENT_ID_SIZE = 5,  // "COMNT"
    SAUCE_COMMENT_WIDTH = 64,
};
static_assert(SAUCE_FONT_NAME_OFFSET + SAUCE_FONT_NAME_WIDTH == SAUCE_RECORD_SIZE,
              "the fields fill the record");

static const char SAUCE_ID[] = "SAUCE";
static const char SAUCE_COMMENT_ID[] = "COMNT";

// Data types, and the file types of the character data type.
enum sauce_data_type : uint8_t {
    SAUCE_NONE = 0,
    SAUCE_CHARACTER = 1,
    SAUCE_BITMAP = 2,
    SAUCE_VECTOR = 3,
    SAUCE_AUDIO = 4,
    SAUCE_BINARY_TEXT = 5,
    SAUCE_XBIN = 6,
    SAUCE_ARCHIVE = 7,
    SAUCE_EXECUTABLE = 8,
};
enum sauce_character_type : uint8_t {
    SAUCE_ASCII = 0,
    SAUCE_ANSI = 1,
    SAUCE_ANSIMATION = 2,
    SAUCE_RIP = 3,
    SAUCE_PCBOARD = 4,
    SAUCE_AVATAR = 5,
    SAUCE_HTML = 6,
    SAUCE_SOURCE = 7,
    SAUCE_TUNDRA = 8,
};

// The flags byte of character and binary-text files: bit 0 non-blink (iCE
// colours), bits 1-2 letter spacing, bits 3-4 aspect ratio.
enum {
    SAUCE_FLAG_ICE = 0x01,
    SAUCE_SPACING_SHIFT = 1,
    SAUCE_ASPECT_SHIFT = 3,
    SAUCE_TWO_BITS = 0x03,
};
