// Building the file list of a folder of art files, each with a SAUCE record,
// on the simulated board: the time of one build (drive letters, two
// directory searches, six file searches, the sort, one 128-byte read per
// listed file), min and median of several rounds. The files have long names,
// so each is opened by its alias; with "touch" another process adds and
// removes a file in the folder every 100 ms meanwhile, so that the folder
// never settles.
//   velmora_list_bench [ROUNDS] [FILES] [touch]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "file_list.h"
#include "pc/host/board.h"
#include "tests/support/scratch_folder.h"

enum { DEFAULT_FILES = 300, DEFAULT_ROUNDS = 21, TOUCH_EVERY_US = 100000 };

static const char *const EXTENSIONS[] = {"ANS", "ASC", "TXT", "PCX", "PCB"};

static double now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Files of 2 KB of art and a record, long names in no particular order.
static void make_folder(int count) {
    for (int k = 0; k < count; k++) {
        char name[40];
        snprintf(name, sizeof name, "Art piece %05d.%s", (k * 7919) % 100000, EXTENSIONS[k % 5]);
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

// A process that changes the folder until it is killed.
static pid_t start_toucher() {
    pid_t child = fork();
    if (child != 0) return child;
    for (;;) {
        FILE *f = fopen("toucher.tmp", "wb");
        if (f) fclose(f);
        remove("toucher.tmp");
        usleep(TOUCH_EVERY_US);
    }
}

int main(int argc, char **argv) {
    int rounds = argc > 1 ? atoi(argv[1]) : DEFAULT_ROUNDS;
    int count = argc > 2 ? atoi(argv[2]) : DEFAULT_FILES;
    bool touch = argc > 3 && strcmp(argv[3], "touch") == 0;
    if (rounds < 1) rounds = DEFAULT_ROUNDS;
    if (count < 1) count = DEFAULT_FILES;
    scratch_folder folder("vb", true);
    board_reset("");
    make_folder(count);
    pid_t toucher = touch ? start_toucher() : 0;
    std::vector<double> times;
    for (int r = 0; r < rounds; r++) {
        double start = now_ms();
        build_file_list();
        times.push_back(now_ms() - start);
    }
    if (toucher) {
        kill(toucher, SIGKILL);
        waitpid(toucher, nullptr, 0);
    }
    std::sort(times.begin(), times.end());
    printf("file list of %d files%s (%d entries): min %.2f ms, median %.2f ms over %d rounds\n",
           count, touch ? ", folder touched" : "", files.count, times[0], times[times.size() / 2],
           rounds);
    return 0;
}
