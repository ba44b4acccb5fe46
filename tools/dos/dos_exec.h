// Running a program through DOS EXEC, for the DOS test and benchmark helpers.
#pragma once

// Runs the program at path (a full file name, extension included) with the
// arguments as its command tail (cut at 126 characters) and waits for it.
// Returns its exit code (0-255), or -1 with *error set to the DOS error
// number when DOS cannot start it.
int run_program(const char *path, int argc, char **argv, int *error);
