// RUNEXIT codefile program [arguments]: runs the program (a full file name,
// extension included) through DOS and writes its exit code, in decimal, to
// codefile. An exec failure writes "exec error N" and ends with code 255.
#include <stdio.h>

#include "dos_exec.h"

enum { EXEC_FAILED = 255 };

int main(int argc, char **argv) {
    if (argc < 3) return 2;
    int error = 0;
    int code = run_program(argv[2], argc - 3, argv + 3, &error);
    FILE *out = fopen(argv[1], "w");
    if (!out) return EXEC_FAILED;
    if (code < 0)
        fprintf(out, "exec error %d\n", error);
    else
        fprintf(out, "%d\n", code);
    fclose(out);
    return code < 0 ? EXEC_FAILED : code;
}
