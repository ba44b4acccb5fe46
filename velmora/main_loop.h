// VELMORA from start to exit: start-up, the loop of title screen, file list,
// browser, loading and view, and the exit sequence.
#pragma once

#include <stddef.h>

// Never returns: ends with exit code 0 after Esc in the browser, or with the
// run-time error report. Given a folder (a name with or without drive), the
// browser starts in it, with the file named file (in that folder) selected
// when it is listed; the exit sequence still goes back to the directory the
// program started in. DOS starts without either.
[[noreturn]] void run_velmora(const char *start_folder = NULL, const char *start_file = NULL);
