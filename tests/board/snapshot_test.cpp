// Snapshots: indexed PNGs of graphics modes with the DAC as palette, RGB
// PNGs and raw cells of text modes, numbered ones at each key wait.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "pc/host/board.h"
#include "pc/pc.h"
#include "tests/support/png_strict.h"
#include "tests/support/scratch_folder.h"

namespace {

struct picture {
    int width = 0, height = 0;
    bool indexed = false;
    std::vector<uint8_t> rgb;  // decoded to RGB either way
};

// Decoded after a strict check of the whole file.
picture read_png(const std::string &path) {
    picture p;
    EXPECT_EQ(png_strict_problem(path), "") << path;
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    p.indexed = image.format & PNG_FORMAT_FLAG_COLORMAP;
    image.format = PNG_FORMAT_RGB;
    p.width = image.width;
    p.height = image.height;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr);
    return p;
}

const uint8_t *pixel(const picture &p, int x, int y) { return &p.rgb[(y * p.width + x) * 3]; }

class Snapshot : public ::testing::Test {
  protected:
    scratch_folder scratch{"boardsnap"};
    std::string file(const char *name) { return scratch.file(name); }
};

void set_mode(uint8_t mode) {
    cpu_regs r;
    memset(&r, 0, sizeof r);
    r.al = mode;
    call_interrupt(INT_VIDEO, &r);
}

TEST_F(Snapshot, GraphicsModeIsIndexedWithTheDacAsPalette) {
    board_reset("");
    set_mode(0x13);
    port_out(0x3C8, 5);
    for (uint8_t v : {0x3F, 0x20, 0x01})
        port_out(0x3C9, v);
    far_write_byte(0xA000, 319 + 199 * 320, 5);
    ASSERT_TRUE(board_snapshot(file("g.png").c_str(), nullptr));
    picture p = read_png(file("g.png"));
    EXPECT_TRUE(p.indexed);
    ASSERT_EQ(p.width, 320);
    ASSERT_EQ(p.height, 200);
    const uint8_t *corner = pixel(p, 319, 199);
    EXPECT_EQ(corner[0], 0xFF);
    EXPECT_EQ(corner[1], 0x82);  // 20h: 80h | 02h
    EXPECT_EQ(corner[2], 0x04);
    EXPECT_EQ(pixel(p, 0, 0)[0], 0);
}

// Mode 12h: each pixel's four plane bits pick an attribute palette entry,
// which picks the DAC colour (6 is brown at 14h, 9 bright blue at 39h).
TEST_F(Snapshot, PlanarModeShowsThePaletteColoursOfThePlaneBits) {
    board_reset("");
    set_mode(0x12);
    const struct {
        int x, y;
        uint8_t colour;
        uint8_t rgb[3];
    } cases[] = {
        {639, 479, 6, {0xAA, 0x55, 0x00}},
        {8, 1, 9, {0x55, 0x55, 0xFF}},
        {9, 1, 0, {0x00, 0x00, 0x00}},
    };
    for (const auto &c : cases) {
        port_out_word(0x3CE, (uint16_t)(c.colour << 8 | 0x00));
        port_out_word(0x3CE, 0x0F01);
        port_out_word(0x3CE, (uint16_t)((0x80 >> (c.x % 8)) << 8 | 0x08));
        uint16_t at = (uint16_t)(c.y * 80 + c.x / 8);
        far_write_byte(0xA000, at, far_read_byte(0xA000, at));
    }
    ASSERT_TRUE(board_snapshot(file("p.png").c_str(), nullptr));
    picture p = read_png(file("p.png"));
    EXPECT_TRUE(p.indexed);
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 480);
    for (const auto &c : cases)
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(pixel(p, c.x, c.y)[i], c.rgb[i]) << c.x << "," << c.y;
}

TEST_F(Snapshot, TextModeIsDrawnWithTheFontAndTextColours) {
    board_reset("");
    far_write_word(0xB800, 0, 0x1FDB);               // full block, white on blue
    far_write_word(0xB800, 2, 0x9E20);               // blank on blue with blink set
    far_write_word(0xB800, 160 * 24 + 158, 0x4EDF);  // upper half block
    ASSERT_TRUE(board_snapshot(file("t.png").c_str(), file("t.cells").c_str()));
    picture p = read_png(file("t.png"));
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 400);
    EXPECT_FALSE(p.indexed);
    EXPECT_EQ(memcmp(pixel(p, 3, 8), "\xFF\xFF\xFF", 3), 0);
    EXPECT_EQ(memcmp(pixel(p, 12, 8), "\x00\x00\xAA", 3), 0);  // bit 7 blinks: 8 backgrounds
    EXPECT_EQ(memcmp(pixel(p, 636, 24 * 16 + 2), "\xFF\xFF\x55", 3), 0);
    EXPECT_EQ(memcmp(pixel(p, 636, 24 * 16 + 14), "\xAA\x00\x00", 3), 0);
    struct stat info;
    ASSERT_EQ(stat(file("t.cells").c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 80 * 25 * 2);
}

// The cells (80 columns of 8x16) in which two snapshots differ.
std::vector<int> differing_cells(const picture &a, const picture &b) {
    std::set<int> cells;
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++)
            if (memcmp(pixel(a, x, y), pixel(b, x, y), 3) != 0) cells.insert(y / 16 * 80 + x / 8);
    return std::vector<int>(cells.begin(), cells.end());
}

void blink_off_by_bios() {
    cpu_regs r;
    memset(&r, 0, sizeof r);
    r.ax = 0x1003;
    r.bl = 0;
    call_interrupt(INT_VIDEO, &r);
}

// The attribute controller: a status read readies the index, then mode
// control (index 10h, palette address source kept on) gets line graphics only.
void blink_off_by_ports() {
    port_in(0x3DA);
    port_out(0x3C0, 0x30);
    port_out(0x3C0, 0x04);
}

// Snapshots a frame into the blink's hidden phase and one a whole period on.
TEST_F(Snapshot, BlinkingCellsAlternateWithTheFrameClock) {
    const uint64_t frame_ns = 1000000000 / 70;
    struct {
        const char *name;
        void (*blink_off)();
        std::vector<int> blinking;
        const char *background;  // of the blank cell with bit 7 and red
    } cases[] = {
        {"BIOS default", nullptr, {0, 81}, "\xAA\x00\x00"},
        {"INT 10h AX=1003h BL=0", blink_off_by_bios, {}, "\xFF\x55\x55"},
        {"attribute controller mode control", blink_off_by_ports, {}, "\xFF\x55\x55"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        board_reset("");
        if (c.blink_off) c.blink_off();
        far_write_word(0xB800, 0, 0x8EDB);    // full block, yellow, blinking
        far_write_word(0xB800, 2, 0x0EDB);    // the same, steady
        far_write_word(0xB800, 162, 0x9F41);  // A, white on blue, blinking
        far_write_word(0xB800, 164, 0xCE20);  // blank on red, blinking
        const uint64_t shown[] = {0, 16 * frame_ns + 1, 31 * frame_ns, 32 * frame_ns};
        picture p[4];
        for (int i = 0; i < 4; i++) {
            board_set_clock_ns(shown[i]);
            std::string name = file("b") + std::to_string(i) + ".png";
            ASSERT_TRUE(board_snapshot(name.c_str(), nullptr));
            p[i] = read_png(name);
        }
        EXPECT_EQ(differing_cells(p[0], p[1]), c.blinking);
        EXPECT_EQ(differing_cells(p[1], p[2]), std::vector<int>{});  // one phase
        EXPECT_EQ(differing_cells(p[0], p[3]), std::vector<int>{});  // a period on
        EXPECT_EQ(memcmp(pixel(p[0], 2 * 8 + 3, 16 + 8), c.background, 3), 0);
        const char *hidden_block = c.blinking.empty() ? "\xFF\xFF\x55" : "\x00\x00\x00";
        EXPECT_EQ(memcmp(pixel(p[1], 3, 8), hidden_block, 3), 0);
    }
}

TEST_F(Snapshot, FiftyRowsUseEightLineCells) {
    board_reset("rows=50");
    far_write_word(0xB800, 160 * 49, 0x07DC);  // lower half block, last row
    ASSERT_TRUE(board_snapshot(file("t.png").c_str(), file("t.cells").c_str()));
    picture p = read_png(file("t.png"));
    ASSERT_EQ(p.height, 400);
    EXPECT_EQ(pixel(p, 0, 49 * 8 + 1)[0], 0x00);
    EXPECT_EQ(pixel(p, 0, 49 * 8 + 6)[0], 0xAA);
}

// A scripted run: one snapshot before each key is fed, one at the wait the
// script cannot answer, and exit.png when the run ends.
TEST_F(Snapshot, ScriptedRunSnapshotsEachWaitAndTheExit) {
    std::string settings = std::string("keys=a b snap=") + scratch.file("run");
    EXPECT_EXIT(
        {
            board_reset(settings.c_str());
            cpu_regs r;
            for (;;) {
                memset(&r, 0, sizeof r);
                call_interrupt(INT_KEYBOARD, &r);  // waits
                set_mode(r.al == 'a' ? 0x13 : 0x03);
                for (int i = 0; i < 3; i++) {
                    r.ah = 0x01;
                    call_interrupt(INT_KEYBOARD, &r);
                    if (!(r.flags & CPU_ZERO_FLAG)) break;
                }
            }
        },
        ::testing::ExitedWithCode(124), "no more keys");
    const struct {
        const char *name;
        int width;
        bool exists;
    } files[] = {
        {"run/0001.png", 640, true},  {"run/0001.cells", 0, true}, {"run/0002.png", 320, true},
        {"run/0002.cells", 0, false}, {"run/0003.png", 640, true}, {"run/0004.png", 0, false},
        {"run/exit.png", 640, true},  {"run/exit.cells", 0, true},
    };
    for (const auto &f : files) {
        struct stat info;
        EXPECT_EQ(stat(file(f.name).c_str(), &info) == 0, f.exists) << f.name;
        if (f.width) {
            EXPECT_EQ(read_png(file(f.name)).width, f.width) << f.name;
        }
    }
}

TEST(SnapshotFolder, UnwritableFolderStopsTheBoard) {
    EXPECT_EXIT(board_reset("snap=/proc/nowhere/x"), ::testing::ExitedWithCode(2),
                "board: cannot make snapshot folder /proc/nowhere/x");
}

}  // namespace
