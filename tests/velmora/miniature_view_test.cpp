// The miniature views on the board: the font captured from plane 2, the
// density flags, the colours of a line, and both views scrolled by keys held
// pass by pass (the screen is looked at after each pass).
#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <vector>

#include "keyboard_handler.h"
#include "miniature_view.h"
#include "pc/host/board.h"
#include "pc/host/image/cp437_font.h"
#include "pc/pc.h"
#include "virtual_screen.h"

namespace {

enum : uint8_t {
    ESC = SCAN_ESC,
    HOME = SCAN_HOME,
    UP = SCAN_UP,
    PGUP = SCAN_PGUP,
    END = SCAN_END,
    DOWN = SCAN_DOWN,
    PGDN = SCAN_PGDN,
};

class Miniature : public ::testing::Test {
  protected:
    void SetUp() override {
        board_reset("");
        board_set_clock_step_ns(20000);  // a retrace wait takes some 700 reads
        ASSERT_TRUE(allocate_virtual_screen());
        clear_virtual_screen();
        capture_font();
        build_density_table(DENSITY_THRESHOLD);
        memset((void *)key_state, 0, KEY_TABLE_SIZE);
    }
    void TearDown() override { free_virtual_screen(); }
};

// Line n (0-based index) shows n in binary: column k holds a full block in
// white when bit k of n is set, else a blank.
void store_numbered_lines(int count) {
    for (int n = 0; n < count; n++) {
        for (int k = 0; k < 10; k++)
            store_cell((n >> k & 1) ? 219 : 32, (int16_t)(n + 1), (int16_t)(k + 1), 0x0F);
        store_cell(219, (int16_t)(n + 1), 80, 0x0E);  // marks the line as stored
    }
    vscreen.line_count = (int16_t)count;
}

// The line index a 320x200 screen row shows, read back from its ten pixels.
int shown_320(const std::vector<uint8_t> &screen, int row) {
    int n = 0;
    for (int k = 0; k < 10; k++)
        n |= (screen[2 * row * 320 + 120 + k] == 15) << k;
    return n;
}

// A 640x480 pixel's colour from the board's planes (byte o of plane p at 4o + p).
int planar_colour(const std::vector<uint8_t> &memory, int x, int y) {
    int offset = y * 80 + x / 8, colour = 0;
    for (int p = 0; p < 4; p++)
        colour |= (memory[offset * 4 + p] >> (7 - x % 8) & 1) << p;
    return colour;
}

int shown_640(const std::vector<uint8_t> &screen, int row) {
    int n = 0;
    for (int k = 0; k < 10; k++)
        n |= (planar_colour(screen, 280 + k, 2 * row) == 15) << k;
    return n;
}

// Opens a view, runs one pass for each set of keys held, keeping the screen
// each pass leaves (a pass redraws what the keys of the pass before did),
// and closes it with Escape.
std::vector<std::vector<uint8_t>> run_passes(int kind,
                                             const std::vector<std::set<uint8_t>> &passes) {
    std::vector<std::vector<uint8_t>> screens;
    miniature_view view;
    EXPECT_TRUE(open_miniature_view(&view, kind));
    for (const auto &keys : passes) {
        memset((void *)key_state, 0, KEY_TABLE_SIZE);
        for (uint8_t scan : keys)
            key_state[scan] = 1;
        EXPECT_TRUE(miniature_view_pass(&view));
        const uint8_t *memory = board_video_memory();
        screens.emplace_back(memory, memory + 640 * 480 / 2);
    }
    memset((void *)key_state, 0, KEY_TABLE_SIZE);
    key_state[ESC] = 1;
    EXPECT_FALSE(miniature_view_pass(&view));
    close_miniature_view(&view);
    return screens;
}

TEST_F(Miniature, FontIsTheOneTheTextScreenIsDrawnWith) {
    const cp437_font *font = cp437_font_default();
    for (int c = 0; c < 256; c++)
        ASSERT_EQ(memcmp(minifont.glyphs[c], font->glyphs[c], 16), 0) << c;
    EXPECT_EQ(board_video_mode(), 3);
    far_write_word(0xB800, 0, 0x0741);  // text access is back
    int columns, rows;
    EXPECT_EQ(board_text_screen(&columns, &rows)[0], 0x41);
}

// Byte sums, not pixel counts: four left pixels (4 x 80h = 512) are ink, a
// half full of right-hand pixels (8 x 0Fh = 120) is not.
TEST_F(Miniature, DensityWeighsRowBytes) {
    // clang-format off
    const struct { const char *name; uint8_t top_row, bottom_row; int rows; bool top, bottom; } cases[] = {
        {"full", 0xFF, 0xFF, 8, true, true},
        {"blank", 0x00, 0x00, 8, false, false},
        {"upper half", 0xFF, 0x00, 8, true, false},
        {"four left pixels", 0x80, 0x80, 4, true, true},
        {"three left pixels", 0x80, 0x80, 3, false, false},
        {"right-hand columns", 0x0F, 0x0F, 8, false, false},
        {"sum 400 is not above", 0x32, 0x32, 8, false, false},
        {"sum 408 is", 0x33, 0x33, 8, true, true},
    };
    // clang-format on
    for (const auto &c : cases) {
        uint8_t *glyph = minifont.glyphs[1];
        memset(glyph, 0, 16);
        for (int row = 0; row < c.rows; row++) {
            glyph[row] = c.top_row;
            glyph[8 + row] = c.bottom_row;
        }
        build_density_table(400);
        EXPECT_EQ(minifont.top_ink[1], c.top) << c.name;
        EXPECT_EQ(minifont.bottom_ink[1], c.bottom) << c.name;
    }
    memset(minifont.glyphs[0], 0xFF, 16);
    build_density_table(400);
    EXPECT_FALSE(minifont.top_ink[0] || minifont.bottom_ink[0]) << "character 0 has no ink";
}

TEST_F(Miniature, CellsGiveForegroundWhereTheirHalfHasInk) {
    // clang-format off
    const struct { uint8_t ch, attribute, top, bottom; } cases[] = {
        {219, 0x1E, 0x0E, 0x0E}, {32, 0x1E, 0x01, 0x01}, {223, 0x1E, 0x0E, 0x01},
        {220, 0x1E, 0x01, 0x0E}, {32, 0x9C, 0x09, 0x09}, {219, 0x9C, 0x0C, 0x0C},
        {0, 0x00, 0x00, 0x00},
    };
    // clang-format on
    for (int k = 0; k < 7; k++)
        store_cell(cases[k].ch, 5, (int16_t)(k + 1), cases[k].attribute);
    uint8_t top[80], bottom[80];
    miniature_line(4, top, bottom);
    for (int k = 0; k < 7; k++) {
        EXPECT_EQ(top[k], cases[k].top) << +cases[k].ch << " " << std::hex << +cases[k].attribute;
        EXPECT_EQ(bottom[k], cases[k].bottom)
            << +cases[k].ch << " " << std::hex << +cases[k].attribute;
    }
}

// A 30-line file counts as 100 lines: lines 31-99 show colour 0 and no key
// moves the picture.
TEST_F(Miniature, ShortFileIn320x200IsPaddedAndDoesNotScroll) {
    for (int n = 1; n <= 30; n++)
        for (int k = 1; k <= 80; k++)
            store_cell(219, (int16_t)n, (int16_t)k, 0x0A);
    vscreen.line_count = 30;
    auto screens = run_passes(MINIATURE_320X200, {{}, {DOWN}, {PGDN}, {END}, {DOWN}});
    EXPECT_EQ(vscreen.line_count, 100);
    EXPECT_EQ(board_video_mode(), 3);
    const std::vector<uint8_t> &first = screens[0];
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            bool art = y >= 2 && y < 62 && x >= 120 && x < 200;
            ASSERT_EQ(first[y * 320 + x], art ? 10 : 0) << x << "," << y;
        }
    for (const auto &screen : screens)
        EXPECT_EQ(memcmp(screen.data(), first.data(), 64000), 0);
}

// Each pass redraws once: Up and Down move 3 lines, End stops where the last
// line shown is the one before the last of the file, Home (after End in the
// same pass) goes back to the first line.
TEST_F(Miniature, KeysMoveThe320x200ViewByItsSteps) {
    store_numbered_lines(1000);
    auto screens = run_passes(
        MINIATURE_320X200,
        {{END}, {UP}, {UP}, {END, HOME}, {DOWN}, {DOWN}, {PGDN}, {PGDN}, {}, {PGDN, PGUP}, {}});
    const int first_shown[] = {0, 900, 897, 894, 0, 3, 6, 31, 31, 31, 56};
    for (int i = 0; i < 11; i++)
        EXPECT_EQ(shown_320(screens[i], 1), first_shown[i]) << "pass " << i;
    EXPECT_EQ(shown_320(screens[1], 99), 998);
}

TEST_F(Miniature, View640x480ShowsTheLinesThroughThePlanes) {
    store_numbered_lines(1000);
    auto screens = run_passes(MINIATURE_640X480, {{DOWN}, {END}, {PGUP}, {}});
    const int first_shown[] = {0, 10, 760, 680};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(shown_640(screens[i], 1), first_shown[i]) << "pass " << i;
    EXPECT_EQ(shown_640(screens[2], 239), 998);
    // The first screen pixel by pixel: lines 1-239 at rows 2-479, the rest black.
    uint8_t top[80], bottom[80];
    for (int r = 1; r <= 239; r++) {
        miniature_line((int16_t)(r - 1), top, bottom);
        for (int x = 0; x < 640; x++) {
            bool art = x >= 280 && x < 360;
            ASSERT_EQ(planar_colour(screens[0], x, 2 * r), art ? top[x - 280] : 0) << x << "," << r;
            ASSERT_EQ(planar_colour(screens[0], x, 2 * r + 1), art ? bottom[x - 280] : 0);
        }
    }
    EXPECT_EQ(board_video_mode(), 3);
}

TEST_F(Miniature, ShortFileIn640x480CountsAs240Lines) {
    store_numbered_lines(30);
    auto screens = run_passes(MINIATURE_640X480, {{END}, {}});
    EXPECT_EQ(vscreen.line_count, 240);
    EXPECT_EQ(shown_640(screens[1], 1), 0);
}

// The view itself: Escape held ends it after its first pass, in text mode 3
// with the frame given back; without memory for the frame it ends at once.
TEST_F(Miniature, ViewsEndInTextModeWithTheFrameFreed) {
    uint16_t free_before = dos_alloc(4000);
    dos_free(free_before);
    key_state[ESC] = 1;
    view_320x200();
    EXPECT_EQ(board_video_mode(), 3);
    uint16_t free_after = dos_alloc(4000);
    EXPECT_EQ(free_after, free_before);
    dos_free(free_after);
    view_640x480();
    EXPECT_EQ(board_video_mode(), 3);

    std::vector<uint16_t> taken;
    while (uint16_t seg = dos_alloc(1000))
        taken.push_back(seg);
    key_state[ESC] = 0;  // would run forever if the view opened
    view_320x200();
    EXPECT_EQ(board_video_mode(), 3);
    for (uint16_t seg : taken)
        dos_free(seg);
}

}  // namespace
