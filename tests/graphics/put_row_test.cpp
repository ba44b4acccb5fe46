// Row output: rows land at y * pitch + x of video memory through every
// chipset's window routine, split at 64 KiB boundaries.
#include <vector>

#include "graphics_fixture.h"

namespace {

// Writes rows that cross every 64 KiB boundary of the screen and checks each
// pixel in video memory, then that nothing else was written.
void expect_rows_cross_banks(int16_t request) {
    int16_t mode = set_graphics_mode(request);
    ASSERT_GE(mode, 0);
    uint32_t pitch = (uint16_t)screen.pitch;
    uint16_t width = (uint16_t)(get_max_x() + 1);
    uint16_t height = (uint16_t)(get_max_y() + 1);
    std::vector<uint8_t> row(width);
    std::vector<uint16_t> rows;
    for (uint32_t boundary = 0x10000; boundary < height * pitch; boundary += 0x10000) {
        rows.push_back((uint16_t)(boundary / pitch));
        if (rows.back() + 1 < height) rows.push_back(rows.back() + 1);
    }
    rows.push_back((uint16_t)(height - 1));
    for (uint16_t y : rows) {
        for (uint16_t x = 0; x < width; x++)
            row[x] = pattern_byte(y * pitch + x);
        put_row(0, y, width, row.data());
    }
    const uint8_t *memory = board_video_memory();
    uint32_t wrong = 0, stray = 0;
    for (uint16_t y : rows)
        for (uint16_t x = 0; x < width; x++)
            wrong += memory[y * pitch + x] != pattern_byte(y * pitch + x);
    for (uint32_t i = 0; i < board_video_memory_size(); i++)
        stray += memory[i] != 0;
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(stray, rows.size() * (uint32_t)width - wrong);
}

// INT 10h window control calls (AX = 4F05h) since the last clear: their DX.
std::vector<uint16_t> vesa_window_calls() {
    std::vector<uint16_t> positions;
    for (int i = 0; i < board_interrupt_count(); i++) {
        board_interrupt call = board_interrupt_at(i);
        if (call.vector == INT_VIDEO && call.in.ax == 0x4F05) positions.push_back(call.in.dx);
    }
    return positions;
}

}  // namespace

TEST(PutRow, RowsAcrossBankBoundariesLandWhereThePitchPutsThem) {
    const struct {
        const char *adapter;
        int16_t request;
        // clang-format off
    } cases[] = {
        {"vga", 0},           {"vesa:2048", 5},     {"vesa:2048", 2},   {"vesa+et4000:1024", 4},
        {"ati:1024", 4},      {"compaq:512", 2},    {"ncr:512", 3},     {"trident8900:1024", 4},
        {"trident:512", 3},   {"video7:1024", 4},   {"genoa:512", 3},   {"paradise:512", 2},
        {"chips:512", 3},     {"et3000:512", 3},    {"et4000:1024", 4}, {"aheada:512", 3},
        {"aheadb:512", 3},    {"cirrus:1024", 4},   {"oak:1024", 3},    {"everex:512", 2},
        {"everex+trident8900:1024", 3},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.adapter) + " request " + std::to_string(c.request));
        start_board(std::string("adapter=") + c.adapter);
        expect_rows_cross_banks(c.request);
    }
}

// Pitch 640, row 102: 256 pixels end bank 0, the other 384 start bank 1.
TEST(PutRow, RunAcrossABoundaryIsSplitIntoBothBanks) {
    start_board("adapter=vesa:2048");
    ASSERT_EQ(set_graphics_mode(2), 2);
    std::vector<uint8_t> row(640);
    for (int i = 0; i < 640; i++)
        row[i] = (uint8_t)(i + 1);
    board_interrupt_clear();
    put_row(0, 102, 640, row.data());
    EXPECT_EQ(vesa_window_calls(), (std::vector<uint16_t>{0, 1}));
    const uint8_t *memory = board_video_memory();
    EXPECT_EQ(memory[65279], 0);
    EXPECT_EQ(memory[65280], 1);
    EXPECT_EQ(memory[65535], 0);  // pixel 255 is 256 & 0xFF
    EXPECT_EQ(memory[65536], 1);  // pixel 256
    EXPECT_EQ(memory[65280 + 639], (uint8_t)640);
    EXPECT_EQ(memory[65280 + 640], 0);
}

TEST(PutRow, SelectsTheWindowOfTheBankOnEveryCall) {
    const struct {
        const char *name;
        uint16_t x, y, count;
        std::vector<uint16_t> windows;
        // clang-format off
    } cases[] = {
        {"run ending at the boundary is one piece", 0, 102, 256, {0}},
        {"run starting at the boundary", 256, 102, 10, {1}},
        {"run inside bank 2", 0, 300, 640, {2}},
    };
    // clang-format on
    start_board("adapter=vesa:2048");
    ASSERT_EQ(set_graphics_mode(2), 2);
    uint8_t row[640] = {};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        board_interrupt_clear();
        put_row(c.x, c.y, c.count, row);
        EXPECT_EQ(vesa_window_calls(), c.windows);
    }
}

// The BIOS counts window positions in the mode's granularity.
TEST(PutRow, VesaWindowPositionFollowsModeGranularity) {
    const struct {
        uint16_t granularity;
        uint16_t dx;
    } cases[] = {{4, 48}, {16, 12}, {64, 3}, {0, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.granularity);
        start_board("adapter=vesa:2048");
        ASSERT_EQ(set_graphics_mode(4), 4);
        vesa_granularity_kib = c.granularity;
        board_interrupt_clear();
        uint8_t pixel = 9;
        put_row(0, 3 * 64, 1, &pixel);  // 3 * 64 * 1024: the start of bank 3
        EXPECT_EQ(vesa_window_calls(), (std::vector<uint16_t>{c.dx}));
    }
}

// Chipsets with a smaller granularity show bank 1 at window position 64 / G,
// as their bank register reads back.
TEST(PutRow, BankOneIsWindowPositionSixtyFourOverGranularity) {
    const struct {
        const char *adapter;
        uint16_t index_port;
        uint8_t bank_register;
        uint8_t position;
        // clang-format off
    } cases[] = {
        {"paradise:512", GC_INDEX, 0x09, 16},
        {"compaq:512", GC_INDEX, 0x45, 16},
        {"cirrus:1024", GC_INDEX, 0x09, 16},
        {"ncr:512", SC_INDEX, 0x18, 4},
        {"chips:512", 0x3D6, 0x10, 4},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.adapter);
        start_board(std::string("adapter=") + c.adapter);
        ASSERT_EQ(set_graphics_mode(2), 2);
        uint8_t pixel = 9;
        put_row(0, 0x10000 / (uint16_t)screen.pitch + 1, 1, &pixel);
        EXPECT_EQ(read_register(c.index_port, c.bank_register), c.position);
    }
}

TEST(PutRow, ModeZeroAlwaysUsesWindowZero) {
    start_board("adapter=vesa:2048");
    ASSERT_EQ(set_graphics_mode(0), 0);
    uint8_t row[320];
    memset(row, 0xEE, sizeof row);
    board_interrupt_clear();
    for (uint16_t y = 0; y < 200; y += 199)
        put_row(0, y, 320, row);
    EXPECT_EQ(vesa_window_calls(), (std::vector<uint16_t>{0, 0}));
    EXPECT_EQ(board_video_memory()[199 * 320 + 319], 0xEE);
}

// A count of 0 writes nothing; a run reaching past the end of video memory
// is cut there instead of wrapping into its start.
TEST(PutRow, EmptyRunsAndRunsPastVideoMemoryWriteNothingOutside) {
    start_board("adapter=vga");
    ASSERT_EQ(set_graphics_mode(0), 0);
    uint8_t row[320];
    memset(row, 0x44, sizeof row);
    put_row(10, 10, 0, row);
    screen.pitch = 1024;  // a stale pitch: these runs end past 256 KiB
    put_row(900, 255, 320, row);
    put_row(0, 300, 320, row);
    const uint8_t *memory = board_video_memory();
    uint32_t written = 0;
    for (uint32_t i = 0; i < board_video_memory_size(); i++)
        written += memory[i] == 0x44;
    EXPECT_EQ(written, 256u * 1024 - (255u * 1024 + 900));
    EXPECT_EQ(memory[0], 0);
}
