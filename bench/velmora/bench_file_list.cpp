// Building the file list of a folder of 300 art files, each with a SAUCE
// record, on the simulated board: the time of one build (drive letters, two
// directory searches, six file searches, the sort, one 128-byte read per
// file), min and median of several rounds.
//   velmora_list_bench [ROUNDS]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "file_list.h"
#include "pc/host/board.h"
#include "tests/support/scratch_folder.h"

enum { FILES = 300, DEFAULT_ROUNDS = 21 };

static const char *const EXTENSIONS[] = {"ANS", "ASC", "TXT", "PCX", "PCB"};

static double now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// 300 files of 2 KB of art and a record, names in no particular order.
static void make_folder() {
    for (int k = 0; k < FILES; k++) {
        char name[16];
        snprintf(name, sizeof name, "A%05d.%s", (k * 7919) % 100000, EXTENSIONS[k % 5]);
        std::string bytes(2048, 'x');
        std::string record = "SAUCE00Piece " + std::to_string(k);
        record.resize(42, ' ');
        record += "Bench";
        record.resize(128, '\0');
        FILE *f = fopen(name, "wb");
        if (f == nullptr) exit(1);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fwrite(record.data(), 1, record.size(), f);
        fclose(f);
    }
}

int main(int argc, char **argv) {
    int rounds = argc > 1 ? atoi(argv[1]) : DEFAULT_ROUNDS;
    if (rounds < 1) rounds = DEFAULT_ROUNDS;
    scratch_folder folder("vb", true);
    board_reset("");
    make_folder();
    std::vector<double> times;
    for (int r = 0; r < rounds; r++) {
        double start = now_ms();
        build_file_list();
        times.push_back(now_ms() - start);
    }
    std::sort(times.begin(), times.end());
    printf("file list of %d files (%d entries): min %.2f ms, median %.2f ms over %d rounds\n",
           FILES, files.count, times[0], times[times.size() / 2], rounds);
    return 0;
}
