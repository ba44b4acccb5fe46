#include "gif_board.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "gif.h"
#include "graphics.h"
#include "pc/host/board.h"
#include "tests/support/scratch_folder.h"

void start_board(int16_t mode) {
    board_reset("adapter=vesa:2048");
    board_set_clock_step_ns(1000000);  // retrace waits without real time
    ASSERT_EQ(set_graphics_mode(mode), mode) << "the board cannot set mode " << mode;
}

board_screen read_screen() {
    board_screen screen;
    screen.width = get_max_x() + 1;
    screen.height = get_max_y() + 1;
    const uint8_t *memory = board_video_memory();
    screen.pixels.assign(memory, memory + (size_t)screen.width * screen.height);
    for (int i = 0; i < 256; i++) {
        uint8_t rgb[3];
        board_dac((uint8_t)i, rgb);
        screen.dac.insert(screen.dac.end(), rgb, rgb + 3);
    }
    return screen;
}

// A scratch folder of this process, removed when it ends.
std::string scratch_path(const std::string &name) {
    static scratch_folder folder("gif-tests-");
    return folder.file(name);
}

int16_t decode_bytes(const bytes &data, int16_t x, int16_t y, int16_t autoscale) {
    std::string path = scratch_path("PICTURE.GIF");
    write_file(path, data);
    return gif_decode(path.c_str(), x, y, 0, autoscale);
}

int16_t check_bytes(const bytes &data, gif_report *report) {
    std::string path = scratch_path("CHECKED.GIF");
    write_file(path, data);
    return gif_check(path.c_str(), report);
}

bytes screen_row(const board_screen &screen, int y, int x, int count) {
    if (count < 0) count = screen.width - x;
    auto start = screen.pixels.begin() + (long)y * screen.width + x;
    return bytes(start, start + count);
}
