// The two loaders of text art into the virtual screen. Both clear it first,
// set its line count and end the program with the run-time error report when
// the file cannot be opened or read.
#pragma once

#include "art_reader.h"

// An ANSI file: characters with cursor and graphic-rendition sequences.
void load_ansi_file(const char *name);
// Any other file: characters with at-sign colour codes.
void load_plain_file(const char *name);

// The same loaders byte by byte into art_target: each call starts a load
// (the state as at the start of a file) and returns the loader's step.
art_byte_step begin_ansi_load();
art_byte_step begin_plain_load();
