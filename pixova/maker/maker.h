// The maker's front end and writer.
#pragma once

#include "pc/libc.h"

#include "pixova.h"

// The name of the program the maker writes, as the command line or the list
// file gives it.
extern char output_name[PATH_SIZE];

void parse_command_line(int argc, char **argv);
void write_output_program(const char *name);

enum { TEMPORARY_NAME_SIZE = 13 };  // an 8.3 name and its terminating zero

// Creates a file of a free name beside the output (in its folder) for the
// program to be written to; the name goes to name, which holds the output's
// folder and TEMPORARY_NAME_SIZE more. Returns 0 when none can be created.
FILE *create_temporary_output(const char *output, char *name);
