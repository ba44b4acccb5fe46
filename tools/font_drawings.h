// The text fonts' hand drawings, one text block per cell size: blocks of up
// to eight glyphs side by side, each under its character's code point (four
// hexadecimal digits), one text line per pixel row ('#' ink, '.' none).
#pragma once

extern const char DRAWINGS_8X16[];
extern const char DRAWINGS_8X8[];
