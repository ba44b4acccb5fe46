// The run-time error report. The code position is that of the call that
// raised the error: in the DOS build the offset in the program's one code
// segment (segment 0000 relative to the load image); in the host build the
// low 16 bits of its distance from the start of the executable.
#include "runtime_error.h"

#include "pc/libc.h"
#include "pc/pc.h"

#ifndef PC_DOS
extern "C" char __executable_start;
#endif

enum {
    CODE_SEGMENT = 0x0000,
    SEARCH_ANY_ENTRY = DOS_ATTR_READ_ONLY | DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY |
                       DOS_ATTR_ARCHIVE
};

static uint16_t code_offset(const void *return_address) {
#ifdef PC_DOS
    return (uint16_t)(uintptr_t)return_address;
#else
    return (uint16_t)((uintptr_t)return_address - (uintptr_t)&__executable_start);
#endif
}

void (*runtime_error_handler)(uint16_t number);

__attribute__((noinline)) void runtime_error(uint16_t number) {
    if (runtime_error_handler) runtime_error_handler(number);
    uint16_t offset = code_offset(__builtin_return_address(0));
    printf("Runtime error %03u at %04X:%04X.\n", (unsigned)number, (unsigned)CODE_SEGMENT,
           (unsigned)offset);
    exit(number);
}

// The stream library reports no DOS error number, so the directory search
// tells the cases apart as the DOS open call would: a name it cannot find
// gives file or path not found (a drive that does not exist counts as a path
// not found); a name that exists but cannot be opened, such as a directory,
// gives access denied.
uint16_t open_error_number(const char *name) {
    dos_find found;
    int error = dos_find_first(name, SEARCH_ANY_ENTRY, &found);
    if (error == DOS_OK) return RUNTIME_ACCESS_DENIED;
    if (error == DOS_ERR_NO_MORE_FILES) return RUNTIME_FILE_NOT_FOUND;
    if (error == DOS_ERR_INVALID_DRIVE) return RUNTIME_PATH_NOT_FOUND;
    return (uint16_t)error;
}
