// What the art tools share: loading a file with the loader its extension
// picks, and the picture's extent and raw cells.
#pragma once

#include <stdint.h>

#include "pc/libc.h"

// The ANSI interpreter for extension ANS in any letter case (the text after
// the last "." of the file's own name), the plain-text loader otherwise.
void load_art_file(const char *name);
// The picture's lines: the line count, at least 25 and at most 1000.
int16_t picture_lines();
// Writes the picture's cells, 160 bytes a line (character, attribute);
// false when the stream fails.
bool write_cells(FILE *out);
