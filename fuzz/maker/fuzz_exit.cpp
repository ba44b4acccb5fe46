// exit(), the board's fopen and fclose for the fuzz targets (each linked
// with -Wl,--wrap). The streams tracked are the ones the program holds: a
// text stream is the board's own stream over an inner file, and closing it
// closes both.
#include "fuzz_exit.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

jmp_buf fuzz_return;
volatile bool fuzz_guarded;

enum { TRACKED_FILES = 64 };
static FILE *open_files[TRACKED_FILES];

extern "C" [[noreturn]] void __real_exit(int code);
// board_fopen is a C++ name: the linker wraps its mangled form.
FILE *real_board_fopen(const char *name, const char *mode) asm("__real__Z11board_fopenPKcS0_");
FILE *wrap_board_fopen(const char *name, const char *mode) asm("__wrap__Z11board_fopenPKcS0_");
extern "C" int __real_fclose(FILE *file);

extern "C" [[noreturn]] void __wrap_exit(int code) {
    if (!fuzz_guarded) __real_exit(code);
    fflush(stdout);
    longjmp(fuzz_return, 1);
}

// Only files opened by the guarded statement are tracked.
FILE *wrap_board_fopen(const char *name, const char *mode) {
    FILE *file = real_board_fopen(name, mode);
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

static char fuzz_folder[256];

static void remove_fuzz_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(fuzz_folder, ignored);
}

const char *make_fuzz_folder(const char *tag) {
    const char *root = getenv("TMPDIR");
    if (root == nullptr || root[0] == '\0') root = "/tmp";
    snprintf(fuzz_folder, sizeof fuzz_folder, "%s/%s_%d", root, tag, (int)getpid());
    if (mkdir(fuzz_folder, 0700) != 0 && errno != EEXIST) {
        perror(fuzz_folder);
        abort();
    }
    atexit(remove_fuzz_folder);
    return fuzz_folder;
}
