// VELMORA's one way to stop on a failure: the run-time error report
// "Runtime error NNN at SSSS:OOOO." on the console and NNN as exit code.
#pragma once

#include <stdint.h>

// Error numbers are those DOS gives for the failure (see velmora/README.md).
enum {
    RUNTIME_FILE_NOT_FOUND = 2,
    RUNTIME_PATH_NOT_FOUND = 3,
    RUNTIME_ACCESS_DENIED = 5,
    RUNTIME_NOT_ENOUGH_MEMORY = 8,
    RUNTIME_INVALID_DRIVE = 15,
    RUNTIME_READ_FAULT = 30,
};

// Reports the error at the code position of its caller and ends the program.
[[noreturn]] void runtime_error(uint16_t number);
// A program that reports failures its own way (a Linux command-line tool)
// sets this: it is called with the error number instead of the report and
// must end the program.
extern void (*runtime_error_handler)(uint16_t number);
// The number DOS gives for a failed read-only open of name.
uint16_t open_error_number(const char *name);
