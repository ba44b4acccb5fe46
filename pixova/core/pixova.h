// PIXOVA's program-wide state and its two ways to stop on a failure.
#pragma once

#include "pc/libc.h"

enum {
    PATH_SIZE = 100,  // 99 characters and the terminating zero
    ROLE_MAKER = 0,
    ROLE_PRODUCED = 1,
    EXIT_OK = 0,
    EXIT_FAILURE_CODE = 1,
};

// The program's own path, where the system keeps it (of any length the
// system allows).
extern const char *own_path;
extern FILE *self_file;
extern int16_t role;
extern int16_t graphics_active;

extern const char banner[];

// Print the banner (fatal_error only) and the message on standard output,
// after putting the text screen back when a graphics mode was entered; then
// end the program with exit code 1.
[[noreturn]] void fatal_error(const char *message);
[[noreturn]] void fatal_error_plain(const char *message);

#define MSG_NO_SELF "Can't open Myself!?  Using DOS 3.x or later?"
#define MSG_CORRUPT "Corrupt EXE file!"
#define MSG_NO_MEMORY "Out of memory!"
#define MSG_USAGE                                                                                  \
    "Usage:  PIXOVA [?] infilename[.GIF] [outfilename[.EXE]]\n"                                    \
    "        /mode=0,1,2,.. /autoscale\n"                                                          \
    "  or:   PIXOVA @listfile [outfilename[.EXE]] /cycle=n /stopkey=k"
