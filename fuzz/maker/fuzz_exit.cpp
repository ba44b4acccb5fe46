// exit() for the fuzz targets (linked with -Wl,--wrap=exit).
#include "fuzz_exit.h"

#include <stdio.h>

jmp_buf fuzz_return;
volatile bool fuzz_guarded;

extern "C" [[noreturn]] void __real_exit(int code);

extern "C" [[noreturn]] void __wrap_exit(int code) {
    if (!fuzz_guarded) __real_exit(code);
    fflush(stdout);
    longjmp(fuzz_return, 1);
}
