// Running a program through DOS EXEC, for the DOS test and benchmark helpers.
#pragma once

// Runs the program at path (a full file name, extension included) with the
// arguments as its command tail (cut at 126 characters) and waits for it.
// Returns its exit code (0-255), or -1 with *error set to the DOS error
// number when DOS cannot start it.
int run_program(const char *path, int argc, char **argv, int *error);

enum { EXEC_FAILED = 255 };  // a helper's exit code when the program did not run

// Writes the outcome of run_program to the file at path: "exec error N"
// when the program could not be started, else measured (text the caller
// puts first, may be empty) and the exit code in decimal, on one line.
// Returns the helper's own exit code: the program's, or EXEC_FAILED.
int report_exec(const char *path, int code, int error, const char *measured);
