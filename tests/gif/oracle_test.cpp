// Every fixture decodes to exactly the indices giflib finds, composited image
// over image at the computed placement, with the background around the
// logical screen, and the DAC holds the converted colour tables.
#include <gtest/gtest.h>

#include "gif.h"
#include "gif_board.h"
#include "gif_fixtures.h"
#include "gif_oracle.h"

namespace {

class Oracle : public testing::TestWithParam<oracle_case> {};

TEST_P(Oracle, ScreenAndDacMatchGiflib) {
    const oracle_case &c = GetParam();
    bytes data = c.make();
    ASSERT_FALSE(data.empty());
    start_board(c.mode);
    board_screen before = read_screen();
    bytes oracle_input = data;
    if (c.missing_trailer) oracle_input.push_back(0x3B);
    expected_screen expected = giflib_screen(oracle_input, before.width, before.height, c.x, c.y,
                                             c.autoscale != 0, before.dac);
    ASSERT_TRUE(expected.decoded) << "giflib: " << expected.error;

    ASSERT_EQ(decode_bytes(data, c.x, c.y, c.autoscale), GIF_OK);
    board_screen screen = read_screen();
    for (int y = 0; y < screen.height; y++)
        ASSERT_EQ(screen_row(screen, y),
                  bytes(expected.pixels.begin() + (long)y * screen.width,
                        expected.pixels.begin() + (long)(y + 1) * screen.width))
            << "screen row " << y;
    EXPECT_EQ(screen.dac, expected.dac);
}

std::string case_name(const testing::TestParamInfo<oracle_case> &info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(OwnEncoder, Oracle, testing::ValuesIn(own_fixtures()), case_name);
INSTANTIATE_TEST_SUITE_P(ImageMagick, Oracle,
                         testing::ValuesIn(folder_fixtures(MAGICK_FIXTURES, "magick_")), case_name);

}  // namespace
