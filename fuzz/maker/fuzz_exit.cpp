// exit(), fopen() and fclose() for the fuzz targets (linked with
// -Wl,--wrap=exit,--wrap=fopen,--wrap=fclose).
#include "fuzz_exit.h"

#include <stdio.h>

jmp_buf fuzz_return;
volatile bool fuzz_guarded;

enum { TRACKED_FILES = 64 };
static FILE *open_files[TRACKED_FILES];

extern "C" [[noreturn]] void __real_exit(int code);
extern "C" FILE *__real_fopen(const char *name, const char *mode);
extern "C" int __real_fclose(FILE *file);

extern "C" [[noreturn]] void __wrap_exit(int code) {
    if (!fuzz_guarded) __real_exit(code);
    fflush(stdout);
    longjmp(fuzz_return, 1);
}

// Only files opened by the guarded statement are tracked.
extern "C" FILE *__wrap_fopen(const char *name, const char *mode) {
    FILE *file = __real_fopen(name, mode);
    for (FILE *&slot : open_files)
        if (file && fuzz_guarded && !slot) {
            slot = file;
            break;
        }
    return file;
}

extern "C" int __wrap_fclose(FILE *file) {
    for (FILE *&slot : open_files)
        if (slot == file) slot = nullptr;
    return __real_fclose(file);
}

void fuzz_close_files() {
    for (FILE *&slot : open_files)
        if (slot) {
            __real_fclose(slot);
            slot = nullptr;
        }
}
