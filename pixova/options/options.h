// The options of a produced program, which the maker reads too: the option
// words and their rules, and a produced program's command line. Both roles
// take from here; nothing here takes from the maker.
#pragma once

#include <stdint.h>

enum {
    TEXT_SIZE = 512,    // upper_copy gives up to 511 characters
    MAX_ARGUMENTS = 7,  // the program's path counts as one
};

// Writes a copy of text with a-z turned into A-Z into out (TEXT_SIZE bytes;
// out may be text itself) and returns out.
char *upper_copy(char *out, const char *text);

// Whether an upper-case word begins with the keyword.
bool option_is(const char *word, const char *keyword);
// The signed decimal number after the keyword, reduced to 16 bits.
int16_t option_value(const char *word, const char *keyword);
// The mode number of a "/MODE=" word: 0 or less gives 0, above 5 gives 5.
int16_t mode_option_value(const char *word);
struct picture_record;
enum { OPTION_APPLIED, OPTION_UNKNOWN, OPTION_BAD_VALUE };
// Applies an upper-case picture option word to the record: "/MODE=",
// "/AUTOSCALE" (prefixes, their values read up to the first other
// character), "/DELAY=" (whole seconds, only digits, 0 to 32767; anything
// else is OPTION_BAD_VALUE), "/FADEIN", "/FADEOUT", "/DISSOLVE" (whole words).
int apply_picture_option(picture_record *record, const char *word);
#define MSG_BAD_DELAY "a delay is 0 to 32767 seconds"
// A word that begins with "/" is an option, unless it is no option keyword
// and names a path on a system whose paths begin with "/".
bool is_option_word(const char *word);

// Applies an upper-case slideshow option ("/STOPKEY=", "/CYCLE=") to the
// tail; false for any other word.
bool apply_show_option(const char *word);
// Applies an option word of the single-picture form, as typed, to the first
// picture and the tail; any other word ends the program with the role's
// options line.
void apply_option(const char *typed);
// "?" or a file name: who made the program, then the role's options line;
// ends the program.
[[noreturn]] void show_producer();
// Ends the program when the command line has no words or more than
// MAX_ARGUMENTS.
void check_argument_count(int argc, char **argv);

// A produced program's command line: its options for this run.
void parse_produced_command_line(int argc, char **argv);
