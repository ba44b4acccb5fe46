// The maker's refusals end the program through exit(); under the fuzzer that
// call (wrapped at link time) jumps back to the harness while a guarded
// statement runs, and ends the process as usual otherwise. Files the jump
// leaves open (fopen and fclose are wrapped too) are closed after it.
#pragma once

#include <setjmp.h>

extern jmp_buf fuzz_return;
extern volatile bool fuzz_guarded;

void fuzz_close_files();

// Makes the target's own folder, $TMPDIR/TAG_PID (a memory file system there
// spares the disk a file written on every run; /tmp without TMPDIR), and
// removes it with its contents when the process ends. Returns its path.
const char *make_fuzz_folder(const char *tag);

#define FUZZ_GUARDED(statement)                                                                    \
    do {                                                                                           \
        if (setjmp(fuzz_return) == 0) {                                                            \
            fuzz_guarded = true;                                                                   \
            statement;                                                                             \
        }                                                                                          \
        fuzz_guarded = false;                                                                      \
        fuzz_close_files();                                                                        \
    } while (0)
