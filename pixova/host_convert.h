// The native maker's conversion of pictures of today: a PNG, JPEG, WebP or
// BMP (and a GIF under /convert) becomes a GIF fitted to the mode it will be
// shown in, with its best 256 colours for the VGA DAC. A GIF given as it is
// goes into the program byte for byte. The page's converting maker does
// the same; the DOS maker copies its pictures as they are.
#pragma once

// Takes the maker's conversion options out of the command line, so that the
// rest is read as always: /convert (GIFs too), /dither=0 or 1, /size=keep.
// A /dither= of another value ends the program with exit code 1.
void take_convert_options(int *argc, char **argv);

// Converts every picture of the table that needs it into a temporary GIF
// that the writer copies in its place (removed when the maker ends). A file
// that is no picture the maker reads, or one past its limits, ends the
// program with a line on standard error and exit code 1, before anything
// is written.
void convert_pictures();
