// INT 21h with the carry flag as the error sign: the call every file of the
// runtime makes DOS requests through.
#include "runtime.h"

int dos_call(cpu_regs *r) {
    __pc_intcall(r, INT_DOS);
    return (r->flags & CPU_CARRY_FLAG) ? -1 : r->ax;
}
