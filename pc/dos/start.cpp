// Program start: the Ctrl-C path hooked, own path, command line,
// constructors, then main and exit with its result. Only crt0.S calls here.
#include <stdlib.h>

#include "runtime.h"

enum {
    PSP_ENVIRONMENT = 0x2C,
    PSP_TAIL_LENGTH = 0x80,
    PSP_TAIL = 0x81,
    TAIL_SIZE = 127,
    PATH_SIZE = 128,
    MAX_ARGS = 32,
};

uint16_t __pc_psp_seg = 0;
extern "C" void (*__init_array_start[])();
extern "C" void (*__init_array_end[])();
int main(int argc, char **argv);

static struct {
    char tail[TAIL_SIZE + 1];
    char path[PATH_SIZE];
    char *argv[MAX_ARGS + 1];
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
    hook_dos_vectors(end_on_break);
    read_program_path();
    int argc = split_command_tail();
    for (void (**ctor)() = __init_array_start; ctor != __init_array_end; ++ctor)
        (*ctor)();
    exit(main(argc, start.argv));
}
