// Decoding speed of the same GIF files, in one run: (a) gif_decode onto the
// simulated board's video memory, (b) giflib's DGifSlurp, (c) stb_image.
// Prints each median and the ratios of the peers' medians to ours. Times are
// the thread's processor time (user and system), so that other work on a
// busy machine does not count. A third argument runs one decoder alone (for a
// profiler) and prints its medians.
//   gif_bench FOLDER [REPEATS [ours|giflib|stb]]
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gif.h"
#include "gif_state.h"
#include "graphics.h"
#include "pc/host/board.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#include <stb/stb_image.h>

// giflib's DGifSlurp of the whole file (giflib_peer.cpp).
bool giflib_slurp(const char *path);

namespace {

double now_ms() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double elapsed_ms(const std::function<bool()> &run) {
    double start = now_ms();
    if (!run()) return -1;
    return now_ms() - start;
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Medians of several decoders over the same repeats. The decoders take turns
// within each repeat, so that a change in the machine's load meets them all
// alike. A decoder that fails gives -1.
std::vector<double> median_ms(int repeats, const std::vector<std::function<bool()>> &runs) {
    std::vector<std::vector<double>> times(runs.size());
    for (int i = 0; i < repeats; i++)
        for (size_t d = 0; d < runs.size(); d++)
            times[d].push_back(elapsed_ms(runs[d]));
    std::vector<double> medians;
    for (const std::vector<double> &t : times)
        medians.push_back(*std::min_element(t.begin(), t.end()) < 0 ? -1 : median(t));
    return medians;
}

// The largest mode the board sets for the picture's height, as the viewer
// picks it; the rest of a larger picture is decoded and clipped.
int16_t mode_for(uint16_t height) {
    static const uint16_t heights[] = {200, 400, 480, 600, 768, 1024};
    int16_t mode = 0;
    while (mode < 5 && heights[mode] < height)
        mode++;
    int16_t set = set_graphics_mode(mode);
    while (set < 0 && mode > 0)
        set = set_graphics_mode(--mode);
    return set;
}

bool ours(const std::string &path) {
    return gif_decode(path.c_str(), GIF_CENTRE, GIF_CENTRE, 0, 0) == GIF_OK;
}

bool stb(const std::string &path) {
    int w, h, channels;
    uint8_t *pixels = stbi_load(path.c_str(), &w, &h, &channels, 0);
    stbi_image_free(pixels);
    return pixels != nullptr;
}

std::vector<std::string> pictures(const char *folder) {
    std::vector<std::string> paths;
    if (DIR *dir = opendir(folder)) {
        while (dirent *entry = readdir(dir))
            if (strstr(entry->d_name, ".gif"))
                paths.push_back(std::string(folder) + "/" + entry->d_name);
        closedir(dir);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: gif_bench FOLDER [REPEATS [ours|giflib|stb]]\n");
        return 2;
    }
    int repeats = argc > 2 ? atoi(argv[2]) : 15;
    const char *only = argc > 3 ? argv[3] : nullptr;
    board_reset("adapter=vesa:2048");
    // The board's clock runs free of the wall clock, so that a colour table
    // load does not wait for the next simulated retrace in real time.
    board_set_clock_step_ns(1000000);
    gifd.first_image_done = 1;

    if (only)
        printf("%-28s %6s %7s ms\n", "picture", "mode", only);
    else
        printf("%-28s %6s %10s %10s %10s %8s %8s\n", "picture", "mode", "ours ms", "giflib ms",
               "stb ms", "giflib/", "stb/");
    for (const std::string &path : pictures(argv[1])) {
        uint16_t width = 0, height = 0;
        if (gif_probe(path.c_str(), &width, &height, 0) != GIF_OK) continue;
        int16_t mode = mode_for(height);
        const char *name = strrchr(path.c_str(), '/') + 1;
        std::vector<std::function<bool()>> runs = {
            [&] { return ours(path); },
            [&] { return giflib_slurp(path.c_str()); },
            [&] { return stb(path); },
        };
        if (only) {
            size_t pick = strcmp(only, "giflib") == 0 ? 1 : strcmp(only, "stb") == 0 ? 2 : 0;
            printf("%-28s %6d %10.3f\n", name, mode, median_ms(repeats, {runs[pick]})[0]);
            continue;
        }
        std::vector<double> ms = median_ms(repeats, runs);
        printf("%-28s %6d %10.3f %10.3f %10.3f %7.2fx %7.2fx\n", name, mode, ms[0], ms[1], ms[2],
               ms[1] / ms[0], ms[2] / ms[0]);
    }
    return 0;
}
