// The board's text font is compiled in (CP437_FONT_8X16, made by the build
// from pc/host/image/font_8x16.bin); its character table is in code_pages.cpp.
#include "pc/host/image/cp437_font.h"

const cp437_font *cp437_font_default() { return &CP437_FONT_8X16; }
