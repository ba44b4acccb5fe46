// Loading large text art: VELMORA's ANSI interpreter on the simulated board
// against ansilove rendering the same file to PNG, in one run. Writes a
// generated 1 MB, 4000-line ANSI file, times several loads and several
// ansilove runs, and prints the medians and their ratio.
//   velmora_bench [RUNS] [ANSILOVE]
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "art_loader.h"
#include "pc/host/board.h"
#include "virtual_screen.h"

extern char **environ;

enum {
    ART_LINES = 4000,
    GROUPS_PER_LINE = 20,  // 20 x (rendition + 4 characters), less one: 79 columns
    CHARACTERS_PER_GROUP = 4,
    DEFAULT_RUNS = 9,
    MAX_RUNS = 101,
};

static const char ART_NAME[] = "BIG.ANS";
static const uint8_t SHADES[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xFE, 0x20};

// A line of coloured shading blocks: each group sets bold, foreground and
// background, then draws four characters; the last group draws three, so
// that CR LF ends a 79-column line without the wrap an 80th column makes.
static long write_art(const char *name) {
    FILE *out = fopen(name, "wb");
    if (out == NULL) return -1;
    uint32_t seed = 12345;
    for (int line = 0; line < ART_LINES; line++) {
        for (int g = 0; g < GROUPS_PER_LINE; g++) {
            seed = seed * 1103515245u + 12345u;
            fprintf(out, "\033[%d;%d;%dm", (int)(seed >> 8 & 1), 30 + (int)(seed >> 9 & 7),
                    40 + (int)(seed >> 12 & 7));
            int characters = CHARACTERS_PER_GROUP - (g == GROUPS_PER_LINE - 1);
            for (int c = 0; c < characters; c++)
                fputc(SHADES[seed >> (16 + 3 * c) & 7], out);
        }
        fputs("\r\n", out);
    }
    long size = ftell(out);
    return fclose(out) == 0 ? size : -1;
}

static double seconds_now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static int by_value(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

static double median(double *samples, int count) {
    qsort(samples, (size_t)count, sizeof *samples, by_value);
    return samples[count / 2];
}

static double time_load() {
    double start = seconds_now();
    load_ansi_file(ART_NAME);
    return seconds_now() - start;
}

// One whole ansilove render of the file to a PNG, as a separate process.
static double time_ansilove(const char *ansilove) {
    char *args[] = {(char *)ansilove, (char *)"-q", (char *)"-o", (char *)"big.png",
                    (char *)ART_NAME, NULL};
    double start = seconds_now();
    pid_t pid;
    int status;
    if (posix_spawnp(&pid, ansilove, NULL, NULL, args, environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return seconds_now() - start;
}

int main(int argc, char **argv) {
    int runs = argc > 1 ? atoi(argv[1]) : DEFAULT_RUNS;
    const char *ansilove = argc > 2 ? argv[2] : "ansilove";
    if (runs < 1 || runs > MAX_RUNS) runs = DEFAULT_RUNS;
    char folder[] = "/tmp/velmora_bench_XXXXXX";
    if (mkdtemp(folder) == NULL || chdir(folder) != 0) return 1;
    board_reset("display=none");
    long size = write_art(ART_NAME);
    if (size < 0 || !allocate_virtual_screen()) return 1;

    double ours[MAX_RUNS], theirs[MAX_RUNS];
    for (int r = 0; r < runs; r++) ours[r] = time_load();
    printf("file: %ld bytes, %d lines; line count after load %d\n", size, ART_LINES,
           (int)vscreen.line_count);
    for (int r = 0; r < runs; r++) {
        theirs[r] = time_ansilove(ansilove);
        if (theirs[r] < 0) {
            printf("%s failed\n", ansilove);
            return 1;
        }
    }
    double our_median = median(ours, runs), their_median = median(theirs, runs);
    printf("velmora load:    %9.3f ms (median of %d)\n", our_median * 1e3, runs);
    printf("ansilove render: %9.3f ms (median of %d)\n", their_median * 1e3, runs);
    printf("ratio:           %9.1fx\n", their_median / our_median);
    unlink("big.png");
    unlink(ART_NAME);
    rmdir(folder);
    return 0;
}
