// velmora-render's command line: the options as one record, read from a
// table of rows, and the usage and help texts.
#pragma once

#include <stdint.h>

#include "animation.h"
#include "art_load.h"
#include "pc/host/image/text_fonts.h"
#include "picture.h"

// Exit statuses (the manual page lists them). In a run of several pieces
// the status is the largest of the failures'.
enum {
    EXIT_WRITTEN = 0,
    EXIT_INPUT_FAILED = 1,    // the art could not be read or is malformed
    EXIT_USAGE = 2,           // bad arguments
    EXIT_OUTPUT_REFUSED = 3,  // an output would replace the input, the other output or a non-file
    EXIT_WRITE_FAILED = 4,    // an output could not be written
    EXIT_NO_MEMORY = 5,
};

enum {
    MAX_INPUTS = 4096,
    MAX_THUMBNAIL_WIDTH = 4096,
    CED_COLUMNS = 78,  // -m ced's page: every piece cut or filled out to it
};

extern const char PROGRAM[];

struct render_options {
    const char *inputs[MAX_INPUTS];
    int input_count;
    const char *png;      // the picture's name for a single file; null for FILE.png
    const char *folder;   // -o DIR: every picture goes there
    const char *cells;    // --cells OUT.bin
    bool print_lines;     // --lines
    bool print_sauce;     // -s
    uint16_t columns;     // -c N; 0 for the file's width
    int thumbnail_width;  // --thumbnail W; 0 for none
    text_font font;       // -f NAME, when has_font
    bool has_font;
    art_format format;  // -t TYPE, when has_format
    bool has_format;
    bool quiet;          // -q: no progress line, no notes; failures still reported
    bool no_sauce_text;  // --no-sauce-text: no SAUCE texts in the PNG
    bool utf8;           // --utf8: text is read as UTF-8
    bool animate;        // --animate: an animated PNG of the blink or the screens
    uint32_t baud;       // --baud N: the line speed an animation's screens arrive at
    draw_options draw;
};

enum parse_result { PARSE_RUN, PARSE_HELP, PARSE_VERSION, PARSE_BAD };

// Reads argv into *o (the draw options' font pointing into *o); on
// PARSE_BAD the message and the usage are on standard error.
parse_result parse_options(int argc, char **argv, render_options *o);
void print_help();
