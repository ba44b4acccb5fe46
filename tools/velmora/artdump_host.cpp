// artdump FILE OUT.bin: ARTDUMP on the board. Loads FILE into the virtual
// screen as VELMORA does, writes its raw cells (80 a line, 25 to 1000
// lines) and prints the unclipped line count, so that the DOS build's
// output can be compared with the host's. A load failure is one line
// "artdump: FILE: reason" with exit status 1.
#include <stdio.h>
#include <stdlib.h>

#include "art_file.h"
#include "pc/host/board.h"
#include "runtime_error.h"
#include "virtual_screen.h"

static const char *loading;

static const char *load_failure_reason(uint16_t number) {
    switch (number) {
    case RUNTIME_FILE_NOT_FOUND: return "no such file";
    case RUNTIME_PATH_NOT_FOUND: return "no such folder";
    case RUNTIME_ACCESS_DENIED: return "not a file that may be read";
    case RUNTIME_READ_FAULT: return "read error";
    case RUNTIME_NOT_ENOUGH_MEMORY: return "not enough memory";
    default: return "cannot be loaded";
    }
}

[[noreturn]] static void report_load_failure(uint16_t number) {
    fprintf(stderr, "artdump: %s: %s\n", loading, load_failure_reason(number));
    exit(1);
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: artdump FILE OUT.bin\n");
        return 2;
    }
    board_reset("display=none");
    if (!allocate_virtual_screen()) return 1;
    loading = argv[1];
    runtime_error_handler = report_load_failure;
    load_art_file(argv[1]);
    FILE *out = fopen(argv[2], "wb");
    bool written = out != nullptr && write_cells(out);
    if (out != nullptr && fclose(out) != 0) written = false;
    if (!written) {
        fprintf(stderr, "artdump: %s: cannot be written\n", argv[2]);
        return 1;
    }
    printf("lines %d\n", (int)vscreen.line_count);
    free_virtual_screen();
    return 0;
}
