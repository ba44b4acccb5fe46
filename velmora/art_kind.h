// Which loader a file name asks for.
#pragma once

#include <stdint.h>

enum art_kind { ART_PLAIN, ART_ANSI };

// The main loop's rule: the up to three characters after the first "." of the
// name (its first three characters when it has no "."), compared exactly with
// "ANS": "ART.ANS" and "X.ANSI" are ANSI, "art.ans" and "A.TXT" are not.
art_kind art_kind_of_name(const char *name);
// The art tools' rule: the whole extension after the last "." of the file's
// own name (the path's last part) is ANS in any letter case.
art_kind art_kind_of_path(const char *path);
// Loads name with the ANSI interpreter or the plain-text loader.
void load_art(const char *name, art_kind kind);
