// make_bench_art FOLDER: writes the renderer benchmark's inputs into FOLDER
// (made if missing): the 150-piece pack, the 3,000-line piece and the
// one-line piece, the same bytes on every run.
#include <stdio.h>
#include <sys/stat.h>

#include "bench_art.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_bench_art FOLDER\n");
        return 2;
    }
    mkdir(argv[1], 0755);
    if (!write_bench_art(argv[1])) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
