// A piece's outputs (the picture, a thumbnail, the raw cells): named and
// checked before the art is read, written under temporary names, and put
// in place together only when every one is complete.
#pragma once

#include <stdio.h>

enum output_kind { OUTPUT_PICTURE, OUTPUT_THUMBNAIL, OUTPUT_CELLS, OUTPUT_KINDS };

struct output_set {
    char *names[OUTPUT_KINDS];  // malloc'd; null for an output not asked for
};

// Writes one output's whole content to an open stream.
typedef bool (*output_writer)(FILE *out, const void *what);

// Whether every output asked for has its name (false: memory ran out).
bool outputs_named(const output_set *s, bool thumbnail, bool cells);
// Why an output may not be written, or null: it is the input (input_path,
// which may be null for a pack's member) also in another letter case in
// the same folder, another of the outputs however spelt, or an existing
// file that is not a regular file. *name gets the refused output.
const char *outputs_refused(const output_set *s, const char *input_path, const char **name);
// Whether name, below the run's output folder (its first root_length
// bytes), lies in a folder that is a link: its output would leave the
// folder the run writes into.
bool output_leaves_folder(const char *name, size_t root_length);
// Makes the folders the outputs go in (with their parents); false, errno
// set, when one cannot be made.
bool outputs_make_folders(const output_set *s);
// Writes every named output with writers[kind]; all take their names, or
// none does. Null when written; else the name that failed, errno set.
const char *outputs_write(const output_set *s, const output_writer writers[OUTPUT_KINDS],
                          const void *what);
void outputs_free(output_set *s);
