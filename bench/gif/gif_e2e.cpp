// End to end, whole process against whole process: for each GIF file in a
// folder, the program the maker produces from it (run headless until Escape),
// the giflib program and the stb_image program (each decodes the file to
// memory and exits). The three take turns within each round, so that a change
// in the machine's load meets them alike. Prints min and median of wall time
// and of processor time (user and system, from wait4) per contender, and the
// peers' medians over ours (above 1: ours is faster).
//   gif_e2e MAKER FOLDER [ROUNDS]
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The produced program's board: no display, and Escape for its key wait.
const char BOARD_SETTINGS[] = "PCBOARD=display=none keys=esc";

struct Times {
    double wall_ms = -1;
    double cpu_ms = -1;
};

double monotonic_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double timeval_ms(const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

// Runs ARGV[0] with its output thrown away, in folder DIR, with the board's
// settings in the environment. Times are -1 when it does not exit with 0.
Times run(const std::vector<std::string> &argv, const char *dir) {
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    double start = monotonic_ms();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(dir) != 0) _exit(127);
        putenv(const_cast<char *>(BOARD_SETTINGS));
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage;
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return {};
    Times times;
    times.wall_ms = monotonic_ms() - start;
    times.cpu_ms = timeval_ms(usage.ru_utime) + timeval_ms(usage.ru_stime);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return times;
}

struct Summary {
    double min = -1;
    double median = -1;
};

Summary summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    if (values.empty() || values[0] < 0) return {};
    return {values[0], values[values.size() / 2]};
}

std::vector<std::string> pictures(const std::string &folder) {
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir))
            if (strstr(entry->d_name, ".gif")) names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string absolute(const char *path) {
    char resolved[PATH_MAX];
    return realpath(path, resolved) ? resolved : "";
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: gif_e2e MAKER FOLDER [ROUNDS]\n");
        return 2;
    }
    std::string maker = absolute(argv[1]);
    std::string folder = absolute(argv[2]);
    int rounds = argc > 3 ? atoi(argv[3]) : 15;
    if (maker.empty() || folder.empty() || rounds < 1) {
        fprintf(stderr, "gif_e2e: no such maker or folder, or no rounds\n");
        return 2;
    }
    char scratch[] = "/tmp/gif_e2e.XXXXXX";
    if (!mkdtemp(scratch)) {
        perror("gif_e2e: scratch folder");
        return 1;
    }
    const char *contenders[] = {"produced", "giflib", "stb_image"};
    const int count = sizeof contenders / sizeof contenders[0];

    printf("%d rounds; wall and cpu in ms, min/median; peer/ours of the medians\n", rounds);
    printf("%-26s %-10s %17s %17s %8s %8s\n", "picture", "contender", "wall", "cpu", "wall x",
           "cpu x");
    for (const std::string &name : pictures(folder)) {
        std::string path = folder + "/" + name;
        std::string program = std::string(scratch) + "/SHOW.EXE";
        if (run({maker, path, "SHOW.EXE"}, scratch).wall_ms < 0) {
            printf("%-26s the maker failed\n", name.c_str());
            continue;
        }
        const std::vector<std::string> commands[count] = {
            {program},
            {GIFLIB_PROGRAM, path},
            {STB_PROGRAM, path},
        };
        std::vector<double> wall[count], cpu[count];
        for (int r = 0; r < rounds; r++)
            for (int c = 0; c < count; c++) {
                Times t = run(commands[c], scratch);
                wall[c].push_back(t.wall_ms);
                cpu[c].push_back(t.cpu_ms);
            }
        Summary ours_wall = summarise(wall[0]), ours_cpu = summarise(cpu[0]);
        for (int c = 0; c < count; c++) {
            Summary w = summarise(wall[c]), u = summarise(cpu[c]);
            printf("%-26s %-10s %8.2f %8.2f %8.2f %8.2f", c ? "" : name.c_str(), contenders[c],
                   w.min, w.median, u.min, u.median);
            if (c)
                printf(" %7.2fx %7.2fx", w.median / ours_wall.median, u.median / ours_cpu.median);
            printf("\n");
        }
        unlink(program.c_str());
    }
    rmdir(scratch);
    return 0;
}
