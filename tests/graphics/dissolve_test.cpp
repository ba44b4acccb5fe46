// The dissolve's order: which pixels of the new picture each of its first
// steps shows.
#include <vector>

#include "graphics_fixture.h"
#include "pc/pc.h"

namespace {

enum { ROW_BYTES = 320, SHOWN = 0xFF, STEPS_WATCHED = 4 };

// The screen after each step the dissolve asked to go on after.
std::vector<std::vector<uint8_t>> screens;

bool watch_step() {
    const uint8_t *memory = board_video_memory();
    screens.emplace_back(memory, memory + OFFSCREEN_BYTES);
    return screens.size() == STEPS_WATCHED;
}

// Offset 0 comes first, then the states of the 16-bit shift register from 1
// (x^16 + x^14 + x^13 + x^11 + 1, shifting right: an odd state takes in the
// taps, B400h), 1024 a step; states from 64000 on show nothing. Worked by
// hand, the states begin 1, B400h (46080), 5A00h, 2D00h, 1680h, B40h, 5A0h,
// 2D0h, 168h (360), B4h (180), 5Ah (90), 2Dh (45), B416h: so row 0 (offsets
// below 320) gets 0, 1, 180, 90 and 45 in the first step, which the first
// line of the table holds with the rest of the step's. Any other register,
// full-length or not, scatters other pixels first.
TEST(Dissolve, FirstStepsShowPixelsInTheShiftRegistersOrder) {
    const struct {
        std::vector<int> row_0;  // offsets below 320 that the step shows
        int shown;               // pixels the step shows
    } steps[STEPS_WATCHED] = {
        {{0, 1, 13, 26, 45, 52, 90, 104, 109, 163, 180, 208, 218, 291, 305}, 1001},
        {{61, 81, 122, 137, 162, 244, 274, 281, 289, 319}, 1002},
        {{151, 302}, 1002},
        {{27, 54, 108, 216}, 996},
    };
    start_board("adapter=vga");
    board_set_clock_step_ns(1000000);  // retrace waits without real time
    ASSERT_EQ(set_graphics_mode(0), 0);
    hold_palette(false);
    ASSERT_TRUE(begin_offscreen());
    far_fill(offscreen_segment, 0, SHOWN, OFFSCREEN_BYTES);
    screens.clear();
    EXPECT_FALSE(dissolve_offscreen(watch_step));
    ASSERT_EQ(screens.size(), (size_t)STEPS_WATCHED);

    int shown_before = 0;
    std::vector<bool> in_row_before(ROW_BYTES, false);
    for (int step = 0; step < STEPS_WATCHED; step++) {
        const std::vector<uint8_t> &screen = screens[step];
        std::vector<int> row_0;
        for (int x = 0; x < ROW_BYTES; x++)
            if (screen[x] == SHOWN && !in_row_before[x])
                row_0.push_back(x), in_row_before[x] = true;
        int shown = 0;
        for (uint8_t pixel : screen)
            shown += pixel == SHOWN;
        EXPECT_EQ(row_0, steps[step].row_0) << "step " << step + 1;
        EXPECT_EQ(shown - shown_before, steps[step].shown) << "step " << step + 1;
        shown_before = shown;
    }
}

}  // namespace
