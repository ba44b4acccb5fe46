// The screen side of the decoder: placement, colour conversion into the DAC,
// background margins and the interlaced row order.
#include <gtest/gtest.h>

#include <algorithm>

#include "gif.h"
#include "gif_board.h"
#include "gif_fixtures.h"
#include "gif_state.h"

namespace {

// One placement row: screen and logical sizes, the requested x, y and autoscale, then the scale
// and origin that gifd_compute_placement should store; -1 for x or y asks for centring on that
// axis.
struct placement_case {
    int16_t screen_w, screen_h;
    uint16_t logical_w, logical_h;
    int16_t x, y, autoscale;
    int16_t scale, origin_x, origin_y;
};

TEST(Placement, ScaleAndOrigin) {
    const placement_case cases[] = {
        {640, 480, 477, 363, -1, -1, 0, 1, 81, 58},
        {640, 480, 477, 363, -1, -1, 1, 1, 81, 58},
        {640, 480, 320, 200, -1, -1, 1, 2, 0, 40},
        {800, 600, 1280, 1024, -1, -1, 1, 1, -240, -212},
        {800, 600, 1281, 1023, -1, -1, 0, 1, -240, -211},  // truncates toward zero
        {320, 200, 100, 60, -1, -1, 1, 3, 10, 10},
        {320, 200, 100, 60, 7, 9, 1, 3, 7, 9},
        {320, 200, 100, 60, 7, -1, 0, 1, 7, 70},
        {320, 200, 0, 60, -1, -1, 1, 1, 160, 70},  // a zero side: no factor, scale 1
        {320, 200, 0, 0, -1, -1, 1, 1, 160, 100},
        {320, 200, 65535, 65535, -1, -1, 1, 1, -32607, -32667},
    };
    for (const auto &c : cases) {
        // The results come back through the shared gifd state, not a return value. Worked row:
        // 320x200 on 640x480 with autoscale scales by 2 to 640x400, so the origin is (640-640)/2 =
        // 0 and (480-400)/2 = 40.
        gifd_compute_placement(c.screen_w, c.screen_h, c.logical_w, c.logical_h, c.x, c.y,
                               c.autoscale);
        EXPECT_EQ(gifd.scale, c.scale) << c.logical_w << "x" << c.logical_h << " on " << c.screen_w;
        EXPECT_EQ(gifd.origin_x, c.origin_x)
            << c.logical_w << "x" << c.logical_h << " on " << c.screen_w;
        EXPECT_EQ(gifd.origin_y, c.origin_y)
            << c.logical_w << "x" << c.logical_h << " on " << c.screen_w;
    }
}

// A picture of only a logical screen descriptor and a global table whose
// entries all have the component value at red, green and blue.
bytes table_only_picture(int bits, int resolution, const bytes &components) {
    gif_spec spec;
    spec.width = spec.height = 10;
    spec.global_bits = bits;
    spec.colour_resolution = resolution;
    // Three bytes per entry: i / 3 is the entry number, so entry n gets components[n % size] for
    // red, green and blue, and a short list repeats across the whole table.
    for (size_t i = 0; i < (size_t)3 << bits; i++)
        spec.global_table.push_back(components[i / 3 % components.size()]);
    return encode_gif(spec);
}

// Each row sets the table size and colour resolution and lists input components beside the DAC
// values they should become. In the 3-bit, resolution-2 row, 0x20 is step 1 of 7 and expects 9, a
// seventh of 63.
TEST(ColourTable, ConversionByResolution) {
    const struct {
        int bits, resolution;
        bytes in, out;
    } cases[] = {
        {8, 7, {255, 0, 0x80, 3}, {63, 0, 32, 0}},
        {4, 1, {0x40, 0x80, 0xC0, 0x3F}, {21, 42, 63, 0}},
        {8, 1, {0x40, 0x80, 0xC0, 0xFF}, {16, 32, 48, 63}},  // 6 bits < 8: divided by 4
        {1, 0, {0x7F, 0x80}, {0, 63}},
        {3, 2, {0x00, 0x20, 0x40, 0x60, 0x80, 0xA0, 0xC0, 0xE0}, {0, 9, 18, 27, 36, 45, 54, 63}},
        {4, 3, {0x00, 0x10, 0x20, 0x30, 0x40, 0xE0, 0xF0, 0x0F}, {0, 4, 8, 12, 17, 59, 63, 0}},
        {5, 4, {0x00, 0x08, 0x78, 0x80, 0xF8, 0x07, 0xFF, 0x10}, {0, 2, 30, 33, 63, 0, 63, 4}},
        {6, 5, {0xFF, 0x83, 0x04, 0x03}, {63, 32, 1, 0}},
    };
    for (const auto &c : cases) {
        start_board(MODE_320x200);
        board_screen before = read_screen();
        // The picture has no image, so decoding must do its work through the colour table and the
        // background alone.
        ASSERT_EQ(decode_bytes(table_only_picture(c.bits, c.resolution, c.in)), GIF_OK);
        board_screen after = read_screen();
        int colours = 1 << c.bits;
        for (int i = 0; i < colours; i++)
            for (int k = 0; k < 3; k++)
                EXPECT_EQ(after.dac[(size_t)i * 3 + k], c.out[(size_t)i % c.out.size()])
                    << "bits " << c.bits << " resolution " << c.resolution << " entry " << i;
        // Registers from entry 2^bits on are compared with the board's state before the decode.
        EXPECT_TRUE(std::equal(after.dac.begin() + colours * 3, after.dac.end(),
                               before.dac.begin() + colours * 3))
            << "registers past the table keep their values";
        EXPECT_EQ(after.pixels, before.pixels) << "a table alone draws nothing";
    }
}

// A logical screen with a background index and no image at all.
bytes empty_picture(uint16_t width, uint16_t height, uint8_t background) {
    gif_spec spec;
    spec.width = width;
    spec.height = height;
    spec.global_bits = 8;
    spec.global_table = make_colour_table(8, 1);
    spec.background = background;
    return encode_gif(spec);
}

// Rows wholly of the background, then rows with margins left and right.
TEST(Background, MarginsAroundACentredPicture) {
    start_board(MODE_640x480);
    ASSERT_EQ(decode_bytes(empty_picture(477, 363, 5)), GIF_OK);
    board_screen screen = read_screen();
    // A 477x363 picture centred on 640x480 starts at (81, 58), so its columns run 81..557 and its
    // rows 58..420; the undrawn inside stays 0.
    bytes inside_row(640, 0);
    std::fill(inside_row.begin(), inside_row.begin() + 81, 5);
    std::fill(inside_row.begin() + 558, inside_row.end(), 5);
    for (int y = 0; y < 480; y++) {
        bool margin_row = y < 58 || y > 420;
        ASSERT_EQ(screen_row(screen, y), margin_row ? bytes(640, 5) : inside_row) << "row " << y;
    }
}

TEST(Background, NothingPaintedForIndexZeroOrAnOversizedPicture) {
    const struct {
        int16_t mode;
        uint16_t width, height;
        uint8_t background;
    } cases[] = {{MODE_640x480, 477, 363, 0}, {MODE_800x600, 1280, 1024, 5}};
    for (const auto &c : cases) {
        start_board(c.mode);
        ASSERT_EQ(decode_bytes(empty_picture(c.width, c.height, c.background), -1, -1, 1), GIF_OK);
        board_screen screen = read_screen();
        EXPECT_EQ(std::count(screen.pixels.begin(), screen.pixels.end(), 0),
                  (long)screen.pixels.size())
            << c.width << "x" << c.height;
    }
}

TEST(Background, ZeroSizedLogicalScreenWithAutoscale) {
    start_board(MODE_320x200);
    // A 0x0 screen gets scale 1 and origin (160, 100) (see the placement table), so the whole
    // display is margin and takes background 4.
    EXPECT_EQ(decode_bytes(empty_picture(0, 0, 4), -1, -1, 1), GIF_OK);
    board_screen screen = read_screen();
    EXPECT_EQ(std::count(screen.pixels.begin(), screen.pixels.end(), 4),
              (long)screen.pixels.size());
}

// The image rows an interlaced image of the given height is decoded into.
std::vector<int> interlaced_order(uint16_t height) {
    // Puts gifd at the start of pass 0, then records image_row before each advance, one entry per
    // decoded row.
    gifd.interlaced = true;
    gifd.image_height = height;
    gifd.image_row = 0;
    gifd.pass = 0;
    std::vector<int> rows;
    for (int i = 0; i < height; i++) {
        rows.push_back(gifd.image_row);
        gifd_advance_image_row();
    }
    return rows;
}

// Passes take rows 0 mod 8, 4 mod 8, 2 mod 4, then odd rows. For height 3, pass 1 would start at 4
// and is skipped, giving 0, 2, 1.
TEST(Interlace, RowOrder) {
    const struct {
        uint16_t height;
        std::vector<int> rows;
    } cases[] = {
        {1, {0}},
        {2, {0, 1}},
        {3, {0, 2, 1}},
        {5, {0, 4, 2, 1, 3}},
        {20, {0, 8, 16, 4, 12, 2, 6, 10, 14, 18, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(interlaced_order(c.height), c.rows) << c.height << " rows";
}

TEST(Interlace, RowsPastTheLastPassKeepGrowingByTwo) {
    // After three rows of height 3 the state sits in the last pass at row 3 (1 + 2).
    interlaced_order(3);
    EXPECT_EQ(gifd.image_row, 3);
    // One more advance past the end still adds two and stays in pass 3 rather than wrapping or
    // moving to another pass.
    gifd_advance_image_row();
    EXPECT_EQ(gifd.image_row, 5);
    EXPECT_EQ(gifd.pass, 3);
}

}  // namespace
