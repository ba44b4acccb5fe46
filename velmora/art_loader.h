// The two loaders of text art into the virtual screen. Both clear it first,
// set its line count and end the program with the run-time error report when
// the file cannot be opened or read.
#pragma once

// An ANSI file: characters with cursor and graphic-rendition sequences.
void load_ansi_file(const char *name);
// Any other file: characters with at-sign colour codes.
void load_plain_file(const char *name);
