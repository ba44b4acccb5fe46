// ARTDUMP FILE OUT: loads FILE into the virtual screen as VELMORA does and
// writes its raw cells (80 per line, character then attribute, line count
// lines kept within 25..1000) to OUT; prints the unclipped line count. A DOS
// diagnostic whose output the host tool's --cells output must equal.
#include "art_file.h"
#include "pc/libc.h"
#include "virtual_screen.h"

enum { EXIT_USAGE = 1, EXIT_NO_MEMORY = 8, EXIT_WRITE_FAILED = 29 };

int main(int argc, char **argv) {
    if (argc != 3) {
        printf("usage: ARTDUMP FILE OUT\n");
        return EXIT_USAGE;
    }
    if (!allocate_virtual_screen()) {
        printf("not enough memory\n");
        return EXIT_NO_MEMORY;
    }
    load_art_file(argv[1]);
    FILE *out = fopen(argv[2], "wb");
    bool written = out != NULL && write_cells(out);
    if (out != NULL && fclose(out) != 0) written = false;
    free_virtual_screen();
    if (!written) {
        printf("cannot write %s\n", argv[2]);
        return EXIT_WRITE_FAILED;
    }
    printf("lines %d\n", (int)vscreen.line_count);
    return 0;
}
