// velmora-render against ansilove, whole process against whole process: the
// same generated 1000-line ANSI file of about 1 MB rendered to a PNG of the
// same size (640x16000) by each, the two taking turns, several rounds. Prints
// the minimum and median wall-clock and CPU time (user and system, from the
// child's resource use) of each, their ratios and the PNG sizes. Two files:
// "coherent" (colours that change smoothly from cell to cell, as converted
// pictures have) and "noise" (every cell a random shade and colour, the worst
// case for compression).
//   velmora_bench [ROUNDS] [VELMORA_RENDER] [ANSILOVE]
#include <math.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "tests/support/scratch_folder.h"

extern char **environ;

enum {
    ART_LINES = 1000,
    ART_COLUMNS = 79,  // CR LF ends each line without the wrap an 80th column makes
    DEFAULT_ROUNDS = 11,
    MAX_ROUNDS = 101,
};

#ifndef VELMORA_RENDER
#define VELMORA_RENDER "velmora-render"
#endif

static const uint8_t SHADES[] = {0x20, 0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xFE};

// Every cell sets its whole rendition (reset, bold, foreground, background)
// and draws one character: 13 bytes a cell.
static void put_cell(FILE *out, int bold, int fg, int bg, uint8_t character) {
    fprintf(out, "\033[0;%d;%d;%dm%c", bold, 30 + fg, 40 + bg, character);
}

// A sum of waves picks a step on a ramp of colours and shades.
static void coherent_cell(FILE *out, int line, int column, uint32_t *) {
    static const uint8_t RAMP[][2] = {{0, 0}, {0, 4}, {1, 4}, {1, 6}, {1, 7},
                                      {0, 7}, {1, 3}, {1, 1}, {0, 1}, {0, 5}};
    const int ramp = sizeof RAMP / sizeof RAMP[0], steps = ramp * 4;
    double v = (sin(column / 7.0) + sin(line / 9.0) + sin((column + line) / 13.0) +
                sin(hypot(column - 40, line % 200 - 100) / 8.0)) /
                   8 +
               0.5;
    int step = (int)(v * steps);
    step = step < 0 ? 0 : step >= steps ? steps - 1 : step;
    const uint8_t *back = RAMP[step / 4],
                  *front = RAMP[step / 4 + 1 < ramp ? step / 4 + 1 : ramp - 1];
    put_cell(out, front[0], front[1], back[1], SHADES[step % 4]);
}

static void noise_cell(FILE *out, int, int, uint32_t *seed) {
    *seed = *seed * 1103515245u + 12345u;
    put_cell(out, *seed >> 8 & 1, *seed >> 9 & 7, *seed >> 12 & 7, SHADES[*seed >> 16 & 7]);
}

typedef void (*cell_writer)(FILE *out, int line, int column, uint32_t *seed);

static long write_art(const char *name, cell_writer cell) {
    FILE *out = fopen(name, "wb");
    if (out == NULL) return -1;
    uint32_t seed = 12345;
    for (int line = 0; line < ART_LINES; line++) {
        for (int column = 0; column < ART_COLUMNS; column++)
            cell(out, line, column, &seed);
        fputs("\r\n", out);
    }
    long size = ftell(out);
    return fclose(out) == 0 ? size : -1;
}

struct run_time {
    double wall, cpu;
};

static double seconds(const timeval &t) { return (double)t.tv_sec + (double)t.tv_usec * 1e-6; }

// One whole process; its wall-clock time and the CPU time it used.
static bool time_process(char *const *args, run_time *t) {
    timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid;
    int status;
    rusage usage;
    if (posix_spawnp(&pid, args[0], NULL, NULL, args, environ) != 0 ||
        wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    clock_gettime(CLOCK_MONOTONIC, &end);
    t->wall = (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) * 1e-9;
    t->cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return true;
}

static int by_value(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

struct summary {
    double wall_min, wall_median, cpu_min, cpu_median;
};

static summary summarise(const run_time *times, int count) {
    double wall[MAX_ROUNDS], cpu[MAX_ROUNDS];
    for (int i = 0; i < count; i++)
        wall[i] = times[i].wall, cpu[i] = times[i].cpu;
    qsort(wall, (size_t)count, sizeof *wall, by_value);
    qsort(cpu, (size_t)count, sizeof *cpu, by_value);
    return summary{wall[0], wall[count / 2], cpu[0], cpu[count / 2]};
}

// Width and height from a PNG's header; 0x0 when it is not one.
static void png_size(const char *name, unsigned *width, unsigned *height) {
    uint8_t header[24] = {};
    FILE *in = fopen(name, "rb");
    if (in != NULL) {
        if (fread(header, 1, sizeof header, in) != sizeof header) memset(header, 0, sizeof header);
        fclose(in);
    }
    *width = (unsigned)header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19];
    *height = (unsigned)header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23];
}

static long file_size(const char *name) {
    struct stat info;
    return stat(name, &info) == 0 ? (long)info.st_size : -1;
}

// Both contenders on one file, taking turns (the first to run alternates).
static bool compare(const char *label, const char *art, int rounds, const char *render,
                    const char *ansilove) {
    char *ours[] = {(char *)render, (char *)art, (char *)"ours.png", NULL};
    char *theirs[] = {(char *)ansilove,     (char *)"-q", (char *)"-o",
                      (char *)"theirs.png", (char *)art,  NULL};
    run_time our_times[MAX_ROUNDS], their_times[MAX_ROUNDS];
    for (int r = 0; r < rounds; r++) {
        bool ok = r % 2
                      ? time_process(theirs, &their_times[r]) && time_process(ours, &our_times[r])
                      : time_process(ours, &our_times[r]) && time_process(theirs, &their_times[r]);
        if (!ok) {
            printf("%s: a run failed\n", label);
            return false;
        }
    }
    unsigned our_width, our_height, their_width, their_height;
    png_size("ours.png", &our_width, &our_height);
    png_size("theirs.png", &their_width, &their_height);
    summary o = summarise(our_times, rounds), t = summarise(their_times, rounds);
    printf("%s: %ld bytes, %d lines; pictures %ux%u and %ux%u\n", label, file_size(art), ART_LINES,
           our_width, our_height, their_width, their_height);
    printf("  %-15s wall min %7.1f ms median %7.1f ms   cpu min %7.1f ms median %7.1f ms   png "
           "%8ld bytes\n",
           "velmora-render", o.wall_min * 1e3, o.wall_median * 1e3, o.cpu_min * 1e3,
           o.cpu_median * 1e3, file_size("ours.png"));
    printf("  %-15s wall min %7.1f ms median %7.1f ms   cpu min %7.1f ms median %7.1f ms   png "
           "%8ld bytes\n",
           "ansilove", t.wall_min * 1e3, t.wall_median * 1e3, t.cpu_min * 1e3, t.cpu_median * 1e3,
           file_size("theirs.png"));
    printf("  ratio (ansilove / velmora-render): wall min %.2fx median %.2fx, cpu min %.2fx median "
           "%.2fx\n",
           t.wall_min / o.wall_min, t.wall_median / o.wall_median, t.cpu_min / o.cpu_min,
           t.cpu_median / o.cpu_median);
    return our_width == their_width && our_height == their_height;
}

int main(int argc, char **argv) {
    int rounds = argc > 1 ? atoi(argv[1]) : DEFAULT_ROUNDS;
    const char *render = argc > 2 ? argv[2] : VELMORA_RENDER;
    const char *ansilove = argc > 3 ? argv[3] : "ansilove";
    if (rounds < 1 || rounds > MAX_ROUNDS) rounds = DEFAULT_ROUNDS;
    char *absolute_render = realpath(render, NULL);
    if (absolute_render != NULL) render = absolute_render;
    scratch_folder folder("velmora_bench_", true);
    printf("%d rounds, contenders alternating\n", rounds);
    bool same = write_art("COHERENT.ANS", coherent_cell) > 0 &&
                write_art("NOISE.ANS", noise_cell) > 0 &&
                compare("coherent", "COHERENT.ANS", rounds, render, ansilove) &&
                compare("noise", "NOISE.ANS", rounds, render, ansilove);
    free(absolute_render);
    if (!same) printf("the pictures differ in size: not a like-for-like comparison\n");
    return same ? 0 : 1;
}
