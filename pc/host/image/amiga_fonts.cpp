// The Amiga fonts' names and styles, shared by the font generator and the
// text fonts' lookup.
#include "pc/host/image/amiga_fonts.h"

const amiga_font AMIGA_FONTS[AMIGA_FONT_COUNT] = {
    {"Amiga Topaz 1", AMIGA_SERIFS, "Kickstart 1.x Topaz: bold, serifs"},
    {"Amiga Topaz 1+", AMIGA_SERIFS | AMIGA_JOINING_LINES, "Topaz 1 with joining lines"},
    {"Amiga Topaz 2", 0, "Kickstart 2.x Topaz: bold, plain"},
    {"Amiga Topaz 2+", AMIGA_JOINING_LINES, "Topaz 2 with joining lines"},
    {"Amiga P0T-NOoDLE", AMIGA_THIN, "thin strokes"},
    {"Amiga MicroKnight", AMIGA_THIN | AMIGA_SQUARE, "thin strokes, square corners"},
    {"Amiga MicroKnight+", AMIGA_THIN | AMIGA_SQUARE | AMIGA_JOINING_LINES,
     "MicroKnight with joining lines"},
    {"Amiga mOsOul", AMIGA_THIN_RIGHT, "thin strokes on the right"},
};
