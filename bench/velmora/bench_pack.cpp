// VELMORA's file list in a ZIP pack against the same files in a folder, on
// the simulated board: the first build (in the pack, its directory read
// too) and the median of later rounds. The files are 2 KB of art and a
// SAUCE record with long names, and one larger file the list leaves out
// (BIG_BYTES); the pack is made by zip. With "keep", the folder and the
// pack stay in a folder pbXXXXXX here, to time whole programs on them.
//   velmora_pack_bench [ROUNDS] [FILES] [keep]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "file_list.h"
#include "pc/host/board.h"
#include "pc/pc.h"
#include "tests/support/scratch_folder.h"

enum { DEFAULT_FILES = 300, DEFAULT_ROUNDS = 21, BIG_BYTES = 4 << 20 };

static const char *const EXTENSIONS[] = {"ANS", "ASC", "TXT", "PCX", "PCB"};

static double now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void write_file(const std::string &name, const std::string &art, int k) {
    std::string record = "SAUCE00Piece " + std::to_string(k);
    record.resize(42, ' ');
    record += "Bench";
    record.resize(128, '\0');
    FILE *f = fopen(name.c_str(), "wb");
    if (f == nullptr) exit(1);
    fwrite(art.data(), 1, art.size(), f);
    fwrite(record.data(), 1, record.size(), f);
    fclose(f);
}

// count - 1 small pieces and BIG.BIN in art/, and the same as pack.zip.
static void make_art(int count) {
    if (system("mkdir art") != 0) exit(1);
    for (int k = 0; k + 1 < count; k++) {
        char name[48];
        snprintf(name, sizeof name, "art/Art piece %05d.%s", (k * 7919) % 100000,
                 EXTENSIONS[k % 5]);
        std::string art;
        for (int line = 0; art.size() < 2048; line++)
            art += "\x1b[1;3" + std::to_string(line % 8) + "m\xdb\xb2\xb1 piece " +
                   std::to_string(k) + "\r\n";
        write_file(name, art, k);
    }
    std::string big;
    while (big.size() < BIG_BYTES)
        big += "\x1b[0;44mA larger piece, line after line\r\n";
    write_file("art/BIG.BIN", big, count);
    if (system("cd art && zip -q -X ../pack.zip *") != 0) exit(1);
}

// Build times in the folder named, in ms: the first and the median of the
// rounds after it.
static void time_builds(const char *folder, int rounds, double *first, double *median) {
    board_reset("");
    if (dos_change_directory(folder) != DOS_OK) exit(1);
    std::vector<double> times;
    for (int r = 0; r <= rounds; r++) {
        double start = now_ms();
        build_file_list();
        times.push_back(now_ms() - start);
    }
    *first = times[0];
    times.erase(times.begin());
    std::sort(times.begin(), times.end());
    *median = times[times.size() / 2];
    if (dos_change_directory("..") != DOS_OK) exit(1);
}

int main(int argc, char **argv) {
    int rounds = argc > 1 ? atoi(argv[1]) : DEFAULT_ROUNDS;
    int count = argc > 2 ? atoi(argv[2]) : DEFAULT_FILES;
    if (rounds < 1) rounds = DEFAULT_ROUNDS;
    if (count < 2) count = DEFAULT_FILES;
    bool keep = argc > 3 && strcmp(argv[3], "keep") == 0;
    char kept_folder[] = "pbXXXXXX";
    if (keep && (mkdtemp(kept_folder) == nullptr || chdir(kept_folder) != 0)) exit(1);
    scratch_folder scratch("pb", !keep);
    make_art(count);
    double folder_first, folder_median, pack_first, pack_median;
    time_builds("ART", rounds, &folder_first, &folder_median);
    int listed = files.count;
    time_builds("PACK.ZIP", rounds, &pack_first, &pack_median);
    printf("file list of %d files (%d entries), first build and median of %d more:\n", count,
           listed, rounds);
    printf("  folder: %.2f ms, %.2f ms\n", folder_first, folder_median);
    printf("  pack:   %.2f ms, %.2f ms (%d entries; %.2fx and %.2fx the folder's)\n", pack_first,
           pack_median, files.count, pack_first / folder_first, pack_median / folder_median);
    return 0;
}
