// Arbitrary bytes as a GIF file, decoded onto the simulated board in
// 320x200: every input must end with a result code, inside its buffers, and
// the maker's check of it with the same.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "gif.h"
#include "gif_state.h"
#include "graphics.h"
#include "pc/host/board.h"
#include "tests/support/scratch_folder.h"

static std::string input_path;

// The input file sits alone in a private folder in memory, removed at exit:
// the board resolves names as DOS does, by listing each folder on the way.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    static scratch_folder folder("gif-fuzz-", false, memory_root());
    input_path = folder.file("INPUT.GIF");
    board_reset("adapter=vesa:2048");
    board_set_clock_step_ns(1000000);  // retrace waits without real time
    set_graphics_mode(0);
    return 0;
}

// Odd-sized inputs are decoded with autoscale, and every input as the first
// image of a run, so that progressive rows are exercised too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FILE *file = fopen(input_path.c_str(), "wb");
    if (!file) return 0;
    fwrite(data, 1, size, file);
    fclose(file);
    gifd.first_image_done = 0;
    int16_t result = gif_decode(input_path.c_str(), -1, -1, 0, (int16_t)(size & 1));
    if (result != GIF_OK && result != GIF_ERR_DATA && result != GIF_ERR_NOT_GIF) __builtin_trap();
    gif_report report;
    if (gif_check(input_path.c_str(), &report) != result) __builtin_trap();
    return 0;
}
