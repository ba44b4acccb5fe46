// compare_screen: whether a board snapshot (indexed PNG) shows what a DOS
// run left in video memory and the DAC, as the graphics diagnostic saved
// them: the screen at INFO's width, height and pitch, and the 6-bit DAC.
//
//   compare_screen SNAPSHOT.png INFO DUMP DAC
#include <stdio.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "png_read.h"

static std::vector<uint8_t> read_bytes(const char *path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int main(int argc, char **argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: compare_screen SNAPSHOT.png INFO DUMP DAC\n");
        return 2;
    }
    png_picture shown;
    int mode = 0, width = 0, height = 0, pitch = 0;
    FILE *info = fopen(argv[2], "r");
    bool described = info && fscanf(info, "mode %d width %d height %d pitch %d", &mode, &width,
                                    &height, &pitch) == 4;
    if (info) fclose(info);
    std::vector<uint8_t> dump = read_bytes(argv[3]), dac = read_bytes(argv[4]);
    if (!read_indexed_png(argv[1], &shown) || !described || dac.size() != 768) {
        fprintf(stderr, "compare_screen: cannot read the snapshot, INFO or DAC\n");
        return 2;
    }
    if (shown.width != width || shown.height != height || dump.size() < (size_t)height * pitch) {
        fprintf(stderr, "compare_screen: board %dx%d, DOS %dx%d (pitch %d, %zu bytes)\n",
                shown.width, shown.height, width, height, pitch, dump.size());
        return 1;
    }
    long differing = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            differing += shown.indices[(size_t)y * width + x] != dump[(size_t)y * pitch + x];
    int colours = 0;
    for (int i = 0; i < 768; i++)
        colours += shown.palette[i] != (uint8_t)(dac[i] << 2 | dac[i] >> 4);
    if (differing || colours) {
        fprintf(stderr, "compare_screen: %ld pixels and %d DAC components differ\n", differing,
                colours);
        return 1;
    }
    printf("same screen: mode %d, %dx%d\n", mode, width, height);
    return 0;
}
