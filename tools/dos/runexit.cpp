// RUNEXIT codefile program [arguments]: runs the program (a full file name,
// extension included) through DOS and writes its exit code, in decimal, to
// codefile. An exec failure writes "exec error N" and ends with code 255.
#include <stdio.h>

#include "dos_exec.h"

int main(int argc, char **argv) {
    if (argc < 3) return 2;
    int error = 0;
    int code = run_program(argv[2], argc - 3, argv + 3, &error);
    return report_exec(argv[1], code, error, "");
}
