// Program start and end: command line, constructors, main, atexit, exit,
// and the Ctrl-C path.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime.h"

enum {
    PSP_ENVIRONMENT = 0x2C,
    PSP_TAIL_LENGTH = 0x80,
    PSP_TAIL = 0x81,
    TAIL_SIZE = 127,
    PATH_SIZE = 128,
    MAX_ARGS = 32,
    MAX_ATEXIT = 32,
    CTRL_C_EXIT_CODE = 1,
};

uint16_t __pc_psp_seg = 0;
extern "C" void (*__init_array_start[])();
extern "C" void (*__init_array_end[])();
int main(int argc, char **argv);

static struct {
    char tail[TAIL_SIZE + 1];
    char path[PATH_SIZE];
    char *argv[MAX_ARGS + 1];
    void (*at_exit[MAX_ATEXIT])();
    int at_exit_count;
} start;

// The environment block ends with an empty string; a word count (1) and the
// program's full path follow it.
static void read_program_path() {
    uint16_t env = far_read_word(__pc_psp_seg, PSP_ENVIRONMENT);
    uint16_t off = 0;
    if (env == 0) return;
    while (far_read_word(env, off) != 0) {
        if (++off == 0x8000) return;
    }
    if (far_read_word(env, off + 2) == 0) return;
    off += 4;
    for (int i = 0; i < PATH_SIZE - 1; ++i, ++off) {
        start.path[i] = (char)far_read_byte(env, off);
        if (!start.path[i]) break;
    }
}

// Splits the command tail (after the program name, ended by CR) at blanks.
static int split_command_tail() {
    int length = far_read_byte(__pc_psp_seg, PSP_TAIL_LENGTH);
    if (length > TAIL_SIZE) length = TAIL_SIZE;
    far_read(start.tail, __pc_psp_seg, PSP_TAIL, (uint16_t)length);
    start.tail[length] = 0;
    int argc = 0;
    start.argv[argc++] = start.path;
    for (char *p = start.tail; *p && *p != '\r' && argc < MAX_ARGS;) {
        while (*p == ' ' || *p == '\t')
            *p++ = 0;
        if (!*p || *p == '\r') break;
        start.argv[argc++] = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r')
            ++p;
        if (*p == '\r') *p = 0;
    }
    start.argv[argc] = nullptr;
    return argc;
}

extern "C" void __pc_start() {
    hook_dos_vectors();
    read_program_path();
    int argc = split_command_tail();
    for (void (**ctor)() = __init_array_start; ctor != __init_array_end; ++ctor)
        (*ctor)();
    exit(main(argc, start.argv));
}

int atexit(void (*function)()) {
    if (start.at_exit_count == MAX_ATEXIT) return -1;
    start.at_exit[start.at_exit_count++] = function;
    return 0;
}

// Runs the atexit functions last first, writes out the streams, puts back
// every hooked vector and ends with the exit code.
void exit(int code) {
    while (start.at_exit_count > 0)
        start.at_exit[--start.at_exit_count]();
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
extern "C" void __pc_ctrl_c() {
    if (unfinished_file[0]) {
        close_file_streams();
        remove(unfinished_file);
    }
    exit(CTRL_C_EXIT_CODE);
}
