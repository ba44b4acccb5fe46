// The renderer benchmark's inputs, drawn by the project's own generator from
// a fixed seed, so that every run and every machine times the same bytes.
#pragma once

// Names of the two single pieces, beside the pack folder.
extern const char BENCH_PACK_FOLDER[];  // 150 pieces, a mix like a real art pack
extern const char BENCH_LONG_PIECE[];   // one 3,000-line ANSI piece
extern const char BENCH_ONE_LINE[];     // one line of ANSI

// Writes the pack folder and the two single pieces into FOLDER (which must
// exist); false when a file cannot be written.
bool write_bench_art(const char *folder);
