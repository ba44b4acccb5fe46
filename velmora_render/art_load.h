// Loading a piece of art of any format the renderer reads into a canvas:
// the file's SAUCE record first, then the format's loader over the bytes
// before it, then what SAUCE says about drawing.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "canvas.h"

struct art_frames;
#include "sauce.h"

enum art_format {
    FORMAT_ANSI,     // text with escape sequences; a tab after drawn characters is a glyph
    FORMAT_PLAIN,    // text (escape sequences too); tabs stop every 8 columns
    FORMAT_PCBOARD,  // plain text with PCBoard's at-sign codes
    FORMAT_BINARY,   // character-attribute pairs
    FORMAT_XBIN,
    FORMAT_ADF,     // ArtWorx
    FORMAT_IDF,     // iCE Draw
    FORMAT_TUNDRA,  // TundraDraw
    FORMAT_COUNT
};

enum load_result {
    LOAD_OK,
    LOAD_CANNOT_OPEN,
    LOAD_NOT_A_FILE,
    LOAD_READ_FAILED,
    LOAD_FILE_TOO_LARGE,
    LOAD_BAD_HEADER,
    LOAD_TRUNCATED,
    LOAD_BAD_FONT,
    LOAD_BAD_WIDTH,
    LOAD_NO_PICTURE,
    LOAD_TOO_LARGE,
    LOAD_NO_MEMORY,
    LOAD_RESULT_COUNT
};

enum {
    ART_FILE_MAX = 64 * 1024 * 1024,  // bytes read from one file at most
    DEFAULT_TEXT_COLUMNS = 80,
    DEFAULT_BINARY_COLUMNS = 160,
    SAUCE_MIN_TEXT_COLUMNS = 40,  // a text piece's SAUCE width is taken from 40 on
};

struct art_load_options {
    // A width handed in (1..CANVAS_MAX_COLUMNS) for the formats whose width
    // is not in their own header (ANSI, plain text, Binary, TundraDraw);
    // 0 takes SAUCE's or the format's default.
    uint16_t columns;
    // The format was given (-t): SAUCE's PCBoard file type does not change it.
    bool format_given;
    // The character of each code page 437 code, for reading text saved in
    // UTF-8 (null: text is read as code page 437 bytes). Text is UTF-8 when
    // utf8 is set, or when it starts with a byte order mark or is valid
    // UTF-8 holding box-drawing or block characters.
    const uint16_t *cp437_unicode = nullptr;
    bool utf8 = false;
    // Where the screens of an animated text piece go (art_frames.h), each
    // with SAUCE's hints as the canvas has them; null: nowhere.
    art_frames *frames = nullptr;
};

// The loader a name's extension asks for, in any letter case: ANS, BIN, XB,
// ADF, IDF, TND; ASC, TXT, NFO and DIZ are plain text, PCB PCBoard text;
// any other extension (or none) is ANSI, as art archives name ANSI pieces
// freely.
art_format art_format_of_path(const char *path);
// The format a type name gives (-t): ans, pcb, txt, bin, xb, adf, idf, tnd
// or the longer names ansi, pcboard, text, binary, xbin, artworx, icedraw,
// tundra, in any letter case; false for another name.
bool art_format_of_type(const char *type, art_format *format);
// "ANSI", "plain text", "PCBoard", "Binary", "XBin", "ArtWorx", "iCE Draw",
// "TundraDraw".
const char *art_format_name(art_format format);
// Whether a font and a cell width asked for apply: not to XBin, ArtWorx
// and iCE Draw, whose headers fix them (their own font or the default, 8
// pixels a column).
bool art_format_takes_font(art_format format);
// Whether ced's black on grey and the Amiga desktop's colours apply: to
// ANSI and plain text, the formats those modes were made for.
bool art_format_takes_colour_modes(art_format format);
// The usual options: no width handed in, the format from the name.
art_load_options default_load_options(art_format format);
// A short reason for a result ("file is truncated"), for a message such as
// "velmora-render: FILE: reason".
const char *load_result_message(load_result result);

// Loads data[0, size) as format into c (started here; free it with
// canvas_free whatever the result) and reads its SAUCE record into sauce.
// On LOAD_TRUNCATED the canvas keeps what was read before the end.
load_result load_art_bytes(const uint8_t *data, size_t size, art_format format,
                           const art_load_options *options, canvas *c, sauce_record *sauce);
// The same for a file (a Linux path), read whole; at most ART_FILE_MAX bytes.
load_result load_art_path(const char *path, art_format format, const art_load_options *options,
                          canvas *c, sauce_record *sauce);
