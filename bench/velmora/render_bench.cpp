// velmora-render against ansilove on the generated art pack, whole process
// against whole process, same inputs, taking turns (the order rotates every
// round), several rounds; prints the minimum and median CPU time (user and
// system of the children, from wait4) and wall-clock time of each contender:
//   1. the 150-piece pack, one process per piece, for both;
//   2. the pack in one batch run of ours ("-o DIR FILE...", when its help
//      offers it) against ansilove one process per piece;
//   3. the 3,000-line piece;
//   4. a one-line piece (start-up cost);
//   5. with ART_FOLDER, the art below it (published packs, unpacked): one
//      process a piece and one batch run of ours against ansilove one
//      process a piece.
// Then the PNG sizes of both on the pack, in total and piece by piece.
//   velmora_render_bench [ROUNDS] [VELMORA_RENDER] [ANSILOVE] [ART_FOLDER]
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/velmora/bench_art.h"
#include "tests/support/scratch_folder.h"

extern char **environ;

enum {
    DEFAULT_ROUNDS = 5,
    MAX_ROUNDS = 101,
    ONE_LINE_ROUNDS_FACTOR = 10,  // the one-line piece is cheap: more rounds
};

#ifndef VELMORA_RENDER
#define VELMORA_RENDER "velmora-render"
#endif

// The words of the help text that announce the batch form.
static const char BATCH_USAGE[] = "-o DIR";
static const char OURS[] = "ours", THEIRS[] = "theirs", BATCH[] = "batch";
static const char REAL_OURS[] = "real_ours", REAL_THEIRS[] = "real_theirs",
                  REAL_BATCH[] = "real_batch";
// The extensions the renderer draws from a folder, in any case.
static const char *const ART_EXTENSIONS[] = {"ans", "ice", "asc", "bin", "xb",  "adf",
                                             "idf", "tnd", "pcb", "nfo", "diz", "txt"};

typedef std::vector<std::string> command;

struct run_time {
    double wall, cpu;
};

static double seconds(const timeval &t) { return (double)t.tv_sec + (double)t.tv_usec * 1e-6; }

static double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// Runs one process with its standard output sent to OUTPUT; the CPU time it
// used is added to *CPU. False when it cannot start or does not exit with 0.
static bool run_process(const command &words, const char *output, double *cpu) {
    std::vector<char *> args;
    for (const std::string &word : words)
        args.push_back((char *)word.c_str());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid;
    int status = 0;
    rusage usage;
    bool started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started || wait4(pid, &status, 0, &usage) != pid) return false;
    *cpu += seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A job is one or more processes run one after another; its time is their
// CPU time summed and the wall-clock time from the first start to the last
// end. Failed processes are counted.
struct job {
    const char *name;
    std::vector<command> processes;
    std::vector<run_time> times;
    int failures;
};

static void run_job(job *j) {
    run_time t = {0, 0};
    double start = now();
    for (const command &words : j->processes)
        if (!run_process(words, "/dev/null", &t.cpu)) j->failures++;
    t.wall = now() - start;
    j->times.push_back(t);
}

// Every round runs each job once, the first job rotating from round to round.
static void take_turns(std::vector<job *> jobs, int rounds) {
    for (int r = 0; r < rounds; r++)
        for (size_t k = 0; k < jobs.size(); k++)
            run_job(jobs[(k + (size_t)r) % jobs.size()]);
}

struct summary {
    double cpu_min, cpu_median, wall_min, wall_median;
};

static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

static summary summarise(const job &j) {
    std::vector<double> cpu, wall;
    for (const run_time &t : j.times)
        cpu.push_back(t.cpu), wall.push_back(t.wall);
    return summary{*std::min_element(cpu.begin(), cpu.end()), median(cpu),
                   *std::min_element(wall.begin(), wall.end()), median(wall)};
}

static void print_job(const job &j, const char *label) {
    summary s = summarise(j);
    printf("  %-26s cpu min %9.2f ms median %9.2f ms   wall min %9.2f ms median %9.2f ms", label,
           s.cpu_min * 1e3, s.cpu_median * 1e3, s.wall_min * 1e3, s.wall_median * 1e3);
    if (j.failures > 0) printf("   (%d failed runs)", j.failures);
    printf("\n");
}

// How many times faster ours is than theirs, by CPU and by wall time.
static void print_ratio(const job &ours, const job &theirs) {
    summary o = summarise(ours), t = summarise(theirs);
    printf("  ansilove / %-15s cpu min %.2fx median %.2fx   wall min %.2fx median %.2fx\n",
           ours.name, t.cpu_min / o.cpu_min, t.cpu_median / o.cpu_median, t.wall_min / o.wall_min,
           t.wall_median / o.wall_median);
}

// ---- The contenders' commands -------------------------------------------------------

static command ours_one(const char *render, const std::string &art, const std::string &png) {
    return command{render, art, png};
}

static command theirs_one(const char *ansilove, const std::string &art, const std::string &png) {
    return command{ansilove, "-q", "-S", "-o", png, art};
}

// Whether our renderer's help offers the batch form "-o DIR FILE...".
static bool offers_batch(const char *render) {
    double ignored = 0;
    if (!run_process(command{render, "--help"}, "help.txt", &ignored)) return false;
    FILE *in = fopen("help.txt", "r");
    if (in == nullptr) return false;
    char text[8192];
    size_t size = fread(text, 1, sizeof text - 1, in);
    fclose(in);
    text[size] = '\0';
    return strstr(text, BATCH_USAGE) != nullptr;
}

// The pack's file names, sorted.
static std::vector<std::string> pack_files(const char *folder) {
    std::vector<std::string> names;
    DIR *d = opendir(folder);
    if (d == nullptr) return names;
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Whether a name ends in one of the art extensions.
static bool is_art_name(const char *name) {
    const char *dot = strrchr(name, '.');
    if (dot == nullptr) return false;
    for (const char *extension : ART_EXTENSIONS)
        if (strcasecmp(dot + 1, extension) == 0) return true;
    return false;
}

// The art files below a folder, sub-folders walked, as sorted paths.
static void find_art(const std::string &folder, std::vector<std::string> *paths) {
    DIR *d = opendir(folder.c_str());
    if (d == nullptr) return;
    while (dirent *e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string path = folder + "/" + e->d_name;
        struct stat info;
        if (stat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode))
            find_art(path, paths);
        else if (S_ISREG(info.st_mode) && is_art_name(e->d_name))
            paths->push_back(path);
    }
    closedir(d);
    std::sort(paths->begin(), paths->end());
}

// ---- PNG sizes ----------------------------------------------------------------------

static long file_size(const std::string &name) {
    struct stat info;
    return stat(name.c_str(), &info) == 0 ? (long)info.st_size : -1;
}

// Width and height from a PNG's header; 0x0 when it is not one.
static void png_size(const std::string &name, unsigned *width, unsigned *height) {
    unsigned char header[24] = {};
    FILE *in = fopen(name.c_str(), "rb");
    if (in != nullptr) {
        if (fread(header, 1, sizeof header, in) != sizeof header) memset(header, 0, sizeof header);
        fclose(in);
    }
    *width = (unsigned)header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19];
    *height = (unsigned)header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23];
}

// Totals of both contenders' pictures of the pack; the pieces where ours
// is larger or the pictures' sizes differ are named.
static void compare_pictures(const std::vector<std::string> &names) {
    long our_total = 0, their_total = 0;
    int larger = 0, other_size = 0;
    for (const std::string &name : names) {
        std::string ours = std::string(OURS) + "/" + name + ".png",
                    theirs = std::string(THEIRS) + "/" + name + ".png";
        long our_bytes = file_size(ours), their_bytes = file_size(theirs);
        unsigned ow, oh, tw, th;
        png_size(ours, &ow, &oh), png_size(theirs, &tw, &th);
        our_total += our_bytes > 0 ? our_bytes : 0;
        their_total += their_bytes > 0 ? their_bytes : 0;
        bool bigger = our_bytes > their_bytes, differs = ow != tw || oh != th;
        larger += bigger, other_size += differs;
        if (bigger || differs)
            printf("    %-12s ours %4ux%-5u %8ld bytes   ansilove %4ux%-5u %8ld bytes\n",
                   name.c_str(), ow, oh, our_bytes, tw, th, their_bytes);
    }
    printf("  PNG bytes on the pack: ours %ld, ansilove %ld (ours / ansilove %.3f); ours larger "
           "on %d pieces, picture sizes differ on %d\n",
           our_total, their_total, (double)our_total / (double)their_total, larger, other_size);
}

// ---- The four comparisons -----------------------------------------------------------

static void bench_pack(const char *render, const char *ansilove, bool batch, int rounds) {
    std::vector<std::string> names = pack_files(BENCH_PACK_FOLDER);
    job ours = {"velmora-render", {}, {}, 0}, theirs = {"ansilove", {}, {}, 0};
    job batched = {"velmora-render batch", {}, {}, 0};
    command all{render, "-o", BATCH};
    for (const std::string &name : names) {
        std::string art = std::string(BENCH_PACK_FOLDER) + "/" + name;
        ours.processes.push_back(ours_one(render, art, std::string(OURS) + "/" + name + ".png"));
        theirs.processes.push_back(
            theirs_one(ansilove, art, std::string(THEIRS) + "/" + name + ".png"));
        all.push_back(art);
    }
    batched.processes.push_back(all);
    std::vector<job *> jobs = {&ours, &theirs};
    if (batch) jobs.push_back(&batched);
    take_turns(jobs, rounds);
    printf("1. the pack, %zu pieces, one process a piece:\n", names.size());
    print_job(ours, "velmora-render");
    print_job(theirs, "ansilove");
    print_ratio(ours, theirs);
    printf("2. the pack in one run of ours:\n");
    if (batch) {
        print_job(batched, "velmora-render -o DIR ...");
        print_job(theirs, "ansilove (one a piece)");
        print_ratio(batched, theirs);
    } else {
        printf("  velmora-render's help does not offer \"%s FILE...\": not measured\n",
               BATCH_USAGE);
    }
    compare_pictures(names);
}

static void bench_piece(const char *label, const char *art, const char *render,
                        const char *ansilove, int rounds) {
    std::string name = std::string(art) + ".png";
    job ours = {"velmora-render", {ours_one(render, art, std::string(OURS) + "/" + name)}, {}, 0};
    job theirs = {"ansilove", {theirs_one(ansilove, art, std::string(THEIRS) + "/" + name)}, {}, 0};
    take_turns({&ours, &theirs}, rounds);
    unsigned ow, oh, tw, th;
    png_size(std::string(OURS) + "/" + name, &ow, &oh);
    png_size(std::string(THEIRS) + "/" + name, &tw, &th);
    printf("%s (%ld bytes; pictures %ux%u and %ux%u), %d rounds:\n", label, file_size(art), ow, oh,
           tw, th, rounds);
    print_job(ours, "velmora-render");
    print_job(theirs, "ansilove");
    print_ratio(ours, theirs);
}

// Published art: the pieces below the folder, each picture named by its
// number (two packs may hold pieces of one name).
static void bench_real_art(const char *art_folder, const char *render, const char *ansilove,
                           int rounds) {
    std::vector<std::string> paths;
    find_art(art_folder, &paths);
    if (paths.empty()) {
        printf("5. published art: no art below %s\n", art_folder);
        return;
    }
    job ours = {"velmora-render", {}, {}, 0}, theirs = {"ansilove", {}, {}, 0};
    job batched = {"velmora-render batch", {}, {}, 0};
    command all{render, "-q", "-o", REAL_BATCH};
    long bytes = 0;
    for (size_t i = 0; i < paths.size(); i++) {
        char png[32];
        snprintf(png, sizeof png, "%04zu.png", i);
        ours.processes.push_back(ours_one(render, paths[i], std::string(REAL_OURS) + "/" + png));
        theirs.processes.push_back(
            theirs_one(ansilove, paths[i], std::string(REAL_THEIRS) + "/" + png));
        all.push_back(paths[i]);
        bytes += file_size(paths[i]);
    }
    batched.processes.push_back(all);
    take_turns({&ours, &theirs, &batched}, rounds);
    printf("5. published art below %s, %zu pieces (%ld bytes), %d rounds:\n", art_folder,
           paths.size(), bytes, rounds);
    print_job(ours, "velmora-render");
    print_job(batched, "velmora-render -o DIR ...");
    print_job(theirs, "ansilove (one a piece)");
    print_ratio(ours, theirs);
    print_ratio(batched, theirs);
}

int main(int argc, char **argv) {
    int rounds = argc > 1 ? atoi(argv[1]) : DEFAULT_ROUNDS;
    const char *render = argc > 2 ? argv[2] : VELMORA_RENDER;
    const char *ansilove = argc > 3 ? argv[3] : "ansilove";
    if (rounds < 1 || rounds > MAX_ROUNDS) rounds = DEFAULT_ROUNDS;
    char *absolute_render = realpath(render, nullptr);
    if (absolute_render != nullptr) render = absolute_render;
    char *art_folder = argc > 4 ? realpath(argv[4], nullptr) : nullptr;
    if (argc > 4 && art_folder == nullptr) {
        perror(argv[4]);
        return 1;
    }
    scratch_folder folder("velmora_render_bench_", true);
    if (!write_bench_art(".") || mkdir(OURS, 0755) != 0 || mkdir(THEIRS, 0755) != 0 ||
        mkdir(BATCH, 0755) != 0 || mkdir(REAL_OURS, 0755) != 0 || mkdir(REAL_THEIRS, 0755) != 0) {
        perror("writing the benchmark's art");
        return 1;
    }
    bool batch = offers_batch(render);
    printf("%s against %s, %d rounds, turns rotating; CPU is user + system of the children\n",
           render, ansilove, rounds);
    bench_pack(render, ansilove, batch, rounds);
    bench_piece("3. the 3,000-line piece", BENCH_LONG_PIECE, render, ansilove, rounds);
    bench_piece("4. the one-line piece", BENCH_ONE_LINE, render, ansilove,
                std::min(rounds * ONE_LINE_ROUNDS_FACTOR, (int)MAX_ROUNDS));
    if (art_folder != nullptr) bench_real_art(art_folder, render, ansilove, rounds);
    free(art_folder);
    free(absolute_render);
    return 0;
}
