// Program end: atexit, exit, abort, and the Ctrl-C path with the file it
// deletes.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime.h"

enum {
    PATH_SIZE = 128,
    MAX_ATEXIT = 32,
    CTRL_C_EXIT_CODE = 1,
};

static struct {
    void (*at_exit[MAX_ATEXIT])();
    int at_exit_count;
} ending;

int atexit(void (*function)()) {
    if (ending.at_exit_count == MAX_ATEXIT) return -1;
    ending.at_exit[ending.at_exit_count++] = function;
    return 0;
}

// Runs the atexit functions last first, writes out the streams, puts back
// every hooked vector and ends with the exit code.
void exit(int code) {
    while (ending.at_exit_count > 0)
        ending.at_exit[--ending.at_exit_count]();
    flush_all_streams();
    restore_vectors();
    cpu_regs r = {};
    r.ah = DOS_EXIT;
    r.al = (uint8_t)code;
    dos_call(&r);
    for (;;) {}
}

void abort() { exit(EXIT_FAILURE); }

// The file the program is still writing, deleted on a break.
static char unfinished_file[PATH_SIZE];

void delete_on_break(const char *name) {
    unfinished_file[0] = 0;
    if (name && strlen(name) < PATH_SIZE) strcpy(unfinished_file, name);
}

// Ctrl-C or Ctrl-Break seen by DOS: end as a failure through exit. An
// unfinished file is closed first (DOS must not write back the directory
// entry of a deleted file at exit), then deleted.
void end_on_break() {
    if (unfinished_file[0]) {
        close_file_streams();
        remove(unfinished_file);
    }
    exit(CTRL_C_EXIT_CODE);
}
