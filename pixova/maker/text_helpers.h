// Text routines shared by the maker's command line and list file reader.
#pragma once

#include <stdint.h>

#include "options.h"

enum {
    NO_FORCE = 0,
    FORCE = 1,
};

// A file name upper-cased as the system keeps names (out: TEXT_SIZE bytes,
// may be name itself): all of it under DOS; where names keep their case
// only its last part, the name the file is created with, so that its
// folders stay as typed.
char *upper_file_name(char *out, const char *name);
// Whether two names are equal but for letter case.
bool same_file_name(const char *a, const char *b);
// Writes the length characters of text from position start (counted from
// 1), fewer when the text ends first, into out (TEXT_SIZE bytes); returns out.
char *substring(char *out, const char *text, int start, int length);
// Gives name the extension (with its dot) unless it has one; edits in place:
// name must have room for the extension.
char *apply_default_extension(char *name, const char *extension, int force);

// The default-extension rule on a file name as the system reads it: under
// DOS the whole name, as the rule says, so that its examples hold
// (..\A.B\PIC gives ..\A.GIF); where names keep their case only the last
// part, the file's own name, since a folder's dot (mktemp's folders,
// project.v2/) is no extension.
char *apply_file_extension(char *name, const char *extension, int force);
// Where the last part of a path begins: after its last "\" or "/", or after
// a drive colon.
const char *last_part(const char *name);

// Stops the maker with one line that names the name too long and its limit.
[[noreturn]] void refuse_long_name(const char *what, int limit, const char *name);
// Picture index's names from the name the user typed: ".GIF" added by the
// default-extension rule gives the file read (picture_files), its upper case
// the record's name. A name longer than a record holds is refused.
void set_picture_name(int index, const char *typed);
// Picture index's name in messages: the file read, as typed, where names
// keep their case; the record's upper-case name under DOS.
const char *shown_picture_name(int index);
