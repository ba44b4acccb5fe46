// The pictures the host maker converted before writing: the writer copies
// each from the GIF the conversion wrote, and reports what was done in
// place of the input's length. The DOS maker copies every input as it is.
#pragma once

#include "container.h"

#ifdef PC_DOS
inline const char *picture_source(int index) { return picture_files[index]; }
inline const char *conversion_report(int) { return 0; }
#else
// The file the writer copies for picture index.
const char *picture_source(int index);
// What the conversion did ("4000x3000 JPEG -> 640x480, 256 colours"), or 0.
const char *conversion_report(int index);
void set_conversion(int index, const char *file, const char *report);
#endif
