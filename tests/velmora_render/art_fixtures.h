// Small art files of every format the renderer reads, made here: each one
// an edge case of its format (widths from SAUCE, every XBin run type, fonts
// of 512 glyphs, odd widths, truncated and malformed files).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

typedef std::vector<uint8_t> bytes;

struct art_fixture {
    const char *name;  // the file name, whose extension picks the loader
    bytes (*make)();
    bool well_formed;  // false: the loader must refuse it
};

extern const art_fixture art_fixtures[];
extern const size_t art_fixture_count;

// The fixture of that name (aborts when there is none).
bytes make_fixture(const std::string &name);

// SAUCE fields a fixture sets; the rest are blank or zero.
struct sauce_fields {
    uint8_t data_type, file_type;
    uint16_t tinfo1, tinfo2;
    uint8_t flags;
    const char *font_name;
    std::vector<std::string> comments;
};
// art, 1Ah, a comment block when there are comments, and the record.
bytes with_sauce(bytes art, const sauce_fields &f);

// The cells of the compressed XBin fixtures before compression: lines with
// every run type.
bytes fixture_run_cells(int width, int lines);

// The fixtures' own font: row y of glyph g is a pattern of g and y (glyph 0
// blank, glyph DBh solid), so every glyph differs.
uint8_t fixture_glyph_row(int glyph, int row);
