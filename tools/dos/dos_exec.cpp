#include "dos_exec.h"

#include <stdio.h>
#include <string.h>

#include "pc/pc.h"

enum {
    DOS_EXEC = 0x4B00,
    DOS_CHILD_CODE = 0x4D,
    TAIL_MAX = 126,
    FCB_SIZE = 37,
};

// The parameter block of exec: environment (0 = ours), then the command
// tail and two FCBs as offset:segment pointers.
struct dos_pointer {
    uint16_t off, seg;
};
struct __attribute__((packed)) exec_block {
    uint16_t environment;
    dos_pointer tail, fcb1, fcb2;
};

static char tail[TAIL_MAX + 2];
static uint8_t blank_fcb[FCB_SIZE];
static exec_block block;

// The command tail: its length, the arguments each after a blank, a CR.
static void build_tail(int argc, char **argv) {
    int n = 0;
    for (int i = 0; i < argc; ++i) {
        int length = (int)strlen(argv[i]);
        if (n + 1 + length > TAIL_MAX) break;
        tail[1 + n++] = ' ';
        memcpy(tail + 1 + n, argv[i], length);
        n += length;
    }
    tail[0] = (char)n;
    tail[1 + n] = '\r';
}

static dos_pointer dos_pointer_to(const void *data) {
    far_ptr p = far_address_of(data);
    return dos_pointer{p.off, p.seg};
}

int run_program(const char *path, int argc, char **argv, int *error) {
    build_tail(argc, argv);
    block.tail = dos_pointer_to(tail);
    block.fcb1 = dos_pointer_to(blank_fcb);
    block.fcb2 = dos_pointer_to(blank_fcb);
    cpu_regs r = {};
    r.ax = DOS_EXEC;
    r.dx = (uint16_t)(uintptr_t)path;
    r.bx = (uint16_t)(uintptr_t)&block;
    r.es = far_address_of(&block).seg;
    call_interrupt(INT_DOS, &r);
    if (r.flags & CPU_CARRY_FLAG) {
        *error = r.ax;
        return -1;
    }
    r = cpu_regs{};
    r.ah = DOS_CHILD_CODE;
    call_interrupt(INT_DOS, &r);
    return r.al;
}

int report_exec(const char *path, int code, int error, const char *measured) {
    FILE *out = fopen(path, "w");
    if (!out) return EXEC_FAILED;
    if (code < 0)
        fprintf(out, "exec error %d\n", error);
    else
        fprintf(out, "%s%d\n", measured, code);
    fclose(out);
    return code < 0 ? EXEC_FAILED : code;
}
