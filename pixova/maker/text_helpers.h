// Text routines shared by the command line and the list file reader, and the
// rules by which both read option words.
#pragma once

#include <stdint.h>

enum {
    TEXT_SIZE = 512,  // upper_copy and substring give up to 511 characters
    NO_FORCE = 0,
    FORCE = 1,
};

// Writes a copy of text with a-z turned into A-Z into out (TEXT_SIZE bytes;
// out may be text itself) and returns out.
char *upper_copy(char *out, const char *text);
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

// Whether an upper-case word begins with the keyword.
bool option_is(const char *word, const char *keyword);
// The signed decimal number after the keyword, reduced to 16 bits.
int16_t option_value(const char *word, const char *keyword);
// The mode number of a "/MODE=" word: 0 or less gives 0, above 5 gives 5.
int16_t mode_option_value(const char *word);
struct picture_record;
enum { OPTION_APPLIED, OPTION_UNKNOWN, OPTION_BAD_VALUE };
// Applies an upper-case picture option word to the record: "/MODE=",
// "/AUTOSCALE", "/DELAY=" (whole seconds, 0 to 32767; a negative value is
// OPTION_BAD_VALUE), "/FADEIN", "/FADEOUT", "/DISSOLVE".
int apply_picture_option(picture_record *record, const char *word);
#define MSG_BAD_DELAY "a delay is 0 to 32767 seconds"
// A word that begins with "/" is an option, unless it is no option keyword
// and names a path on a system whose paths begin with "/".
bool is_option_word(const char *word);

// Stops the maker with one line that names the name too long and its limit.
[[noreturn]] void refuse_long_name(const char *what, int limit, const char *name);
// Picture index's names from the name the user typed: ".GIF" added by the
// default-extension rule gives the file read (picture_files), its upper case
// the record's name. A name longer than a record holds is refused.
void set_picture_name(int index, const char *typed);
// Picture index's name in messages: the file read, as typed, where names
// keep their case; the record's upper-case name under DOS.
const char *shown_picture_name(int index);
